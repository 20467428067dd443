// The scan window's logic on the headless toolkit, built from the same definition as on
// Windows: the auto-start, the scan's three events, Stop, the rows, the repair and the guarded
// close, driven as a user would drive them.
#include "app/scan_window.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/memory/fake_http.h"
#include "platform/memory/headless_forms.h"
#include "platform/memory/memory_shell.h"
#include "repair/settings_store.h"
#include "support/headless_command.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

using forms::HeadlessForms;
using forms::HeadlessLabel;
using forms::HeadlessListBox;
using forms::HeadlessPicture;
using forms::HeadlessWindow;
using forms::MessageAnswer;
using testing::HeadlessCommandButton;
using testing::PortableWorld;

constexpr const char* kIni = "C:\\Tarnwick\\ro.ini";

const std::string kSummaryOfTwo =
    "扫描结果：\r\n共发现： 2 个错误。\r\n\r\n这些错误可能导致：\r\n1、系统缓慢；\r\n"
    "2、系统故障、电脑运行出错；\r\n3、网速慢；\r\n4、玩游戏出错；\r\n5、常用软件使用出错；\r\n"
    "等等...\r\n\r\n为了您的电脑系统能够正常使用，请立刻修复错误。";

class ScanWindowTest : public ::testing::Test {
 protected:
  ScanWindowTest() {
    forms.registerControl("Command", commands);
    skin = paintScanWindowSkin(forms, forms.displayDpi());
  }

  // Two broken values and one that is fine.
  void seedTwo() {
    world.touch("C:\\Apps\\here.exe");
    world.registry.setString(kHkeyCurrentUser, "Software\\A", "a", "C:\\Gone\\a.exe");
    world.registry.setString(kHkeyCurrentUser, "Software\\B", "b", "C:\\Gone\\b.dll");
    world.registry.setString(kHkeyCurrentUser, "Software\\C", "ok", "C:\\Apps\\here.exe");
  }
  // Many keys, each with one broken value, so a scan yields often.
  void seedMany(int keys) {
    for (int i = 0; i < keys; ++i) {
      world.registry.setString(kHkeyCurrentUser, "Software\\K" + std::to_string(100 + i), "v",
                               "C:\\Gone\\" + std::to_string(i) + ".exe");
    }
  }

  // Shown without its modal loop unless `modal` (then the test runs showModal with a script).
  std::unique_ptr<ScanWindow> open(bool modal = false, forms::Window* owner = nullptr) {
    auto w = std::make_unique<ScanWindow>(forms, world.ports(), http, shell, owner, skin);
    // The test's clock stands still: pump, and bring the lists up to date, at every offer.
    w->logic().setPumpInterval(0);
    w->logic().setListInterval(0);
    if (!modal) w->window().show();
    return w;
  }
  static HeadlessWindow& hw(ScanWindow& w) { return static_cast<HeadlessWindow&>(w.window()); }
  static HeadlessCommandButton& button(ScanWindow& w, const char* name) {
    return static_cast<HeadlessCommandButton&>(w.window().get<forms::Button>(name));
  }
  static HeadlessListBox& list(ScanWindow& w, const char* name) {
    return static_cast<HeadlessListBox&>(w.window().get<forms::ListBox>(name));
  }
  static std::string caption(ScanWindow& w, const char* name) {
    return w.window().get<forms::Label>(name).caption();
  }
  static HeadlessPicture& exitButton(ScanWindow& w, int element) {
    return static_cast<HeadlessPicture&>(w.window().get<forms::Picture>("ImageExit", element));
  }
  // What the user clicks for the exit button: the element on show.
  static bool clickExit(ScanWindow& w) {
    for (int i = 0; i < 3; ++i) {
      if (exitButton(w, i).visible()) return exitButton(w, i).click();
    }
    return false;
  }
  std::string ini(const char* key) { return ReadIniString(world.profile, kIni, kSectionRecords, key); }
  size_t messagesWith(const std::string& text) {
    size_t n = 0;
    for (const auto& m : forms.messages()) n += m.text == text;
    return n;
  }

  PortableWorld world;
  FakeHttp http;
  MemoryShell shell;
  HeadlessForms forms;
  testing::HeadlessCommandFactory commands;
  ScanWindowSkin skin;
};

