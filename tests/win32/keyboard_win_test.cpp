// The keyboard on real windows: both toolkits visit the program's two windows in the same
// order, a page selector takes the focus from the keyboard and shows it, keys reach a window's
// own handler before its control, and screen readers name the scan window's lists after their
// header bars.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/form_repair.h"
#include "app/form_scanner.h"
#include "controls/win32/command_factory_win.h"
#include "platform/memory/headless_forms.h"
#include "platform/win32/forms_win.h"
#include "platform/win32/wide_win.h"
#include "support/headless_command.h"
#include "support/input_win.h"

namespace tarnwick::forms {
namespace {

using testing::sendKey;

HWND handleOf(const Control& c) { return dynamic_cast<const Win32Node&>(c).hwnd(); }

std::string nameOf(const Control* c) {
  if (!c) return "none";
  return c->index() < 0 ? c->name() : c->name() + "(" + std::to_string(c->index()) + ")";
}

class KeyboardWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win32_->registerControl("Command", commands_);
    headless_.registerControl("Command", headlessCommands_);
  }
  void pump(int milliseconds) {
    DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    do {
      win32_->doEvents();
      Sleep(1);
    } while (static_cast<int>(end - GetTickCount()) > 0);
  }
  // A key pressed and released (with Ctrl, Shift or Alt held), then handled.
  void press(WORD vk, int modifiers = 0) {
    const std::pair<int, WORD> held[] = {{kModifierCtrl, VK_CONTROL}, {kModifierShift, VK_SHIFT}, {kModifierAlt, VK_MENU}};
    for (const auto& [bit, key] : held)
      if (modifiers & bit) sendKey(key, false);
    sendKey(vk, false);
    sendKey(vk, true);
    for (const auto& [bit, key] : held)
      if (modifiers & bit) sendKey(key, true);
    pump(80);
  }

  Win32CommandFactory commands_;
  testing::HeadlessCommandFactory headlessCommands_;
  std::unique_ptr<Forms> win32_ = makeWin32Forms();
  HeadlessForms headless_;
};

// The tab stops each toolkit visits from a window's first focus, once round and a step more,
// with one page of the main window shown at a time.
std::vector<std::string> tabWalk(Window& w) {
  std::vector<std::string> visited{nameOf(w.focusedControl())};
  for (int i = 0; i < 12; ++i) {
    w.moveFocus(true);
    visited.push_back(nameOf(w.focusedControl()));
  }
  return visited;
}

TEST_F(KeyboardWinTest, BothToolkitsVisitTheProgramsWindowsInTheSameOrder) {
  struct Case {
    const char* definition;
    const char* shownPanel;  // null: the scan window
  };
  const Case cases[] = {
      {kFormScannerDefinition, "Picture1"}, {kFormScannerDefinition, "Picture4"},
      {kFormScannerDefinition, "Picture2"}, {kFormScannerDefinition, "Picture3"},
      {kFormRepairDefinition, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shownPanel ? c.shownPanel : "FormRepair");
    std::vector<std::vector<std::string>> walks;
    for (Forms* forms : {static_cast<Forms*>(win32_.get()), static_cast<Forms*>(&headless_)}) {
      std::unique_ptr<Window> w = forms->loadWindow(c.definition);
      if (c.shownPanel) {
        for (const char* panel : {"Picture1", "Picture2", "Picture3", "Picture4"})
          w->get<Panel>(panel).setVisible(equalsName(panel, c.shownPanel));
      }
      w->show();
      walks.push_back(tabWalk(*w));
      w->close();
    }
    EXPECT_EQ(walks[0], walks[1]);
    EXPECT_NE(walks[0].front(), "none");
  }
}

