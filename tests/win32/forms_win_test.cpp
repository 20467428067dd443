// The forms toolkit on real windows, driven by synthesized mouse and keyboard input.
#include "platform/win32/forms_win.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/win32/command_factory_win.h"
#include "platform/memory/headless_forms.h"
#include "support/headless_command.h"
#include "support/input_win.h"
#include "platform/memory/png_writer.h"
#include "platform/win32/gdi_surface_win.h"
#include "platform/win32/wide_win.h"

namespace tarnwick::forms {
namespace {

using testing::centreOf;
using testing::sendKey;
using testing::sendMouseButton;
using testing::sendMouseMove;

// Each of these colours both paints an image in SetUp and is compared pixel for pixel in later
// tests, so a change here moves both sides of those checks.
constexpr Color kBanner = rgb(255, 140, 40);
constexpr Color kPaper = rgb(250, 250, 245);
constexpr Color kStrip = rgb(90, 130, 200);
constexpr Color kExitRed = rgb(200, 40, 40);

// Both toolkits load this same definition. Each control's numbers are left, top, width and height:
// ListKey's 16 64 180 120 comes back as bounds {16, 64, 196, 184}. Controls nested in a Panel are
// placed relative to that panel. The order of the entries also decides the tab order and which
// overlapping picture lies above the other, as later tests check.
const char* const kWindow = R"(
begin Form FormTest 0 0 420 300
  caption = "Tarnwick forms test"
  font = font("SimSun", 9)
  startposition = "screen"
  begin Label LabelTitle 32 6 200 16
    caption = "Tarnwick 窗体"
    transparent = true
    forecolor = 16777215
    font = font("SimSun", 9, bold)
  end
  begin Picture ImageCaption 0 0 380 25
    caption = "caption strip"
  end
  begin Picture ImageHover 386 5 28 15
    caption = "悬停"
    visible = false
  end
  begin Picture ImageExit 386 5 28 15
    caption = "退出"
  end
  begin Label lblStatus 300 44 100 24
    caption = "0"
    font = font("Verdana", 14.25, bold)
    forecolor = 255
    transparent = true
    alignment = "right"
  end
  begin ListBox ListKey 16 64 180 120
    caption = "错误项目"
  end
  begin CheckBox CheckBackupBeforeFix 210 70 190 17
    caption = "修复错误前进行备份"
  end
  begin Panel Picture1 210 100 200 100
    caption = "page"
    begin Command CommandStart 8 8 97 25
      Caption = "扫描"
      XpType = 2
    end
    begin Label LabelAd 8 50 180 14
      caption = "广告 ad"
      handpointer = true
      forecolor = 33023
    end
    begin Picture ImageMark 150 70 16 16
      caption = "mark"
      decorative = true
    end
  end
  begin Timer TimerRunScan 0 0 0 0
    interval = 50
    enabled = false
  end
end
)";

// The dynamic_cast to a reference throws std::bad_cast for a control that is not a Win32Node. The
// handle it returns is null for controls that have no window yet, such as decorative pictures,
// hidden ones or those on an unshown page.
HWND handleOf(const Control& c) { return dynamic_cast<const Win32Node&>(c).hwnd(); }

// The buffer is zero-filled and holds 256 wide characters, so a failed call yields an empty string
// and longer text is cut short.
std::wstring windowText(HWND hwnd) {
  wchar_t buffer[256] = {};
  GetWindowTextW(hwnd, buffer, 256);
  return buffer;
}

// Makes an image of the given size, lets the callback draw on its surface, and hands the image
// back for use as a background or a picture's image.
ImagePtr paintedImage(Forms& forms, int width, int height, const std::function<void(Surface&)>& paint) {
  ImagePtr image = forms.createImage(width, height);
  paint(image->surface());
  return image;
}

// Each test gets a fresh toolkit and window. Members are destroyed in reverse order of
// declaration, so window_ goes first, then forms_, then commands_; TearDown also resets window_
// explicitly before the toolkit is gone.
class FormsWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This runs before loadWindow, so the definition's Command entry (CommandStart) is built by
    // this factory.
    forms_->registerControl("Command", commands_);
    window_ = forms_->loadWindow(kWindow);
    // The background matches the form's 420 by 300. Its banner covers rows 25 to 60, which cuts
    // across lblStatus (44 to 68), so the transparency test finds both banner and paper behind
    // that label.
    window_->setBackground(paintedImage(*forms_, 420, 300, [](Surface& s) {
      s.clear(kPaper);
      s.fillRect({0, 25, 420, 60}, kBanner);
      s.frameRect({0, 0, 420, 300}, rgb(120, 120, 120));
    }));
    // The title label's area (32, 6 to 232, 22) lies inside this 380 by 25 strip, so a transparent
    // label there should show strip blue.
    window_->get<Picture>("ImageCaption").setImage(paintedImage(*forms_, 380, 25, [](Surface& s) { s.clear(kStrip); }));
    // The red exit image sits at (386, 5) of the form; later tests expect kExitRed at (388, 7)
    // whenever ImageHover is hidden.
    window_->get<Picture>("ImageExit").setImage(paintedImage(*forms_, 28, 15, [](Surface& s) {
      s.clear(kExitRed);
      s.drawLine(9, 3, 19, 12, rgb(255, 255, 255));
      s.drawLine(19, 3, 9, 12, rgb(255, 255, 255));
    }));
    window_->show();
    // The cursor is parked before the first pump, so the first paint is not done in a hover state.
    park();
    // Pumping for 150 ms lets the first paints finish before any test reads windows or pixels.
    pump(150);
  }
  void TearDown() override {
    window_.reset();
    // Destruction messages are drained while the toolkit still exists.
    pump(30);
  }

  // Handles events through the toolkit's own pump for a while.
  void pump(int milliseconds) {
    // The deadline is compared through a signed difference, so the loop still ends correctly when
    // GetTickCount wraps. For example, with end = 10 and the tick at 0xFFFFFFF0, end minus tick is
    // 26, which is still positive. Because this is a do-while, even a 0 ms call runs doEvents
    // once.
    DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    do {
      forms_->doEvents();
      Sleep(1);
    } while (static_cast<int>(end - GetTickCount()) > 0);
  }
  // done is tested before each round, so a condition that already holds returns true at once
  // without pumping. The result is false only when the deadline passes first.
  bool pumpUntil(const std::function<bool()>& done, int milliseconds = 2000) {
    DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    while (!done()) {
      if (static_cast<int>(end - GetTickCount()) <= 0) return false;
      forms_->doEvents();
      Sleep(1);
    }
    return true;
  }
  // Far from the window, so no hover is left behind.
  void park() { SetCursorPos(1000, 900); }
  void pointAt(POINT p) {
    // Pumping after the move lets the control see the pointer arrive before any press that
    // follows.
    sendMouseMove(p);
    pump(40);
  }
  // Down and up are sent back to back and then handled together in the 80 ms pump. Right-button
  // variants are passed in through the two flag parameters.
  void clickAt(POINT p, DWORD down = MOUSEEVENTF_LEFTDOWN, DWORD up = MOUSEEVENTF_LEFTUP) {
    pointAt(p);
    sendMouseButton(down);
    sendMouseButton(up);
    pump(80);
  }
  // Turns client coordinates of hwnd into the screen coordinates the input helpers expect.
  POINT screenPoint(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
  }
  HWND form() const { return handleOf(*window_); }

  Win32CommandFactory commands_;
  std::unique_ptr<Forms> forms_ = makeWin32Forms();
  std::unique_ptr<Window> window_;
};