TEST_F(ScanWindowTest, LoadsInTheLoadedState) {
  auto w = open();
  EXPECT_TRUE(button(*w, "CommandStart").enabled());
  EXPECT_FALSE(button(*w, "CommandStop").enabled());
  EXPECT_FALSE(button(*w, "CommandRepair").enabled());
  EXPECT_EQ(caption(*w, "lblCurrentKey"), "无");
  EXPECT_EQ(caption(*w, "LabelKey"), "");
  EXPECT_EQ(caption(*w, "LabelMissingCaption"), "缺少文件：");
  EXPECT_EQ(caption(*w, "LabelMissing"), "");
  EXPECT_FALSE(w->window().get<forms::Label>("LabelAd").visible());
  EXPECT_EQ(w->chrome().shownElement("ImageExit"), 0);
  EXPECT_FALSE(hw(*w).spec().taskbar);
  EXPECT_EQ(w->window().bounds().right - w->window().bounds().left, 786);
  // Each control's window text is its caption: a screen reader finds the buttons by it.
  EXPECT_EQ(button(*w, "CommandRepair").caption(), "修复");
}

TEST_F(ScanWindowTest, AutoStartsOncePerOpeningAndListsTheFindings) {
  seedTwo();
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    auto w = open(true);
    forms.answerNext(MessageAnswer::Ok);  // the summary
    forms.scriptSession([&](HeadlessWindow& window) {
      EXPECT_TRUE(list(*w, "ListError").rows().empty());
      forms.advanceTime(99);
      EXPECT_EQ(forms.messages().size(), static_cast<size_t>(opening));
      forms.advanceTime(1);  // the 100 ms tick: the whole scan and its summary run inside it
      EXPECT_EQ(list(*w, "ListError").rows(), (std::vector<std::string>{"VALUE VALUE", "VALUE VALUE"}));
      EXPECT_EQ(list(*w, "ListRoot").rows()[0], "HKEY_CURRENT_USER");
      EXPECT_EQ(list(*w, "ListKey").rows(), (std::vector<std::string>{"Software\\A\\a", "Software\\B\\b"}));
      EXPECT_EQ(list(*w, "ListValue").rows()[1], "C:\\Gone\\b.dll");
      EXPECT_EQ(caption(*w, "lblStatus"), "2");
      EXPECT_EQ(caption(*w, "lblCurrentKey"), "扫描结束。");
      EXPECT_TRUE(button(*w, "CommandRepair").enabled());
      EXPECT_TRUE(button(*w, "CommandStart").enabled());
      EXPECT_FALSE(button(*w, "CommandStop").enabled());
      forms.advanceTime(1000);  // no second scan
      EXPECT_EQ(forms.messages().size(), static_cast<size_t>(opening + 1));
      EXPECT_TRUE(clickExit(*w));
      EXPECT_TRUE(window.closed());
    });
    w->showModal();
    EXPECT_EQ(forms.messages().back().text, kSummaryOfTwo);
    EXPECT_EQ(forms.messages().back().icon, forms::MessageIcon::Information);
  }
  // A scan that ran to its end writes nothing to ro.ini.
  EXPECT_EQ(world.files.pathState(kIni), PathState::Missing);
}

TEST_F(ScanWindowTest, AScanWithoutFindingsShowsNoSummary) {
  auto w = open();
  button(*w, "CommandStart").click();
  EXPECT_TRUE(forms.messages().empty());
  EXPECT_EQ(caption(*w, "lblCurrentKey"), "扫描结束。");
  EXPECT_EQ(caption(*w, "lblStatus"), "0");
  EXPECT_FALSE(button(*w, "CommandRepair").enabled());
}

TEST_F(ScanWindowTest, AValueMatchedByNameAndDataGivesTwoRows) {
  world.registry.setString(kHkeyCurrentUser, "Software\\Two", "C:\\Gone\\x.exe", "C:\\Gone\\x.exe");
  auto w = open();
  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandStart").click();
  EXPECT_EQ(list(*w, "ListError").rows(), (std::vector<std::string>{"VALUE NAME", "VALUE VALUE"}));
  EXPECT_EQ(caption(*w, "lblStatus"), "2");
}

TEST_F(ScanWindowTest, StopWritesTheCountAtTheClickAndTheTime) {
  seedMany(40);
  auto w = open();
  bool stopped = false;
  forms.duringDoEvents = [&] {
    if (!stopped && list(*w, "ListError").count() == 3) {
      stopped = true;
      EXPECT_TRUE(button(*w, "CommandStop").click());
      // Stopping: the walk unwinds under this handler.
      EXPECT_TRUE(button(*w, "CommandStart").enabled());
      EXPECT_TRUE(button(*w, "CommandRepair").enabled());
      EXPECT_FALSE(w->logic().scanning());
    }
  };
  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandStart").click();
  ASSERT_TRUE(stopped);
  EXPECT_EQ(ini(kKeyErrorCount), "3");
  EXPECT_EQ(ini(kKeyLastScanTime), world.system.generalDateTimeText());
  EXPECT_EQ(caption(*w, "lblCurrentKey"), "扫描被中止。");
  EXPECT_EQ(list(*w, "ListError").count(), 3);
  EXPECT_NE(forms.messages().back().text.find("共发现： 3 个错误。"), std::string::npos);
}

