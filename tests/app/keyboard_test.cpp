// Both windows by keyboard alone, on the headless toolkit: the order Tab visits the controls of
// each page, the page selectors by the arrow keys, Enter, Space and Ctrl+1..4, Escape and Alt+F4
// with the guards of the buttons they stand for, and a whole scan and repair without a click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/memory/fake_http.h"
#include "platform/memory/headless_forms.h"
#include "platform/memory/memory_shell.h"
#include "repair/messages.h"
#include "repair/settings_store.h"
#include "support/headless_command.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

using forms::HeadlessForms;
using forms::HeadlessWindow;
using forms::MessageAnswer;

constexpr int kCtrl = forms::kModifierCtrl;
constexpr int kShift = forms::kModifierShift;
constexpr int kAlt = forms::kModifierAlt;

// A control as the tests name it: "ImageRestore(2)" for an element of a control array.
std::string nameOf(const forms::Control* c) {
  if (!c) return "none";
  return c->index() < 0 ? c->name() : c->name() + "(" + std::to_string(c->index()) + ")";
}

class KeyboardTest : public ::testing::Test {
 protected:
  KeyboardTest() {
    forms.registerControl("Command", commands);
    WriteIniString(world.profile, "C:\\Tarnwick\\ro.ini", kSectionSettings, kKeyBackupBeforeFix, "0");
  }

  std::unique_ptr<MainWindow> open() {
    auto w = std::make_unique<MainWindow>(forms, world.ports(), shell, http, [this] { ++processEnds; });
    w->window().show();
    return w;
  }
  static HeadlessWindow& hw(forms::Window& w) { return static_cast<HeadlessWindow&>(w); }
  static std::string focus(forms::Window& w) { return nameOf(w.focusedControl()); }
  // The controls Tab visits from the focused one, once round (the focused one last).
  static std::vector<std::string> tabRound(HeadlessWindow& w, int modifiers = 0) {
    std::vector<std::string> visited;
    const forms::Widget* start = w.focusedControl();
    for (int i = 0; i < 30; ++i) {
      w.pressKey(forms::kKeyTab, modifiers);
      visited.push_back(focus(w));
      if (w.focusedControl() == start) break;
    }
    return visited;
  }
  void seed(int values) {
    for (int i = 0; i < values; ++i) {
      world.registry.setString(kHkeyCurrentUser, "Software\\K" + std::to_string(100 + i), "v",
                               "C:\\Gone\\" + std::to_string(i) + ".exe");
    }
  }

  testing::PortableWorld world;
  FakeHttp http;
  MemoryShell shell;
  HeadlessForms forms;
  testing::HeadlessCommandFactory commands;
  int processEnds = 0;
};