TEST_F(FormsWinTest, ControlsAreChildWindowsFoundByTheirCaption) {
  struct Case {
    const wchar_t* caption;
    const wchar_t* cls;
    const char* name;
  };
  // Each row gives a caption to search for, the window class it must have and the control it must
  // belong to. The list box and check box are expected to be standard ListBox and Button windows;
  // the others are toolkit classes.
  const Case cases[] = {
      {L"Tarnwick 窗体", L"TarnwickLabel", "LabelTitle"},
      {L"caption strip", L"TarnwickPicture", "ImageCaption"},
      {L"错误项目", L"ListBox", "ListKey"},
      {L"修复错误前进行备份", L"Button", "CheckBackupBeforeFix"},
      {L"page", L"TarnwickPanel", "Picture1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // FindWindowExW searches only the form's direct children, so CommandStart inside the panel has
    // to be found through the panel below.
    HWND found = FindWindowExW(form(), nullptr, nullptr, c.caption);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, handleOf(window_->get<Widget>(c.name)));
    wchar_t cls[64] = {};
    GetClassNameW(found, cls, 64);
    EXPECT_STREQ(cls, c.cls);
  }
  // The command button inside the panel carries its caption as window text too.
  HWND panel = FindWindowExW(form(), nullptr, nullptr, L"page");
  HWND start = FindWindowExW(panel, nullptr, nullptr, L"扫描");
  EXPECT_EQ(start, handleOf(window_->get<Button>("CommandStart")));
  // setCaption is checked straight away with no pump, so it must change the window text at once.
  window_->get<Button>("CommandStart").setCaption("停止");
  EXPECT_EQ(windowText(start), L"停止");

  EXPECT_EQ(windowText(form()), L"Tarnwick forms test");
  // Bounds are left, top, right, bottom: 16 + 180 = 196 and 64 + 120 = 184. CommandStart's bounds
  // are relative to its panel: 8 + 97 = 105 and 8 + 25 = 33.
  EXPECT_EQ(window_->get<Widget>("ListKey").bounds(), (Rect{16, 64, 196, 184}));
  EXPECT_EQ(window_->get<Widget>("CommandStart").bounds(), (Rect{8, 8, 105, 33}));
  // Frameless and centred on the screen's work area.
  Rect b = window_->bounds();
  EXPECT_EQ(b.right - b.left, 420);
  EXPECT_EQ(b.bottom - b.top, 300);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Only the horizontal position is checked. With a work area from 0 to 1920, the left edge must
  // be (1920 - 420) / 2 = 750.
  EXPECT_EQ(b.left, work.left + (work.right - work.left - 420) / 2);
  EXPECT_EQ(GetWindowLongPtrW(form(), GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0);
  EXPECT_TRUE(GetWindowLongPtrW(form(), GWL_EXSTYLE) & WS_EX_APPWINDOW);  // its taskbar button
}

// The headless toolkit builds the same window from the same text, so tests of window logic see
// the real layout.
TEST_F(FormsWinTest, TheHeadlessToolkitBuildsTheSameWindow) {
  // The headless toolkit gets its own command factory, registered under the same kind name as in
  // SetUp.
  HeadlessForms headless;
  testing::HeadlessCommandFactory commands;
  headless.registerControl("Command", commands);
  auto twin = headless.loadWindow(kWindow);
  twin->show();
  const auto& real = window_->controls();
  const auto& built = twin->controls();
  ASSERT_EQ(real.size(), built.size());
  // Index 0 is skipped. The two lists are compared position by position, so both toolkits must
  // list the controls in the same order.
  for (size_t i = 1; i < real.size(); ++i) {  // the window itself is placed on different screens
    SCOPED_TRACE(real[i]->name());
    EXPECT_EQ(real[i]->name(), built[i]->name());
    EXPECT_EQ(real[i]->kind(), built[i]->kind());
    EXPECT_EQ(real[i]->index(), built[i]->index());
    auto* a = dynamic_cast<Widget*>(real[i]);
    auto* b = dynamic_cast<Widget*>(built[i]);
    // Both entries at an index must be widgets or both not; only widgets have bounds, visibility
    // and enabled state to compare.
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a) continue;
    EXPECT_EQ(a->bounds(), b->bounds());
    EXPECT_EQ(a->visible(), b->visible());
    EXPECT_EQ(a->enabled(), b->enabled());
  }
  EXPECT_EQ(window_->get<Label>("lblStatus").font(), twin->get<Label>("lblStatus").font());
  EXPECT_EQ(window_->get<Button>("CommandStart").caption(), twin->get<Button>("CommandStart").caption());
}