TEST_F(ScanWindowTest, AHandlerFailureDuringAScanIsShownAsOneAndKeepsThePartialList) {
  seedMany(40);
  auto w = open();
  forms.duringDoEvents = [&] {
    // A handler that fails inside a yield comes back out of the pump, as the Win32 toolkit's
    // deferred failures do.
    if (list(*w, "ListError").count() == 3) throw std::runtime_error("a handler failed");
  };
  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandStart").click();
  forms.duringDoEvents = nullptr;

  EXPECT_EQ(caption(*w, "lblCurrentKey"), "扫描因错误中止。");
  EXPECT_EQ(list(*w, "ListError").count(), 3);
  ASSERT_FALSE(forms.messages().empty());
  EXPECT_EQ(forms.messages().back().text,
            "扫描因错误中止，列表只含中止前找到的 3 个错误。\r\n错误：a handler failed");
  EXPECT_EQ(forms.messages().back().icon, forms::MessageIcon::Warning);
  // Finished, not scanning: the partial list can be repaired or scanned again.
  EXPECT_TRUE(button(*w, "CommandStart").enabled());
  EXPECT_FALSE(button(*w, "CommandStop").enabled());
  EXPECT_TRUE(button(*w, "CommandRepair").enabled());
  EXPECT_EQ(ini(kKeyErrorCount), "3");
  EXPECT_EQ(ini(kKeyLastScanTime), world.system.generalDateTimeText());
}

// The shortcut menu of a row. Its items, in order, when nothing works on the list.
const std::vector<forms::MenuItem> kRowMenu = {{"不修复此项", true}, {"总是忽略此项", true},
                                                {"在注册表编辑器中打开", true}, {"复制", true},
                                                {"导出列表…", true}};

TEST_F(ScanWindowTest, ARowLeftOutIsNotRepairedAndCanBePutBack) {
  seedTwo();
  WriteIniString(world.profile, kIni, kSectionSettings, kKeyBackupBeforeFix, "0");
  auto w = open();
  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandStart").click();
  // Twice: left out, put back (the menu then says so), left out again.
  for (const char* expected : {"不修复", "VALUE VALUE", "不修复"}) {
    forms.chooseInNextMenu(0);
    ASSERT_TRUE(list(*w, "ListKey").rightClickRow(0));
    EXPECT_EQ(list(*w, "ListError").rows()[0], expected);
  }
  EXPECT_EQ(forms.menus()[0].items, kRowMenu);
  EXPECT_EQ(forms.menus()[1].items[0].text, "修复此项");
  EXPECT_EQ(list(*w, "ListRoot").selectedRow(), 0);  // the right click selected the row in all four
  // Space on the selected row does the same, from any of the four lists.
  ASSERT_TRUE(list(*w, "ListValue").pressKey(forms::kKeySpace));
  EXPECT_EQ(list(*w, "ListError").rows()[0], "VALUE VALUE");
  ASSERT_TRUE(list(*w, "ListError").pressKey(forms::kKeySpace));
  EXPECT_EQ(list(*w, "ListError").rows()[0], "不修复");

  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandRepair").click();
  EXPECT_TRUE(world.registry.hasValue(kHkeyCurrentUser, "Software\\A", "a"));
  EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "Software\\B", "b"));
  EXPECT_EQ(forms.messages().back().text, "1 个错误已修复。\r\n1 个错误按您的选择未修复。");
  EXPECT_EQ(list(*w, "ListError").rows(), (std::vector<std::string>{"不修复", "已修复"}));
  EXPECT_EQ(caption(*w, "RepairCount"), "1");
  // A repaired row stays as it was.
  list(*w, "ListKey").clickRow(1);
  list(*w, "ListKey").pressKey(forms::kKeySpace);
  EXPECT_EQ(list(*w, "ListError").rows()[1], "已修复");
}

TEST_F(ScanWindowTest, ARowIgnoredLeavesTheListAndLaterScans) {
  seedTwo();
  auto w = open();
  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandStart").click();
  forms.chooseInNextMenu(1);
  ASSERT_TRUE(list(*w, "ListValue").rightClickRow(0));
  EXPECT_EQ(list(*w, "ListKey").rows(), std::vector<std::string>{"Software\\B\\b"});
  EXPECT_EQ(caption(*w, "lblStatus"), "1");
  EXPECT_EQ(caption(*w, "LabelKey"), "");
  EXPECT_NE(world.readFile("C:\\Tarnwick\\ignore.txt").find("HKEY_CURRENT_USER\\Software\\A\ta"), std::string::npos);

  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandStart").click();
  EXPECT_EQ(list(*w, "ListKey").rows(), std::vector<std::string>{"Software\\B\\b"});
  EXPECT_NE(forms.messages().back().text.find("共发现： 1 个错误。"), std::string::npos);
  // A new opening reads the list from the file.
  w.reset();
  auto again = open();
  forms.answerNext(MessageAnswer::Ok);
  button(*again, "CommandStart").click();
  EXPECT_EQ(list(*again, "ListKey").count(), 1);
}