// A selector reached by Tab shows a focus rectangle over its image and is clicked by Enter and
// Space; a click of the pointer neither focuses it nor leaves a rectangle. Keys reach the
// window's own handler first, wherever the focus is.
TEST_F(KeyboardWinTest, ASelectorTakesTheFocusFromTheKeyboardAndShowsIt) {
  std::unique_ptr<Window> w = win32_->loadWindow(kFormScannerDefinition);
  Picture& selector = w->get<Picture>("ImageRecords", 0);
  ImagePtr flat = win32_->createImage(199, 36);
  flat->surface().clear(rgb(40, 90, 160));
  selector.setImage(flat);
  int clicks = 0;
  selector.onClick = [&] { ++clicks; };
  std::vector<std::pair<int, int>> windowKeys;
  w->onKeyDown = [&](int key, int modifiers) {
    if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) windowKeys.emplace_back(key, modifiers);
    return key == kKey1 + 1 && modifiers == kModifierCtrl;
  };
  w->show();
  pump(200);
  EXPECT_EQ(nameOf(w->focusedControl()), "CommandScanNow");
  // The pixels of the row two in from the selector's top, where a focus rectangle runs, that
  // are not the image's colour.
  HWND hwnd = handleOf(selector);
  auto marked = [&] {
    UpdateWindow(hwnd);
    HDC dc = GetDC(hwnd);
    int count = 0;
    for (int x = 2; x < 197; ++x) count += GetPixel(dc, x, 2) != RGB(40, 90, 160);
    ReleaseDC(hwnd, dc);
    return count;
  };
  EXPECT_EQ(marked(), 0);

  POINT centre = testing::centreOf(hwnd);
  testing::sendMouseMove(centre);
  testing::sendMouseButton(MOUSEEVENTF_LEFTDOWN);
  testing::sendMouseButton(MOUSEEVENTF_LEFTUP);
  pump(150);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(nameOf(w->focusedControl()), "CommandScanNow");
  EXPECT_EQ(marked(), 0);

  press(VK_TAB, kModifierShift);  // back from the button to the last selector
  EXPECT_EQ(GetFocus(), hwnd);
  EXPECT_GT(marked(), 40);
  press(VK_RETURN);
  press(VK_SPACE);
  EXPECT_EQ(clicks, 3);
  press('2', kModifierCtrl);  // the window's handler takes it
  press('3', kModifierCtrl);  // and leaves this one to the selector
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(windowKeys, (std::vector<std::pair<int, int>>{
                            {VK_TAB, kModifierShift}, {VK_RETURN, 0}, {VK_SPACE, 0}, {'2', kModifierCtrl},
                            {'3', kModifierCtrl}}));
  press(VK_TAB);
  EXPECT_EQ(nameOf(w->focusedControl()), "CommandScanNow");
  EXPECT_EQ(marked(), 0);

  // The program's own focus moves: to a tab stop only.
  EXPECT_TRUE(w->setFocus(selector));
  EXPECT_EQ(GetFocus(), hwnd);
  EXPECT_FALSE(w->setFocus(w->get<Picture>("ImageCaption")));
  EXPECT_FALSE(w->setFocus(w->get<Picture>("ImageRecords", 2)));  // hidden
  EXPECT_EQ(GetFocus(), hwnd);
  w->close();
}

// Alt+F4 is the system's close request, which goes to onCloseRequest wherever the focus is.
TEST_F(KeyboardWinTest, AltF4IsACloseRequest) {
  std::unique_ptr<Window> w = win32_->loadWindow(kFormRepairDefinition);
  int asked = 0;
  w->onCloseRequest = [&] { ++asked; };
  w->show();
  pump(150);
  ASSERT_EQ(nameOf(w->focusedControl()), "ListError");
  press(VK_F4, kModifierAlt);
  pump(100);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(w->closed());
  w->onCloseRequest = nullptr;
  press(VK_F4, kModifierAlt);
  pump(100);
  EXPECT_TRUE(w->closed());
}

// What a screen reader reads as each list's name: through the system's accessibility layer, as
// it finds the list by its window.
TEST_F(KeyboardWinTest, TheScanWindowsListsAreNamedAfterTheirHeaders) {
  std::unique_ptr<Window> w = win32_->loadWindow(kFormRepairDefinition);
  w->show();
  pump(100);
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  const std::pair<const char*, const char*> lists[] = {
      {"ListError", "LabelHeaderError"}, {"ListRoot", "LabelHeaderRoot"},
      {"ListKey", "LabelHeaderKey"},     {"ListValue", "LabelHeaderValue"}};
  for (const auto& [list, header] : lists) {
    SCOPED_TRACE(list);
    HWND hwnd = handleOf(w->get<ListBox>(list));
    // The header is the text just before the list, as the system looks for a control's label.
    EXPECT_EQ(GetWindow(hwnd, GW_HWNDPREV), handleOf(w->get<Label>(header)));
    EXPECT_EQ(SendMessageW(GetWindow(hwnd, GW_HWNDPREV), WM_GETDLGCODE, 0, 0) & DLGC_STATIC, DLGC_STATIC);
    IAccessible* accessible = nullptr;
    ASSERT_TRUE(SUCCEEDED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(&accessible))));
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    EXPECT_EQ(accessible->get_accName(self, &name), S_OK);
    EXPECT_EQ(fromWide(name ? name : L""), w->get<Label>(header).caption());
    SysFreeString(name);
    accessible->Release();
  }
  CoUninitialize();
  w->close();
}

}  // namespace
}  // namespace tarnwick::forms