// Reading order: the caption strip's minimise and exit buttons, the selectors' column (it stands
// beside the page, in one row with it), then the shown page's controls row by row; hidden pages
// and disabled buttons are passed by.
TEST_F(KeyboardTest, TabVisitsTheShownPageInReadingOrder) {
  const std::vector<std::string> selectors{"ImageScanner(0)", "ImageRestore(0)", "ImageSettings(0)",
                                           "ImageRecords(0)"};
  struct Case {
    int ctrlDigit;
    int selected;  // which selector shows its chosen element
    std::vector<std::string> page;
  };
  const Case cases[] = {
      {1, 0, {"CommandScanNow"}},
      {2, 1, {"ListBackups", "CommandRefresh", "CommandDelete", "CommandRestore"}},
      {3, 2, {"CheckBackupBeforeFix", "CommandApplySettings", "ListIgnored", "CommandRemoveIgnored"}},
      {4, 3, {"CommandRefreshRecords"}},
  };
  auto main = open();
  HeadlessWindow& w = hw(main->window());
  // The first focus is the scan page's button, as before any key: no picture takes it.
  EXPECT_EQ(focus(w), "CommandScanNow");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ctrlDigit);
    ASSERT_TRUE(w.pressKey(forms::kKey1 + c.ctrlDigit - 1, kCtrl));
    std::vector<std::string> expected{"ImageMin(0)", "ImageExit(0)"};
    expected.insert(expected.end(), selectors.begin(), selectors.end());
    const size_t chosen = 2 + static_cast<size_t>(c.selected);
    expected[chosen].replace(expected[chosen].size() - 2, 1, "2");
    EXPECT_EQ(focus(w), expected[chosen]);
    expected.insert(expected.end(), c.page.begin(), c.page.end());
    std::vector<std::string> order;
    for (forms::Widget* stop : w.tabOrder()) order.push_back(nameOf(stop));
    EXPECT_EQ(order, expected);
    // Round from the chosen selector, forward and back.
    const auto after = expected.begin() + static_cast<std::ptrdiff_t>(chosen) + 1;
    std::vector<std::string> forward(after, expected.end());
    forward.insert(forward.end(), expected.begin(), after);
    EXPECT_EQ(tabRound(w), forward);
    std::vector<std::string> back(forward.rbegin() + 1, forward.rend());
    back.push_back(forward.back());
    EXPECT_EQ(tabRound(w, kShift), back);
  }

  // The scan window: the four lists, then the buttons that are on (Stop and Repair are off).
  forms.scriptSession([&](HeadlessWindow& scan) {
    EXPECT_EQ(focus(scan), "ListError");
    EXPECT_EQ(tabRound(scan), (std::vector<std::string>{"ListRoot", "ListKey", "ListValue", "CommandStart",
                                                        "CommandReturn", "ImageExit(0)", "ListError"}));
    scan.close();
  });
  ASSERT_TRUE(w.pressKey(forms::kKey1, kCtrl));
  for (int i = 0; i < 3; ++i) w.pressKey(forms::kKeyTab, kShift);
  ASSERT_EQ(focus(w), "CommandScanNow");
  ASSERT_TRUE(w.pressKey(forms::kKeyReturn));
  EXPECT_EQ(forms.pendingSessions(), 0u);
}

TEST_F(KeyboardTest, SelectorsAreChosenByArrowsEnterSpaceAndCtrlDigits) {
  auto main = open();
  HeadlessWindow& w = hw(main->window());
  FormScanner& logic = main->logic();
  ASSERT_TRUE(w.pressKey(forms::kKey1 + 2, kCtrl));
  EXPECT_EQ(logic.currentPage(), Page::Settings);
  EXPECT_EQ(focus(w), "ImageSettings(2)");
  // The arrows move the focus, not the page; they stop at the ends.
  const std::pair<int, const char*> moves[] = {
      {forms::kKeyDown, "ImageRecords(0)"},  {forms::kKeyDown, "ImageRecords(0)"},
      {forms::kKeyUp, "ImageSettings(2)"},   {forms::kKeyLeft, "ImageRestore(0)"},
      {forms::kKeyUp, "ImageScanner(0)"},    {forms::kKeyUp, "ImageScanner(0)"},
      {forms::kKeyRight, "ImageRestore(0)"},
  };
  for (const auto& [key, expected] : moves) {
    w.pressKey(key);
    EXPECT_EQ(focus(w), expected) << key;
    EXPECT_EQ(logic.currentPage(), Page::Settings);
  }
  w.pressKey(forms::kKeyReturn);
  EXPECT_EQ(logic.currentPage(), Page::Restore);
  EXPECT_EQ(focus(w), "ImageRestore(2)");
  EXPECT_TRUE(w.get<forms::Panel>("Picture4").visible());
  w.pressKey(forms::kKeyDown);
  w.pressKey(forms::kKeySpace);
  EXPECT_EQ(logic.currentPage(), Page::Settings);
  EXPECT_EQ(focus(w), "ImageSettings(2)");
  // Not page keys: Ctrl with a fifth digit, Ctrl+Alt with a page's, a digit alone.
  const std::pair<int, int> notPageKeys[] = {{forms::kKey1 + 4, kCtrl}, {forms::kKey1, kCtrl | kAlt}, {forms::kKey1, 0}};
  for (const auto& [key, modifiers] : notPageKeys) {
    w.pressKey(key, modifiers);
    EXPECT_EQ(logic.currentPage(), Page::Settings);
  }
  // A click on a selector chooses its page and leaves the focus alone: a user of the pointer
  // never sees a selector focused.
  ASSERT_TRUE(w.pressKey(forms::kKey1, kCtrl));
  for (int i = 0; i < 3; ++i) w.pressKey(forms::kKeyTab, kShift);
  ASSERT_EQ(focus(w), "CommandScanNow");
  ASSERT_TRUE(static_cast<forms::HeadlessPicture&>(w.get<forms::Picture>("ImageRecords", 0)).click());
  EXPECT_EQ(logic.currentPage(), Page::Records);
  EXPECT_EQ(focus(w), "none");
  // The caption strip's minimise button, reached by Tab, minimises on Enter.
  ASSERT_TRUE(w.pressKey(forms::kKeyTab));
  ASSERT_EQ(focus(w), "ImageMin(0)");
  EXPECT_FALSE(w.minimized());
  w.pressKey(forms::kKeyReturn);
  EXPECT_TRUE(w.minimized());
}