TEST_F(ScanWindowTest, DuringAScanTheMenuOnlyCopiesAndOpensTheEditor) {
  seedMany(10);
  shell.handlers.insert(".exe");
  auto w = open();
  bool shown = false;
  forms.duringDoEvents = [&] {
    if (shown || list(*w, "ListError").count() < 2) return;
    shown = true;
    forms.chooseInNextMenu(1);  // 复制
    EXPECT_TRUE(list(*w, "ListKey").rightClickRow(1));
    forms.chooseInNextMenu(0);  // 在注册表编辑器中打开
    EXPECT_TRUE(list(*w, "ListKey").rightClickRow(1));
  };
  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandStart").click();
  ASSERT_TRUE(shown);
  ASSERT_EQ(forms.menus().size(), 2u);
  EXPECT_EQ(forms.menus()[0].items,
            (std::vector<forms::MenuItem>{{"在注册表编辑器中打开", true}, {"复制", true}}));
  EXPECT_EQ(forms.clipboard, "HKEY_CURRENT_USER\\Software\\K101\r\nv\r\nC:\\Gone\\1.exe\r\nC:\\Gone\\1.exe");
  EXPECT_EQ(shell.opened, std::vector<std::string>{"C:\\windows\\regedit.exe"});
}

TEST_F(ScanWindowTest, TheListIsExportedWhereTheUserSaysAndAFailureIsShown) {
  seedTwo();
  auto w = open();
  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandStart").click();
  forms.chooseInNextMenu(4);
  forms.answerNextSave(forms::SaveChoice{"C:\\Tarnwick\\list.csv", 0});
  ASSERT_TRUE(list(*w, "ListError").rightClickRow(1));
  const std::string csv = world.readFile("C:\\Tarnwick\\list.csv");
  EXPECT_EQ(csv.rfind("\xEF\xBB\xBF错误类型,", 0), 0u);
  EXPECT_NE(csv.find("Software\\B,b,C:\\Gone\\b.dll"), std::string::npos);
  EXPECT_EQ(forms.saveSuggestions, std::vector<std::string>{"错误列表.csv"});

  // Cancelled: nothing written, nothing said; a folder that is not there: a warning.
  const size_t messages = forms.messages().size();
  forms.chooseInNextMenu(4);
  forms.answerNextSave(std::nullopt);
  list(*w, "ListError").rightClickRow(0);
  EXPECT_EQ(forms.messages().size(), messages);
  forms.chooseInNextMenu(4);
  forms.answerNextSave(forms::SaveChoice{"C:\\No such folder\\list.txt", 1});
  forms.answerNext(MessageAnswer::Ok);
  list(*w, "ListError").rightClickRow(0);
  EXPECT_EQ(forms.messages().back().text, "无法写入文件：C:\\No such folder\\list.txt");
}