TEST_F(FormsWinTest, MinimiseStylesAndMinimise) {
  // The window starts with neither the system menu nor the minimise box. addMinimizeStyles adds
  // both without bringing back a caption.
  EXPECT_EQ(GetWindowLongPtrW(form(), GWL_STYLE) & (WS_SYSMENU | WS_MINIMIZEBOX), 0);
  window_->addMinimizeStyles();
  EXPECT_EQ(GetWindowLongPtrW(form(), GWL_STYLE) & (WS_SYSMENU | WS_MINIMIZEBOX), WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_EQ(GetWindowLongPtrW(form(), GWL_STYLE) & WS_CAPTION, 0);  // still frameless
  window_->minimize();
  pump(50);
  EXPECT_TRUE(window_->minimized());
  // The restore bypasses the toolkit, so minimized() must follow the window's real state rather
  // than a flag the toolkit keeps.
  ShowWindow(form(), SW_RESTORE);  // as the taskbar button does
  pump(50);
  EXPECT_FALSE(window_->minimized());
}

// Keys typed into whatever has the input once a menu is open (the menu's own loop holds the
// test's thread meanwhile).
struct MenuKeys {
  // Kept static because a thread timer's callback is a plain function that cannot carry the test's
  // context.
  static inline std::vector<WORD> keys;
  static void CALLBACK type(HWND, UINT, UINT_PTR id, DWORD) {
    // A thread timer repeats until killed, so it is stopped first and the keys are typed only
    // once. The callback runs from the menu's own loop, which dispatches the timer while popupMenu
    // blocks.
    KillTimer(nullptr, id);
    for (WORD k : keys) {
      sendKey(k, false);
      sendKey(k, true);
    }
  }
};

TEST_F(FormsWinTest, ARightClickSelectsTheRowAndOpensItsMenu) {
  auto& list = window_->get<ListBox>("ListKey");
  // The test right-clicks row 1 of these three rows.
  for (const char* row : {"Software\\A\\x", "Software\\B\\y", "Software\\C\\z"}) list.append(row);
  std::vector<int> clicks;
  list.onClick = [&] { clicks.push_back(list.selectedRow()); };
  std::vector<int> chosen;
  std::vector<Point> places;
  list.onContextMenu = [&](Point at) {
    places.push_back(at);
    // The timer is set before popupMenu because that call does not return until the menu is chosen
    // from or dismissed. The 150 ms delay lets the menu open before the keys arrive.
    SetTimer(nullptr, 0, 150, &MenuKeys::type);
    // With Down then Enter typed by the timer, the expected answer is 0, the first item.
    chosen.push_back(window_->popupMenu({{"甲", true}, {"乙", false}, {"丙", true}}, at));
  };

  RECT item{};
  SendMessageW(handleOf(list), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  // The point is 10 pixels into row 1 and halfway down it, converted to screen coordinates.
  const POINT at = screenPoint(handleOf(list), item.left + 10, (item.top + item.bottom) / 2);
  MenuKeys::keys = {VK_DOWN, VK_RETURN};
  clickAt(at, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
  pump(300);
  EXPECT_EQ(list.selectedRow(), 1);
  // The click handler saw row 1, so the right press selects the row before the handler runs.
  EXPECT_EQ(clicks, std::vector<int>{1});  // selected first, as a left click would
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0], 0);
  // The reported place is in screen coordinates, within two pixels of where the press was sent;
  // only x is checked.
  EXPECT_LE(std::abs(places[0].x - at.x), 2);

  // From the keyboard, with the list focused: the menu key; Escape chooses nothing.
  SetFocus(handleOf(list));
  MenuKeys::keys = {VK_ESCAPE};
  // The menu key opens the same handler from the keyboard. The timer then sends Escape, so
  // popupMenu answers -1.
  sendKey(VK_APPS, false);
  sendKey(VK_APPS, true);
  pump(400);
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[1], -1);
  EXPECT_EQ(clicks.size(), 1u);  // the keyboard's menu selects nothing new

  // A row taken out: the rows after it move up.
  list.removeRow(0);
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.rowText(0), "Software\\B\\y");
  // After removing row 0 only rows 0 and 1 remain, so index 2 is out of range.
  EXPECT_THROW(list.removeRow(2), std::out_of_range);
}