// Escape is the scan window's Return and Alt+F4 its exit button: both refused while a scan runs
// and while a repair runs, with the buttons' messages. On the main window Alt+F4 ends the
// program as its exit button does.
TEST_F(KeyboardTest, EscapeAndAltF4KeepTheGuardsOfTheButtons) {
  seed(30);
  auto main = open();
  std::vector<std::string> refused;
  forms.scriptSession([&](HeadlessWindow& scan) {
    ScanWindow& sw = *main->scanWindow();
    sw.logic().setPumpInterval(0);
    bool triedScan = false;
    bool triedRepair = false;
    forms.duringDoEvents = [&] {
      const bool scanning = sw.logic().scanning();
      const bool repairing = sw.logic().repairRunning();
      if ((scanning && !triedScan) || (repairing && !triedRepair)) {
        (scanning ? triedScan : triedRepair) = true;
        const size_t before = forms.messages().size();
        forms.answerNext(MessageAnswer::Ok);
        forms.answerNext(MessageAnswer::Ok);
        EXPECT_TRUE(scan.pressKey(forms::kKeyEscape));
        EXPECT_TRUE(scan.pressKey(forms::kKeyF4, kAlt));
        for (size_t i = before; i < forms.messages().size(); ++i) refused.push_back(forms.messages()[i].text);
        EXPECT_FALSE(scan.closed());
      }
    };
    forms.answerNext(MessageAnswer::Ok);  // the summary
    forms.advanceTime(100);
    ASSERT_TRUE(triedScan);
    // To Repair by Tab, and Enter on it.
    for (int i = 0; i < 10 && focus(scan) != "CommandRepair"; ++i) scan.pressKey(forms::kKeyTab);
    ASSERT_EQ(focus(scan), "CommandRepair");
    forms.answerNext(MessageAnswer::Ok);  // the repair's summary
    ASSERT_TRUE(scan.pressKey(forms::kKeyReturn));
    forms.duringDoEvents = nullptr;
    EXPECT_TRUE(triedRepair);
    EXPECT_EQ(scan.get<forms::Label>("RepairCount").caption(), "30");
    // Escape with a modifier is not Return.
    scan.pressKey(forms::kKeyEscape, kShift);
    EXPECT_FALSE(scan.closed());
    scan.pressKey(forms::kKeyEscape);
    EXPECT_TRUE(scan.closed());
  });
  ASSERT_EQ(focus(main->window()), "CommandScanNow");
  ASSERT_TRUE(hw(main->window()).pressKey(forms::kKeySpace));
  EXPECT_EQ(refused, (std::vector<std::string>{text::kStopScanFirst, text::kStopScanFirst, text::kWaitForRepair,
                                               text::kWaitForRepair}));
  EXPECT_EQ(processEnds, 0);
  EXPECT_FALSE(main->window().closed());
  ASSERT_TRUE(hw(main->window()).pressKey(forms::kKeyF4, kAlt));
  EXPECT_EQ(processEnds, 1);
  EXPECT_TRUE(main->window().closed());
}

}  // namespace
}  // namespace tarnwick