TEST_F(ScanWindowTest, RowsAreSelectedAcrossTheFourLists) {
  seedTwo();
  auto w = open();
  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandStart").click();
  ASSERT_TRUE(list(*w, "ListValue").clickRow(1));
  for (const char* name : {"ListError", "ListRoot", "ListKey", "ListValue"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(list(*w, name).selectedRow(), 1);
  }
  EXPECT_EQ(caption(*w, "LabelKey"), "Software\\B\\b");
  EXPECT_EQ(caption(*w, "LabelValue"), "C:\\Gone\\b.dll");
  EXPECT_EQ(list(*w, "ListValue").toolTipText(), "C:\\Gone\\b.dll\r\n缺少文件：C:\\Gone\\b.dll");
  ASSERT_TRUE(list(*w, "ListError").clickRow(0));
  EXPECT_EQ(list(*w, "ListError").toolTipText(), "");  // the type column keeps no tooltip
  EXPECT_EQ(list(*w, "ListKey").selectedRow(), 0);
  EXPECT_EQ(caption(*w, "LabelKey"), "Software\\A\\a");
}

// The third line under the lists and the data column's tooltip name the file that was looked
// for: an expandable value's after its expansion. A new scan empties the three lines with the
// lists they describe.
TEST_F(ScanWindowTest, TheSelectedRowShowsTheMissingFile) {
  seedTwo();
  world.registry.setString(kHkeyLocalMachine, "SYSTEM\\CurrentControlSet\\Services\\Gone", "ImagePath",
                           "%SystemRoot%\\System32\\drivers\\gone.sys", kRegExpandSz);
  auto w = open();
  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandStart").click();
  ASSERT_EQ(list(*w, "ListValue").count(), 3);
  struct Case {
    const char* clicked;
    int row;
    const char* key;
    const char* value;
    const char* missingFile;
  };
  const Case cases[] = {
      {"ListValue", 2, "SYSTEM\\CurrentControlSet\\Services\\Gone\\ImagePath",
       "%SystemRoot%\\System32\\drivers\\gone.sys", "C:\\windows\\System32\\drivers\\gone.sys"},
      {"ListKey", 1, "Software\\B\\b", "C:\\Gone\\b.dll", "C:\\Gone\\b.dll"},
      {"ListError", 0, "Software\\A\\a", "C:\\Gone\\a.exe", "C:\\Gone\\a.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clicked);
    ASSERT_TRUE(list(*w, c.clicked).clickRow(c.row));
    EXPECT_EQ(caption(*w, "LabelKey"), c.key);
    EXPECT_EQ(caption(*w, "LabelValue"), c.value);
    EXPECT_EQ(caption(*w, "LabelMissing"), c.missingFile);
  }
  // The data column's tooltip: the data, then the missing file on a line of its own; the key
  // column's stays the key.
  ASSERT_TRUE(list(*w, "ListValue").clickRow(2));
  EXPECT_EQ(list(*w, "ListValue").toolTipText(),
            "%SystemRoot%\\System32\\drivers\\gone.sys\r\n缺少文件：C:\\windows\\System32\\drivers\\gone.sys");
  EXPECT_EQ(list(*w, "ListKey").toolTipText(), "Software\\B\\b");

  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandStart").click();
  for (const char* label : {"LabelKey", "LabelValue", "LabelMissing"}) {
    SCOPED_TRACE(label);
    EXPECT_EQ(caption(*w, label), "");
  }
}

TEST_F(ScanWindowTest, RepairMarksCountsAndAStartAfterItBeginsAgain) {
  seedTwo();
  WriteIniString(world.profile, kIni, kSectionSettings, kKeyBackupBeforeFix, "0");
  auto w = open();
  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandStart").click();
  forms.answerNext(MessageAnswer::Ok);  // "2 个错误已修复。"
  EXPECT_TRUE(button(*w, "CommandRepair").click());
  EXPECT_EQ(forms.messages().back().text, "2 个错误已修复。");
  EXPECT_EQ(list(*w, "ListError").rows(), (std::vector<std::string>{"已修复", "已修复"}));
  EXPECT_EQ(caption(*w, "RepairCount"), "2");
  EXPECT_EQ(ReadIniString(world.profile, kIni, kSectionRecords, kKeyFixedCount), "2");
  // The repair leaves the buttons as they were.
  EXPECT_TRUE(button(*w, "CommandRepair").enabled());
  EXPECT_TRUE(button(*w, "CommandStart").enabled());

  button(*w, "CommandStart").click();
  EXPECT_EQ(list(*w, "ListError").count(), 0);
  EXPECT_EQ(caption(*w, "RepairCount"), "0");
  EXPECT_EQ(caption(*w, "lblStatus"), "0");
}

TEST_F(ScanWindowTest, ARepairWithBackupShowsThePathFirst) {
  seedTwo();
  WriteIniString(world.profile, kIni, kSectionSettings, kKeyBackupBeforeFix, "1");
  auto w = open();
  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandStart").click();
  forms.answerNext(MessageAnswer::Ok);
  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandRepair").click();
  const auto& shown = forms.messages();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[1].text, "Backup file:C:\\Tarnwick\\RegBackups\\Backup (2026-12-13 9;05;07).reg");
  // The status line said so while the backup was made, and says the repair is over now.
  EXPECT_EQ(caption(*w, "lblCurrentKey"), "修复结束。");
  EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "Software\\A", "a"));
}

TEST_F(ScanWindowTest, CloseIsRefusedWhileScanningAndWhileRepairing) {
  seedMany(5);
  WriteIniString(world.profile, kIni, kSectionSettings, kKeyBackupBeforeFix, "0");
  auto w = open();
  bool tried = false;
  forms.duringDoEvents = [&] {
    if (tried) return;
    tried = true;
    EXPECT_TRUE(clickExit(*w));
    EXPECT_TRUE(button(*w, "CommandReturn").click());
  };
  for (int i = 0; i < 3; ++i) forms.answerNext(MessageAnswer::Ok);  // two refusals, the summary
  button(*w, "CommandStart").click();
  EXPECT_EQ(messagesWith("请停止扫描后再退出。"), 2u);
  EXPECT_FALSE(w->window().closed());

  // During the repair: Start and Repair are off and the close waits for the repair's end.
  tried = false;
  forms.duringDoEvents = [&] {
    if (tried || !w->logic().repairRunning()) return;
    tried = true;
    EXPECT_FALSE(button(*w, "CommandStart").click());
    EXPECT_FALSE(button(*w, "CommandRepair").click());
    forms.answerNext(MessageAnswer::Ok);
    EXPECT_TRUE(clickExit(*w));
  };
  forms.answerNext(MessageAnswer::Ok);  // the repair's count
  button(*w, "CommandRepair").click();
  EXPECT_EQ(messagesWith("请等待修复完成后再退出。"), 1u);
  EXPECT_FALSE(w->window().closed());
  EXPECT_TRUE(button(*w, "CommandReturn").click());
  EXPECT_TRUE(w->window().closed());
}