TEST_F(FormsWinTest, TextPutOnTheClipboardIsThereForOthers) {
  // The CJK text and the CRLF must come back unchanged as CF_UNICODETEXT, so the toolkit stores
  // the text as wide characters without rewriting line ends.
  ASSERT_TRUE(window_->setClipboardText("HKEY_CURRENT_USER\\Software\\中文\r\nrun"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  // The text is copied into the wstring before GlobalUnlock, because the locked pointer may not be
  // used after unlocking.
  const std::wstring text = static_cast<const wchar_t*>(GlobalLock(data));
  GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(text, L"HKEY_CURRENT_USER\\Software\\中文\r\nrun");
}

TEST_F(FormsWinTest, ClickingAListRowSelectsItAndRaisesClick) {
  auto& list = window_->get<ListBox>("ListKey");
  // The rows include an ampersand, CJK text and a trailing backslash. Row 2 is read back here, and
  // row 1 comes back through the tooltip below with its ampersand kept as written.
  for (const char* row : {"Software\\A\\x", "Software\\B & C\\y", "Software\\中文\\z", "Software\\D\\"}) list.append(row);
  std::vector<int> clicks;
  list.onClick = [&] { clicks.push_back(list.selectedRow()); };
  ASSERT_EQ(list.count(), 4);
  EXPECT_EQ(list.rowText(2), "Software\\中文\\z");

  RECT item{};
  SendMessageW(handleOf(list), LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  // The left click lands in the middle of row 2, 10 pixels in from its left edge.
  clickAt(screenPoint(handleOf(list), item.left + 10, (item.top + item.bottom) / 2));
  EXPECT_EQ(list.selectedRow(), 2);
  ASSERT_FALSE(clicks.empty());
  EXPECT_EQ(clicks.back(), 2);
  EXPECT_EQ(GetFocus(), handleOf(list));

  const size_t before = clicks.size();
  // Selecting from code raises no click; only user input does.
  list.selectRow(3);  // silent
  EXPECT_EQ(list.selectedRow(), 3);
  EXPECT_EQ(clicks.size(), before);
  // With four rows the valid indexes are 0 to 3, and both the setter and the getter throw beyond
  // that.
  EXPECT_THROW(list.selectRow(4), std::out_of_range);
  EXPECT_THROW(list.rowText(4), std::out_of_range);

  // The keyboard moves the selection too, and says so.
  sendKey(VK_UP, false);
  sendKey(VK_UP, true);
  pump(60);
  EXPECT_EQ(list.selectedRow(), 2);
  EXPECT_EQ(clicks.back(), 2);

  list.setToolTipText(list.rowText(1));
  HWND tip = nullptr;
  // Walks every top-level tooltip window and keeps the first one owned by the form.
  for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w && !tip;
       w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr))
    if (GetWindow(w, GW_OWNER) == form()) tip = w;
  ASSERT_NE(tip, nullptr);
  wchar_t text[128] = {};
  TOOLINFOW info{};
  // The tool is looked up by the form as its window and the list's handle as its id. TTM_GETTEXTW
  // is given the buffer size of 128 characters.
  info.cbSize = TTTOOLINFOW_V2_SIZE;
  info.hwnd = form();
  info.uId = reinterpret_cast<UINT_PTR>(handleOf(list));
  info.lpszText = text;
  SendMessageW(tip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(fromWide(text), "Software\\B & C\\y");
  // The pointer resting over the list shows it.
  POINT over = screenPoint(handleOf(list), 30, 40);
  sendMouseMove({over.x - 3, over.y});
  pump(30);
  sendMouseMove(over);
  EXPECT_TRUE(pumpUntil([&] { return IsWindowVisible(tip) != FALSE; }, 5000));

  // Clearing leaves no rows and no selection (-1). Parking then takes the pointer off the list so
  // the tooltip is not left showing.
  list.clear();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.selectedRow(), -1);
  park();
}

// Rows that change inside an update are not painted one by one: the list has nothing to paint
// until the last endUpdate, and a list the user clicked into keeps the keyboard focus.
TEST_F(FormsWinTest, RowChangesInsideAnUpdatePaintOnceAtItsEnd) {
  auto& list = window_->get<ListBox>("ListKey");
  HWND box = handleOf(list);
  for (int i = 0; i < 5; ++i) list.append("row " + std::to_string(i));
  list.selectRow(3);
  SetFocus(box);
  // After this pump there must be no pending update region, so any region found later comes from
  // the update blocks.
  pump(50);
  RECT dirty{};
  ASSERT_FALSE(GetUpdateRect(box, &dirty, FALSE));
  {
    // ListUpdate objects nest. Only the end of the outermost one lets the list repaint, and an
    // endUpdate with no update open throws, as the last check shows.
    ListUpdate outer(list);
    {
      ListUpdate inner(list);
      // This adds 395 rows to the 5 already there, making the 400 checked below.
      for (int i = 5; i < 400; ++i) list.append("row " + std::to_string(i));
      list.setRowText(1, "row one");
    }
    EXPECT_FALSE(GetUpdateRect(box, &dirty, FALSE));  // the inner end paints nothing yet
    EXPECT_EQ(list.count(), 400);                      // yet the rows are there
    EXPECT_EQ(list.rowText(1), "row one");
  }
  // After the outer end there is a region to paint, and the pump paints it away. The selection,
  // the focus and the visibility all survive the update.
  EXPECT_TRUE(GetUpdateRect(box, &dirty, FALSE));
  pump(50);
  EXPECT_FALSE(GetUpdateRect(box, &dirty, FALSE));
  EXPECT_EQ(list.selectedRow(), 3);
  EXPECT_EQ(GetFocus(), box);
  EXPECT_TRUE(IsWindowVisible(box));
  EXPECT_THROW(list.endUpdate(), std::logic_error);
}

TEST_F(FormsWinTest, CheckBoxAndCommandButtonAnswerRealClicks) {
  auto& check = window_->get<CheckBox>("CheckBackupBeforeFix");
  auto& start = window_->get<Button>("CommandStart");
  std::vector<std::string> log;
  check.onClick = [&] { log.push_back(check.checked() ? "ticked" : "cleared"); };
  start.onClick = [&] { log.push_back("start"); };

  RECT box{};
  GetWindowRect(handleOf(check), &box);
  // The press lands 6 pixels in from the check box's left edge, at half its height, in screen
  // coordinates taken from GetWindowRect.
  clickAt(POINT{box.left + 6, (box.top + box.bottom) / 2});
  clickAt(centreOf(handleOf(start)));
  start.setEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(handleOf(start)));
  // The disabled button gets no click, so the log goes straight from "start" to the next check box
  // click, "cleared".
  clickAt(centreOf(handleOf(start)));
  clickAt(POINT{box.left + 6, (box.top + box.bottom) / 2});
  EXPECT_EQ(log, (std::vector<std::string>{"ticked", "start", "cleared"}));
  // Setting the check from code raises no click, so the log stays at three entries.
  check.setChecked(true);  // silent
  EXPECT_TRUE(check.checked());
  EXPECT_EQ(log.size(), 3u);
  park();
}