// Clicks that arrive while a stopped walk unwinds wait for it: a Start runs one new scan after
// the old one has returned, a close closes the window only then.
TEST_F(ScanWindowTest, StartAndCloseDuringTheUnwindingWaitForTheWalk) {
  seedMany(20);
  auto w = open();
  int pumps = 0;
  int scansSeen = 0;
  forms.duringDoEvents = [&] {
    ++pumps;
    if (pumps == 5) {
      EXPECT_TRUE(button(*w, "CommandStop").click());
    } else if (pumps == 6) {
      EXPECT_TRUE(w->logic().walkRunning());
      EXPECT_TRUE(button(*w, "CommandStart").click());  // deferred
      EXPECT_TRUE(w->logic().walkRunning());
      EXPECT_FALSE(w->logic().scanning());
    }
    if (w->logic().scanning() && list(*w, "ListError").count() == 0) ++scansSeen;
  };
  forms.answerNext(MessageAnswer::Ok);  // the stopped scan's summary
  forms.answerNext(MessageAnswer::Ok);  // the second scan's summary
  button(*w, "CommandStart").click();
  EXPECT_EQ(caption(*w, "lblCurrentKey"), "扫描结束。");
  EXPECT_EQ(list(*w, "ListError").count(), 20);
  EXPECT_FALSE(w->logic().walkRunning());

  pumps = 0;
  bool closedDuringWalk = false;
  forms.duringDoEvents = [&] {
    ++pumps;
    if (pumps == 3) {
      EXPECT_TRUE(button(*w, "CommandStop").click());
    } else if (pumps == 4) {
      EXPECT_TRUE(clickExit(*w));
    }
    if (pumps > 4 && w->window().closed()) closedDuringWalk = true;
  };
  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandStart").click();
  EXPECT_FALSE(closedDuringWalk);
  EXPECT_TRUE(w->window().closed());
  EXPECT_EQ(messagesWith("请停止扫描后再退出。"), 0u);
}

// While the walk runs the lists and the count follow the findings in batches, no more than
// five times a second of the window's clock; when the scan ends, all of them.
TEST_F(ScanWindowTest, ListsFollowTheFindingsInBatchesAndWhollyAtTheEnd) {
  seedMany(30);
  auto w = open();
  w->logic().setListInterval(0.2);
  int pumps = 0, behind = 0, updates = 0;
  int lastShown = 0;
  double lastUpdate = -1;
  forms.duringDoEvents = [&] {
    ++pumps;
    const int shown = list(*w, "ListError").count();
    if (static_cast<size_t>(shown) < w->logic().errorList().size()) ++behind;
    if (shown != lastShown) {
      ++updates;
      // Every list and the count moved together, and not sooner than 0.2 s after the last time.
      EXPECT_EQ(list(*w, "ListValue").count(), shown);
      EXPECT_EQ(caption(*w, "lblStatus"), std::to_string(shown));
      if (lastUpdate >= 0) {
        EXPECT_GE(world.system.seconds_ - lastUpdate, 0.2 - 1e-9);
      }
      lastUpdate = world.system.seconds_;
      lastShown = shown;
    }
    world.system.seconds_ += 0.05;
  };
  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandStart").click();
  EXPECT_GT(behind, 0);
  EXPECT_GE(updates, 2);
  EXPECT_LT(updates, pumps / 3);
  EXPECT_EQ(list(*w, "ListError").count(), 30);
  EXPECT_EQ(list(*w, "ListKey").count(), 30);
  EXPECT_EQ(caption(*w, "lblStatus"), "30");
  ASSERT_EQ(forms.messages().size(), 1u);
  EXPECT_NE(forms.messages()[0].text.find("共发现： 30 个错误。"), std::string::npos);
}

TEST_F(ScanWindowTest, TheStatusLineShowsKeysAtMostTenTimesASecond) {
  seedMany(30);
  auto w = open();
  std::vector<std::string> shown;
  int yields = 0;
  forms.duringDoEvents = [&] {
    ++yields;
    world.system.seconds_ += 0.03;
    const std::string now = caption(*w, "lblCurrentKey");
    if (shown.empty() || shown.back() != now) shown.push_back(now);
  };
  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandStart").click();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], "无");  // the status line keeps its text until the first update
  shown.erase(shown.begin());
  // One update per 0.1 s at most, each a key the walk entered.
  EXPECT_GE(shown.size(), 5u);
  EXPECT_LE(shown.size(), static_cast<size_t>(yields * 0.03 / 0.1) + 1);
  for (const auto& key : shown) EXPECT_EQ(key.rfind("HKEY_CURRENT_USER\\Software", 0), 0u) << key;
}

TEST_F(ScanWindowTest, TheChromeMovesTheWindowAndFollowsThePointer) {
  auto w = open();
  auto& strip = static_cast<HeadlessPicture&>(w->window().get<forms::Picture>("ImageCaption"));
  strip.pointerDown(forms::kPointerRight, {5, 5});
  strip.pointerUp(forms::kPointerRight, {5, 5});
  EXPECT_EQ(hw(*w).captionDrags(), 0);
  strip.pointerDown(forms::kPointerLeft, {5, 5});
  strip.pointerUp(forms::kPointerLeft, {5, 5});
  EXPECT_EQ(hw(*w).captionDrags(), 1);

  exitButton(*w, 0).pointerMove({3, 3});
  EXPECT_EQ(w->chrome().shownElement("ImageExit"), 1);
  exitButton(*w, 1).pointerDown(forms::kPointerLeft, {3, 3});
  EXPECT_EQ(w->chrome().shownElement("ImageExit"), 2);
  exitButton(*w, 1).pointerMove({40, 3}, forms::kPointerLeft);  // off the button: hover again
  exitButton(*w, 1).pointerUp(forms::kPointerLeft, {40, 3});
  EXPECT_FALSE(w->window().closed());  // released off the button after a move: no action
  hw(*w).pointerMove({400, 300});  // the bare surface
  EXPECT_EQ(w->chrome().shownElement("ImageExit"), 0);

  // A right-button press and release on the button closes: the release rule ignores the button.
  exitButton(*w, 0).pointerDown(forms::kPointerRight, {3, 3});
  exitButton(*w, 0).pointerUp(forms::kPointerRight, {3, 3});
  EXPECT_TRUE(w->window().closed());
}

// ---- The taskbar button ----

// The window the scan window is owned by, with the taskbar button the user sees.
const char* const kMainWindow = R"(
begin Form FormMain 0 0 600 400
  caption = "Tarnwick"
end
)";

using Shown = forms::TaskbarButtonRecord::Shown;
using forms::ProgressState;

// The Normal steps between the first call and the last are a share that only grows, each call a
// change the user can see.
void expectGrowingSteps(const std::vector<Shown>& shown) {
  for (size_t i = 2; i + 1 < shown.size(); ++i) {
    EXPECT_EQ(shown[i].state, ProgressState::Normal) << i;
    EXPECT_GT(shown[i].percent, shown[i - 1].percent) << i;
  }
}

// The scan's progress goes on the main window's button (the scan window has none of its own):
// indeterminate until the walk has counted the first root's top-level keys, then the estimate,
// taken off however the scan ends.
TEST_F(ScanWindowTest, TheScanShowsOnTheMainWindowsTaskbarButtonUntilItEnds) {
  for (const char* key : {"A", "B", "C"}) world.registry.setString(kHkeyClassesRoot, key, "v", "x");
  seedMany(12);  // HKEY_CURRENT_USER\Software: one top-level key with 12 below
  for (const char* key : {"W", "X", "Y", "Z"}) world.registry.setString(kHkeyLocalMachine, key, "v", "C:\\Gone\\m.exe");
  enum class End { Finished, Stopped, Failed };
  for (End end : {End::Finished, End::Stopped, End::Failed}) {
    SCOPED_TRACE(static_cast<int>(end));
    auto owner = forms.load(kMainWindow);
    owner->show();
    auto w = open(false, owner.get());
    int pumps = 0;
    forms.duringDoEvents = [&] {
      world.system.seconds_ += 1.0;  // slow enough that every step shows
      if (++pumps != 20) return;
      if (end == End::Stopped) EXPECT_TRUE(button(*w, "CommandStop").click());
      if (end == End::Failed) throw std::runtime_error("a handler failed");
    };
    forms.answerNext(MessageAnswer::Ok);  // the summary or the failure
    button(*w, "CommandStart").click();
    forms.duringDoEvents = nullptr;

    EXPECT_TRUE(hw(*w).taskbarButton().shown.empty());
    const std::vector<Shown>& shown = owner->taskbarButton().shown;
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.front(), (Shown{ProgressState::Indeterminate, 0}));
    EXPECT_EQ(shown[1], (Shown{ProgressState::Normal, 0}));  // HKEY_CLASSES_ROOT counted
    EXPECT_EQ(shown.back(), (Shown{ProgressState::None, 0}));
    expectGrowingSteps(shown);
    const int last = shown[shown.size() - 2].percent;
    if (end == End::Finished) {
      EXPECT_GE(last, 85);  // HKEY_CURRENT_CONFIG done: six roots of seven
    } else {
      EXPECT_LT(last, 43);  // within the first three roots
    }
    w.reset();
  }
}