TEST_F(FormsWinTest, PicturesReportPressReleaseAndClickWithButtonAndPlace) {
  auto& exit = window_->get<Picture>("ImageExit");
  std::vector<std::string> log;
  auto record = [&](const char* what) {
    // The handler captures the log by reference and the label pointer by value. The labels passed
    // in are string literals, so the pointer stays valid.
    return [&log, what](const PointerEvent& e) {
      log.push_back(std::string(what) + " " + std::to_string(e.button) + " " + std::to_string(e.position.x) + "," +
                    std::to_string(e.position.y));
    };
  };
  exit.onPointerDown = record("down");
  exit.onPointerUp = record("up");
  exit.onClick = [&] { log.push_back("click"); };
  // (5, 7) is in the picture's client coordinates, and events report positions in the same
  // coordinates.
  POINT at = screenPoint(handleOf(exit), 5, 7);
  clickAt(at);
  clickAt(at, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
  // Pressed on the picture, released beside it: the release still comes here, with no click.
  pointAt(at);
  sendMouseButton(MOUSEEVENTF_LEFTDOWN);
  pump(40);
  pointAt(POINT{at.x - 30, at.y + 40});
  sendMouseButton(MOUSEEVENTF_LEFTUP);
  pump(60);
  // A left press is reported as button 1 and a right press as button 2. Each click inside the
  // picture gives down, then up, then "click".
  EXPECT_EQ(log, (std::vector<std::string>{"down 1 5,7", "up 1 5,7", "click", "down 2 5,7", "up 2 5,7",
                                           "down 1 5,7", "up 1 -25,47"}));
  park();
}

TEST_F(FormsWinTest, LinkLabelShowsTheHandAndTakesClicks) {
  auto& ad = window_->get<Label>("LabelAd");
  int clicks = 0;
  std::vector<Point> moves;
  ad.onClick = [&] { ++clicks; };
  ad.onPointerMove = [&](const PointerEvent& e) {
    moves.push_back(e.position);
    ad.setUnderline(true);
  };
  pointAt(screenPoint(handleOf(ad), 12, 6));
  // LoadCursorW with a null instance returns the shared system cursor, so the handle compares
  // equal to the one the label set.
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back(), (Point{12, 6}));
  EXPECT_TRUE(ad.underline());
  clickAt(screenPoint(handleOf(ad), 12, 6));
  EXPECT_EQ(clicks, 1);
  ad.setVisible(false);
  // The label sat at (8, 50) in the panel, so (20, 56) in the panel is where (12, 6) of the label
  // used to be. A hidden label takes no click there.
  clickAt(screenPoint(GetParent(handleOf(ad)), 20, 56));  // where it was
  EXPECT_EQ(clicks, 1);
  park();
}

TEST_F(FormsWinTest, TimerTicksAndIsNotEnteredAgainWhileItsHandlerYields) {
  auto& timer = window_->get<Timer>("TimerRunScan");
  int ticks = 0;
  int depth = 0;
  int deepest = 0;
  // depth counts how many calls are running at once. Only the first tick pumps for 200 ms, long
  // enough for several 50 ms intervals to pass. deepest staying at 1 shows no tick began while
  // another was still running.
  timer.onTick = [&] {
    ++ticks;
    deepest = std::max(deepest, ++depth);
    if (ticks == 1) pump(200);  // a long handler that yields, as the scan does
    --depth;
  };
  pump(150);
  EXPECT_EQ(ticks, 0);  // disabled in the definition
  timer.setEnabled(true);
  // pumpUntil waits up to its default 2000 ms for the third tick.
  ASSERT_TRUE(pumpUntil([&] { return ticks >= 3; }));
  EXPECT_EQ(deepest, 1);
  timer.setEnabled(false);
  int stopped = ticks;
  pump(200);
  EXPECT_EQ(ticks, stopped);
}

TEST_F(FormsWinTest, ModalWindowDisablesItsOwnerAndReturnsWhenClosed) {
  // Passing window_ makes the new window owned by the form. Its timer has no enabled line and
  // starts ticking on its own, which closes the dialog from inside the modal loop.
  auto dialog = forms_->loadWindow(R"(
begin Form FormRepair 0 0 200 120
  caption = "modal"
  taskbar = false
  begin Timer TimerClose 0 0 0 0
    interval = 100
  end
end
)",
                                   window_.get());
  bool ownerEnabledInside = true;
  Rect inside;
  dialog->get<Timer>("TimerClose").onTick = [&] {
    // Records the owner's state and the dialog's bounds while showModal is still blocking.
    ownerEnabledInside = IsWindowEnabled(form()) != FALSE;
    inside = dialog->bounds();
    dialog->close();
  };
  HWND dialogWindow = handleOf(*dialog);
  EXPECT_EQ(GetWindow(dialogWindow, GW_OWNER), form());
  dialog->showModal();
  EXPECT_TRUE(dialog->closed());
  // After showModal returns, the dialog's screen window has been destroyed and the owner is
  // enabled again.
  EXPECT_FALSE(IsWindow(dialogWindow));
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(IsWindowEnabled(form()));
  Rect owner = window_->bounds();
  EXPECT_EQ(inside, centredOver(owner, 200, 120));
  // A closed window cannot be shown again.
  EXPECT_THROW(dialog->show(), std::logic_error);
}

TEST_F(FormsWinTest, DoEventsHandlesQueuedInput) {
  auto& check = window_->get<CheckBox>("CheckBackupBeforeFix");
  int clicks = 0;
  check.onClick = [&] { ++clicks; };
  RECT box{};
  GetWindowRect(handleOf(check), &box);
  // The input is sent without pumping. Sleep gives it time to reach the thread's queue, and one
  // doEvents call then handles both the press and the release.
  sendMouseMove(POINT{box.left + 6, (box.top + box.bottom) / 2});
  sendMouseButton(MOUSEEVENTF_LEFTDOWN);
  sendMouseButton(MOUSEEVENTF_LEFTUP);
  Sleep(50);
  EXPECT_EQ(clicks, 0);  // nothing runs until the program yields
  forms_->doEvents();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(check.checked());
  park();
}