// However many keys the walk reports, the button hears a step only when its percentage changes
// and not more often than four times a second.
TEST_F(ScanWindowTest, TaskbarCallsFollowWhatTheButtonShowsNotTheKeys) {
  for (int i = 0; i < 3000; ++i) world.registry.setString(kHkeyCurrentUser, "K" + std::to_string(i), "v", "x");
  for (int i = 0; i < 1000; ++i) world.registry.setString(kHkeyLocalMachine, "K" + std::to_string(i), "v", "x");
  struct Case {
    double secondsPerPump;
    size_t fewestSteps;  // the estimate moves by 28 percents across the two roots
  };
  for (const Case c : {Case{0.0001, 2}, Case{0.01, 20}}) {
    SCOPED_TRACE(c.secondsPerPump);
    auto owner = forms.load(kMainWindow);
    owner->show();
    auto w = open(false, owner.get());
    forms.duringDoEvents = [&] { world.system.seconds_ += c.secondsPerPump; };
    const double began = world.system.seconds_;
    button(*w, "CommandStart").click();
    forms.duringDoEvents = nullptr;
    const double seconds = world.system.seconds_ - began;

    const std::vector<Shown>& shown = owner->taskbarButton().shown;
    ASSERT_GE(shown.size(), 3u);
    expectGrowingSteps(shown);
    const size_t steps = shown.size() - 2;  // Indeterminate and None aside
    EXPECT_GE(steps, c.fewestSteps);
    EXPECT_LE(steps, 1 + static_cast<size_t>(seconds / 0.25)) << seconds;
    w.reset();
  }
}

// The repair counts the rows it works on, those left out aside; a step that comes sooner than a
// quarter of a second after the last waits for the next row.
TEST_F(ScanWindowTest, TheRepairShowsRowsDoneOfRowsToRepair) {
  seedMany(10);
  WriteIniString(world.profile, kIni, kSectionSettings, kKeyBackupBeforeFix, "0");
  auto owner = forms.load(kMainWindow);
  owner->show();
  auto w = open(false, owner.get());
  forms.answerNext(MessageAnswer::Ok);
  button(*w, "CommandStart").click();
  ASSERT_TRUE(list(*w, "ListError").clickRow(3));
  ASSERT_TRUE(list(*w, "ListError").pressKey(forms::kKeySpace));  // nine rows to repair
  const size_t before = owner->taskbarButton().shown.size();
  forms.duringDoEvents = [&] { world.system.seconds_ += 1.0; };
  forms.answerNext(MessageAnswer::Ok);
  EXPECT_TRUE(button(*w, "CommandRepair").click());
  forms.duringDoEvents = nullptr;
  const std::vector<Shown> repair(owner->taskbarButton().shown.begin() + static_cast<std::ptrdiff_t>(before),
                                  owner->taskbarButton().shown.end());
  const std::vector<Shown> expected = {{ProgressState::Normal, 0},  {ProgressState::Normal, 22},
                                       {ProgressState::Normal, 33}, {ProgressState::Normal, 44},
                                       {ProgressState::Normal, 55}, {ProgressState::Normal, 66},
                                       {ProgressState::Normal, 77}, {ProgressState::Normal, 88},
                                       {ProgressState::Normal, 100}, {ProgressState::None, 0}};
  EXPECT_EQ(repair, expected);
  EXPECT_EQ(caption(*w, "RepairCount"), "9");
}

// A scan that ends while the user works in another program flashes the main window's button
// until the program is brought forward; one that ends in front of the user does not.
TEST_F(ScanWindowTest, AScanEndingBehindOtherProgramsFlashesTheButton) {
  seedTwo();
  for (bool foreground : {true, false}) {
    SCOPED_TRACE(foreground);
    auto owner = forms.load(kMainWindow);
    owner->show();
    auto w = open(false, owner.get());
    forms.programInForeground = true;
    forms.duringDoEvents = [&] { forms.programInForeground = foreground; };  // the user switches away
    forms.answerNext(MessageAnswer::Ok);
    button(*w, "CommandStart").click();
    forms.duringDoEvents = nullptr;
    EXPECT_EQ(owner->taskbarButton().flashing, !foreground);
    EXPECT_EQ(owner->taskbarButton().flashes, foreground ? 0 : 1);
    EXPECT_EQ(hw(*w).taskbarButton().flashes, 0);
    forms.bringProgramForward();
    EXPECT_FALSE(owner->taskbarButton().flashing);
    w.reset();
  }
}

}  // namespace
}  // namespace tarnwick