TEST_F(FormsWinTest, TabAndShiftTabFollowTheDefinition) {
  SetFocus(handleOf(window_->get<ListBox>("ListKey")));
  // Starting from ListKey, the focus moves through the focusable controls in definition order and
  // wraps around; labels and pictures are skipped. The last step, with Shift, goes back to
  // CommandStart.
  const std::pair<bool, const char*> steps[] = {
      {false, "CheckBackupBeforeFix"}, {false, "CommandStart"}, {false, "ListKey"}, {true, "CommandStart"}};
  for (const auto& [shift, expected] : steps) {
    SCOPED_TRACE(expected);
    if (shift) sendKey(VK_SHIFT, false);
    sendKey(VK_TAB, false);
    sendKey(VK_TAB, true);
    if (shift) sendKey(VK_SHIFT, true);
    pump(60);
    EXPECT_EQ(GetFocus(), handleOf(window_->get<Widget>(expected)));
  }
  // From CommandStart, moveFocus(true) reaches ListKey, the same step Tab made, so true moves
  // forward.
  window_->moveFocus(true);
  EXPECT_EQ(GetFocus(), handleOf(window_->get<Widget>("ListKey")));
}

TEST_F(FormsWinTest, PressingTheCaptionStripDragsTheWindow) {
  auto& strip = window_->get<Picture>("ImageCaption");
  int drags = 0;
  strip.onPointerDown = [&](const PointerEvent& e) {
    if (e.button != kPointerLeft) return;
    ++drags;
    window_->beginCaptionDrag();
  };
  Rect before = window_->bounds();
  // x = 300 is past the title label's right edge at 232, so the press reaches the strip and not
  // the label.
  POINT from = screenPoint(handleOf(strip), 300, 12);  // beside the title label
  pointAt(from);
  // The whole gesture is queued before the press is handled: the move loop reads the rest.
  sendMouseButton(MOUSEEVENTF_LEFTDOWN);
  sendMouseMove(POINT{from.x + 20, from.y + 10});
  sendMouseMove(POINT{from.x + 40, from.y + 30});
  sendMouseButton(MOUSEEVENTF_LEFTUP);
  // The handler starts the drag on the left press, and the queued moves carry the window by
  // exactly +40 and +30.
  pump(300);
  Rect after = window_->bounds();
  EXPECT_EQ(drags, 1);
  EXPECT_EQ(after.left - before.left, 40);
  EXPECT_EQ(after.top - before.top, 30);

  // A right press does not move it.
  clickAt(screenPoint(handleOf(strip), 300, 12), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
  EXPECT_EQ(window_->bounds(), after);
  EXPECT_EQ(drags, 1);
  park();
}

// A message box's own loop runs our timer callback, which answers the box like a user.
struct BoxAnswer {
  static inline int command = IDYES;
  static inline std::wstring text;
  static inline bool found = false;
  static void CALLBACK answer(HWND, UINT, UINT_PTR id, DWORD) {
    // Titled with the caption of the window that shows it.
    HWND box = FindWindowW(L"#32770", L"Tarnwick forms test");
    // Until the box is open the callback returns without killing the timer, so it retries every
    // 100 ms until the box appears.
    if (!box) return;
    found = true;
    wchar_t buffer[256] = {};
    // The text read from this item is compared with the message the test passed in.
    GetDlgItemTextW(box, 0xFFFF, buffer, 256);
    text = buffer;
    // Posting rather than sending makes the box close with this command after the callback has
    // returned to the box's loop.
    PostMessageW(box, WM_COMMAND, static_cast<WPARAM>(command), 0);
    KillTimer(nullptr, id);
  }
};

TEST_F(FormsWinTest, MessageBoxesAreTitledWithTheWindowsCaptionAndReturnTheAnswer) {
  struct Case {
    MessageButtons buttons;
    int command;
    MessageAnswer answer;
  };
  const Case cases[] = {{MessageButtons::YesNo, IDYES, MessageAnswer::Yes},
                        {MessageButtons::YesNo, IDNO, MessageAnswer::No},
                        {MessageButtons::Ok, IDOK, MessageAnswer::Ok}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    BoxAnswer::command = c.command;
    // Reset for each case, so a box found in an earlier case does not count for this one.
    BoxAnswer::found = false;
    SetTimer(nullptr, 0, 100, &BoxAnswer::answer);
    // The UTF-8 message must reach the box unchanged as wide text, as the text check below shows.
    MessageAnswer got = window_->messageBox("确定要删除：x.reg吗？", MessageIcon::Question, c.buttons);
    EXPECT_TRUE(BoxAnswer::found);
    EXPECT_EQ(got, c.answer);
    EXPECT_EQ(BoxAnswer::text, L"确定要删除：x.reg吗？");
  }
}

TEST_F(FormsWinTest, SystemCloseGoesThroughTheCloseRequest) {
  int asked = 0;
  // While a close request handler is set, WM_CLOSE only calls it and the window stays open. With
  // the handler cleared, the same message closes the window.
  window_->onCloseRequest = [&] { ++asked; };
  PostMessageW(form(), WM_CLOSE, 0, 0);
  pump(50);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(window_->closed());
  window_->onCloseRequest = nullptr;
  PostMessageW(form(), WM_CLOSE, 0, 0);
  pump(50);
  EXPECT_TRUE(window_->closed());
  // The objects outlive the screen window.
  EXPECT_FALSE(window_->get<Widget>("ListKey").visible());
  window_->get<Label>("lblStatus").setCaption("3");
  EXPECT_EQ(window_->get<Label>("lblStatus").caption(), "3");
}

// The toolkit's own windows and the command button's window procedure stop a failing handler
// alike.
TEST_F(FormsWinTest, AFailingHandlerReachesTheCallerOfTheLoop) {
  auto& check = window_->get<CheckBox>("CheckBackupBeforeFix");
  auto& start = window_->get<Button>("CommandStart");
  check.onClick = [] { throw std::runtime_error("the check box's handler failed"); };
  start.onClick = [] { throw std::runtime_error("the command button's handler failed"); };
  struct Posted {
    UINT message;
    WPARAM wParam;
  };
  struct Case {
    HWND target;
    std::vector<Posted> input;
    const char* failure;
  };
  // The check box is clicked with BM_CLICK and the command button with the space key. Both throw
  // from their handlers.
  const Case cases[] = {
      {handleOf(check), {{BM_CLICK, 0}}, "the check box's handler failed"},
      // The space bar's release clicks the button.
      {handleOf(start), {{WM_KEYDOWN, VK_SPACE}, {WM_KEYUP, VK_SPACE}}, "the command button's handler failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    // The input is only posted, so the handlers run inside the pump below.
    for (const Posted& p : c.input) PostMessageW(c.target, p.message, p.wParam, 0);
    std::string reported;
    try {
      // The exception passes out of doEvents and through pump to this catch. The next doEvents
      // must not throw it again.
      pump(50);
    } catch (const std::runtime_error& e) {
      reported = e.what();
    }
    EXPECT_EQ(reported, c.failure);
    EXPECT_NO_THROW(forms_->doEvents());  // reported once
  }
}

// A pixel of the window as the screen shows it, at (x, y) of the window.
Color screenPixel(HWND window, int x, int y) {
  // The pixel is read from the screen at an offset from the window's outer top-left corner, so the
  // window must be visible and uncovered there.
  RECT r{};
  GetWindowRect(window, &r);
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, r.left + x, r.top + y);
  ReleaseDC(nullptr, screen);
  return rgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A decorative picture has no window: its panel draws it, shown or hidden, and the pointer
// passes through it. A picture hidden at the start gets its window when first shown, above the
// controls written after it.
TEST_F(FormsWinTest, DecorativePicturesAreDrawnByTheirContainerAndHiddenOnesMadeWhenShown) {
  Picture& mark = window_->get<Picture>("ImageMark");
  Picture& hover = window_->get<Picture>("ImageHover");
  // Neither picture has a window: the mark is decorative and the hover picture is hidden in the
  // definition.
  EXPECT_EQ(handleOf(mark), nullptr);
  EXPECT_EQ(handleOf(hover), nullptr);
  EXPECT_EQ(FindWindowExW(form(), nullptr, nullptr, L"悬停"), nullptr);
  const Color green = rgb(20, 160, 60);
  const Color blue = rgb(30, 60, 220);
  mark.setImage(paintedImage(*forms_, 16, 16, [&](Surface& s) { s.clear(green); }));
  hover.setImage(paintedImage(*forms_, 28, 15, [&](Surface& s) { s.clear(blue); }));
  int clicks = 0;
  mark.onClick = [&] { ++clicks; };
  pump(100);
  // The panel lies at (210, 100); the mark at (150, 70) in it.
  EXPECT_EQ(screenPixel(form(), 210 + 158, 100 + 78), green);
  EXPECT_EQ(mark.bounds(), (Rect{150, 70, 166, 86}));
  // The click at the mark goes through it, so the mark's click handler never runs.
  clickAt(screenPoint(form(), 210 + 158, 100 + 78));
  EXPECT_EQ(clicks, 0);

  // Moving the mark to x = 120 puts its middle at 210 + 128. The old spot must be repainted
  // without green.
  mark.moveTo(120, 70);
  pump(100);
  EXPECT_EQ(screenPixel(form(), 210 + 128, 100 + 78), green);
  EXPECT_NE(screenPixel(form(), 210 + 158, 100 + 78), green);
  mark.setVisible(false);
  pump(100);
  EXPECT_NE(screenPixel(form(), 210 + 128, 100 + 78), green);
  EXPECT_FALSE(mark.visible());

  hover.setVisible(true);
  pump(100);
  HWND made = handleOf(hover);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(FindWindowExW(form(), nullptr, nullptr, L"悬停"), made);
  // The window made on first showing has bounds 386 + 28 = 414 and 5 + 15 = 20.
  EXPECT_EQ(hover.bounds(), (Rect{386, 5, 414, 20}));
  EXPECT_EQ(screenPixel(form(), 388, 7), blue);  // written before the exit picture: above it
  int hoverClicks = 0;
  hover.onClick = [&] { ++hoverClicks; };
  // The click at (390, 10) lands on the new window, not on ImageExit beneath it.
  clickAt(screenPoint(form(), 390, 10));
  EXPECT_EQ(hoverClicks, 1);
  hover.setVisible(false);
  pump(100);
  // Hiding the hover picture shows the red exit picture beneath it again.
  EXPECT_EQ(screenPixel(form(), 388, 7), kExitRed);
}

// The controls of a page get their windows when the page is first shown on a shown window; what
// the logic gave them before (rows, selection, a check, a caption, visibility) is on the screen
// then, as if they had been made at the start.
TEST_F(FormsWinTest, APagesControlsAreMadeWhenItIsFirstShownWithWhatTheyWereGiven) {
  auto pages = forms_->loadWindow(R"(
begin Form FormPages 0 0 300 200
  caption = "pages"
  begin Panel PageA 0 0 300 200
    caption = "A"
    begin Label LabelA 8 8 100 14
      caption = "甲"
    end
  end
  begin Panel PageB 0 0 300 200
    caption = "B"
    begin Label LabelB 8 8 100 14
      caption = "乙"
    end
    begin ListBox ListB 8 30 120 80
      caption = "rows"
    end
    begin CheckBox CheckB 140 30 120 17
      caption = "check"
    end
    begin Label LabelHidden 140 60 100 14
      caption = "hidden"
      visible = false
    end
  end
end
)");
  Panel& pageB = pages->get<Panel>("PageB");
  // PageB is hidden before the window is shown, so its children are not made at show. Everything
  // set on them below is kept without windows until then.
  pageB.setVisible(false);
  auto& list = pages->get<ListBox>("ListB");
  list.append("一");
  list.append("二");
  list.append("三");
  // Removing row 2 leaves two rows. Row 1 is then renamed and selected.
  list.removeRow(2);
  list.setRowText(1, "二二");
  list.selectRow(1);
  pages->get<CheckBox>("CheckB").setChecked(true);
  pages->get<Label>("LabelB").setCaption("乙乙");
  pages->show();
  pump(50);
  // LabelA's page was visible at show, so it has a window; every control on PageB, including the
  // hidden label, has none.
  EXPECT_NE(handleOf(pages->get<Label>("LabelA")), nullptr);
  for (const char* name : {"LabelB", "ListB", "CheckB", "LabelHidden"}) {
    EXPECT_EQ(handleOf(pages->get<Widget>(name)), nullptr) << name;
  }
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.rowText(1), "二二");
  EXPECT_EQ(list.selectedRow(), 1);
  EXPECT_TRUE(pages->get<CheckBox>("CheckB").checked());
  // The bounds come from the definition without a window: 8 + 120 = 128 and 30 + 80 = 110.
  EXPECT_EQ(list.bounds(), (Rect{8, 30, 128, 110}));

  pages->get<Panel>("PageA").setVisible(false);
  // Showing PageB makes its visible children's windows, carrying the rows, selection, check state
  // and caption given earlier.
  pageB.setVisible(true);
  HWND listWindow = handleOf(list);
  ASSERT_NE(listWindow, nullptr);
  HWND panel = handleOf(pageB);
  EXPECT_EQ(FindWindowExW(panel, nullptr, nullptr, L"rows"), listWindow);
  EXPECT_EQ(SendMessageW(listWindow, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(testing::listRow(listWindow, 1), L"二二");
  EXPECT_EQ(SendMessageW(listWindow, LB_GETCURSEL, 0, 0), 1);
  HWND check = FindWindowExW(panel, nullptr, nullptr, L"check");
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_NE(FindWindowExW(panel, nullptr, nullptr, L"乙乙"), nullptr);
  // Still hidden: no window until it is shown.
  Label& hidden = pages->get<Label>("LabelHidden");
  EXPECT_EQ(handleOf(hidden), nullptr);
  EXPECT_FALSE(hidden.visible());
  // The label gets its window only now, when it is shown itself.
  hidden.setVisible(true);
  EXPECT_NE(FindWindowExW(panel, nullptr, nullptr, L"hidden"), nullptr);
  // Made in the order written: the label written first lies above the list.
  EXPECT_EQ(GetWindow(handleOf(pages->get<Label>("LabelB")), GW_HWNDNEXT), listWindow);
  // Clicks reach a control made late.
  int clicks = 0;
  list.onClick = [&] { ++clicks; };
  RECT row{};
  SendMessageW(listWindow, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  // Clicking the middle of row 0 moves the selection from 1 to 0 and raises one click.
  clickAt(screenPoint(listWindow, (row.left + row.right) / 2, (row.top + row.bottom) / 2));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(list.selectedRow(), 0);

  // Once the window has gone every control reports hidden, whether it had a window or not.
  pages->close();
  pump(30);
  // LabelA had a window and ListB got one late; both report hidden once the window is closed.
  EXPECT_FALSE(pages->get<Label>("LabelA").visible());
  EXPECT_FALSE(list.visible());
}

TEST_F(FormsWinTest, TransparentLabelsShowWhatLiesBeneathThem) {
  window_->get<Label>("lblStatus").setCaption("127");
  // The title label lies on the caption strip, so the strip must be visible for the checks below.
  window_->get<Picture>("ImageCaption").setVisible(true);
  pump(100);
  RECT r{};
  GetWindowRect(form(), &r);
  GdiSurface shot;
  shot.resize(r.right - r.left, r.bottom - r.top);
  HDC screen = GetDC(nullptr);
  // The capture copies the window's screen area, so the counts below see what is really on screen,
  // overlaps included.
  BitBlt(shot.dc(), 0, 0, shot.width(), shot.height(), screen, r.left, r.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  // When this environment variable names a path, the capture is also written there as a PNG, row
  // by row from the top. No check depends on it.
  if (const char* path = std::getenv("TARNWICK_FORMS_SHOT")) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) pixels.push_back(static_cast<uint32_t>(shot.getPixel(x, y)));
    writePngFile(path, shot.width(), shot.height(), pixels);
  }
  // Counts pixels exactly equal to the colour inside the area, with right and bottom excluded.
  auto count = [&](const Rect& area, Color color) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += shot.getPixel(x, y) == color;
    return n;
  };
  // The title label lies on the caption strip: strip blue around white letters, no label paper.
  const Rect title{32, 6, 232, 22};
  // The area is 200 × 16 = 3200 pixels, so more than 2000 of strip blue means the label painted no
  // background of its own.
  EXPECT_GT(count(title, kStrip), 2000);
  EXPECT_GT(count(title, rgb(255, 255, 255)), 30);
  // The count lies across the banner and the paper, in red figures.
  const Rect status{300, 44, 400, 68};
  // Rows 44 to 60 of the status area lie on the banner (about 1600 pixels) and rows 60 to 68 on
  // the paper (about 800). The lower thresholds leave room for the digits.
  EXPECT_GT(count(status, kBanner), 500);
  EXPECT_GT(count(status, kPaper), 50);
  EXPECT_GT(count(status, rgb(255, 0, 0)), 30);
  // With ImageHover hidden, the exit picture is still the one showing at (388, 7).
  EXPECT_EQ(shot.getPixel(388, 7), kExitRed);
}

}  // namespace
}  // namespace tarnwick::forms
