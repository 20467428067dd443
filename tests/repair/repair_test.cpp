/*
 * Exercises Repair::run on a PortableWorld whose scan has already filled an ErrorList, and uses
 * RecordingObserver to check the order of backup, deletions, row marks, the fixed count,
 * history.log lines and the closing message. Most tests share the RepairTest fixture's four rows.
 * They choose the backup either through ro.ini's BackupBeforeFix or an explicit BackupChoice, then
 * compare the world's registry and files with what the report and the observer recorded. The
 * remaining tests build their own world or hand-made Finding rows to check history.log line ends
 * and how row texts become registry targets.
 */
#include "repair/repair.h"

#include <gtest/gtest.h>

#include "repair/messages.h"
#include "repair/settings_store.h"
#include "repair_fixture.h"

namespace tarnwick {
namespace {

using testing::PortableWorld;
using testing::RecordingObserver;
using testing::scanWorld;
using testing::setBackupSetting;

// Each deleted value's data text is appended here as one CRLF-terminated line; tests read the file
// back to see exactly what was logged.
constexpr const char* kHistory = "C:\\Tarnwick\\history.log";
// Holds both Settings/BackupBeforeFix, written by setBackupSetting, and Records/FixedCount, read
// by fixedCount().
constexpr const char* kIni = "C:\\Tarnwick\\ro.ini";

// Every test gets a fresh world and scan. The observer starts with no queued answers, so any
// Yes/No message it is shown returns No.
class RepairTest : public ::testing::Test {
 protected:
  // Four rows: a named value, a default value, and a value whose name holds backslashes
  // (listed twice, by name and by data); a valid reference is not listed.
  void SetUp() override {
    // The file must exist before scanWorld runs; otherwise "ok" would be listed too.
    world.touch("C:\\Apps\\here.exe");
    world.registry.setString(kHkeyCurrentUser, "Software\\A", "gone", "C:\\Gone\\a.exe");
    world.registry.setString(kHkeyCurrentUser, "Software\\A", "ok", "C:\\Apps\\here.exe");
    world.registry.setString(kHkeyLocalMachine, "Software\\B", "", "C:\\Gone\\b.dll");
    // Its joined key text "Software\\C\\C:\\Name\\x.exe" does not split back correctly at the last
    // backslash, so deleting it depends on the row's ValueIdentity.
    world.registry.setString(kHkeyCurrentUser, "Software\\C", "C:\\Name\\x.exe", "C:\\Gone\\c.sys");
    list = scanWorld(world);
  }

  // Compared as text, so tests see exactly what was stored rather than a parsed number.
  std::string fixedCount() { return ReadIniString(world.profile, kIni, "Records", "FixedCount"); }

  PortableWorld world;
  RecordingObserver observer;
  ErrorList list;
};

// Backup on: the backup is written and announced, every row is deleted, marked, counted and
// logged, then one summary follows; two reruns over the same list come after.
TEST_F(RepairTest, BacksUpThenDeletesMarksCountsAndLogsEveryRow) {
  setBackupSetting(world, "1");
  ASSERT_EQ(list.size(), 4u);
  Repair repair(world.ports(), observer);
  // When the backup message shows, the file holds every row and nothing is deleted yet.
  std::string backupAtMessage;
  // Runs while the backup message is shown, before any deletion. The message text is kBackupFile
  // followed directly by the path, which is how the path is cut out.
  observer.onMessage = [&](const Message& m) {
    if (m.text.rfind(text::kBackupFile, 0) == 0) {
      backupAtMessage = world.readFile(m.text.substr(std::string(text::kBackupFile).size()));
      EXPECT_TRUE(world.registry.hasValue(kHkeyCurrentUser, "Software\\A", "gone"));
    }
  };

  const RepairReport report = repair.run(list);

  EXPECT_EQ(report.outcome, RepairOutcome::Finished);
  // Said while the backup is made, and replaced once the loop is done: a finished repair must
  // not read as one still backing up.
  EXPECT_EQ(observer.status, (std::vector<std::string>{"正在创建备份...", "修复结束。"}));
  ASSERT_EQ(observer.messages.size(), 2u);
  EXPECT_EQ(observer.messages[0].text,
            "Backup file:C:\\Tarnwick\\RegBackups\\Backup (2026-12-13 9;05;07).reg");
  EXPECT_EQ(observer.messages[0].icon, MessageIcon::Information);
  // In .reg text, backslashes in names and data are doubled, hence four backslashes in each C++
  // literal.
  EXPECT_NE(backupAtMessage.find("\"gone\"=\"C:\\\\Gone\\\\a.exe\""), std::string::npos);
  // The backslash-named value is written under its real key, Software\\C, not under a key made by
  // splitting the joined text.
  EXPECT_NE(backupAtMessage.find("[HKEY_CURRENT_USER\\Software\\C]\r\n\"C:\\\\Name\\\\x.exe\"="),
            std::string::npos);
  EXPECT_EQ(observer.messages[1].text, "4 个错误已修复。");
  // Only the backup notice is informational; the summary uses a warning icon even when every row
  // was repaired.
  EXPECT_EQ(observer.messages[1].icon, MessageIcon::Warning);
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list.errorColumnText(i), "已修复");
  EXPECT_EQ(observer.marks.size(), 4u);
  // One count update for the whole run, not one per row.
  EXPECT_EQ(observer.counts, std::vector<size_t>{4});
  EXPECT_EQ(fixedCount(), "4");
  // The loop yields at least once per row.
  EXPECT_GE(observer.yields, 4u);
  EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "Software\\C", "C:\\Name\\x.exe"));
  EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "Software\\A", "gone"));
  EXPECT_FALSE(world.registry.hasValue(kHkeyLocalMachine, "Software\\B", ""));
  EXPECT_TRUE(world.registry.hasValue(kHkeyCurrentUser, "Software\\A", "ok"));
  std::string expectedLog;
  // The expected log follows list order, one line per row.
  for (size_t i = 0; i < list.size(); ++i) expectedLog += list.row(i).value + "\r\n";
  EXPECT_EQ(world.readFile(kHistory), expectedLog);

  // A second run over the same rows: a new backup, values already gone count as repaired, the
  // same lines are logged again, and the count is stored again rather than added.
  observer.messages.clear();
  // Without clearing it, the second run's backup message would check again that "gone" still
  // exists, and it is already deleted.
  observer.onMessage = nullptr;
  EXPECT_EQ(repair.run(list).repaired, 4u);
  EXPECT_EQ(observer.messages.back().text, "4 个错误已修复。");
  EXPECT_EQ(world.readFile(kHistory), expectedLog + expectedLog);
  EXPECT_EQ(fixedCount(), "4");
  // A key removed since the scan is not brought back by the deletion.
  world.registry.deleteKeyTree(kHkeyLocalMachine, u"Software\\B");
  EXPECT_EQ(repair.run(list).repaired, 4u);
  RegKey key;
  EXPECT_EQ(world.registry.openKey(kHkeyLocalMachine, u"Software\\B", RegAccess::Read, key),
            RegStatus::NotFound);
}

TEST_F(RepairTest, RowsLeftOutAreNeitherBackedUpDeletedLoggedNorCounted) {
  setBackupSetting(world, "1");
  ASSERT_EQ(list.size(), 4u);
  // Rows 0 (HKCU\Software\A "gone") and 3; the rows are in walk order.
  size_t gone = list.size(), other = list.size();
  // Both indices start at size(), so the ASSERT_LT checks catch a row that was not found.
  for (size_t i = 0; i < list.size(); ++i) {
    if (list.row(i).id.valueName == u"gone") gone = i;
    if (list.row(i).id.keyPath == u"Software\\B") other = i;
  }
  ASSERT_LT(gone, list.size());
  ASSERT_LT(other, list.size());
  list.setLeftOut(gone, true);
  list.setLeftOut(other, true);
  EXPECT_EQ(list.errorColumnText(gone), "不修复");
  Repair repair(world.ports(), observer);

  const RepairReport report = repair.run(list);

  EXPECT_EQ(report.repaired, 2u);
  EXPECT_EQ(report.leftOut, 2u);
  EXPECT_TRUE(world.registry.hasValue(kHkeyCurrentUser, "Software\\A", "gone"));
  EXPECT_TRUE(world.registry.hasValue(kHkeyLocalMachine, "Software\\B", ""));
  EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "Software\\C", "C:\\Name\\x.exe"));
  ASSERT_EQ(observer.messages.size(), 2u);
  const std::string backup =
      world.readFile(observer.messages[0].text.substr(std::string(text::kBackupFile).size()));
  // find is case-sensitive, so the "Gone" folder in the remaining rows' data does not match
  // "gone".
  EXPECT_EQ(backup.find("gone"), std::string::npos);
  EXPECT_EQ(backup.find("Software\\B"), std::string::npos);
  EXPECT_NE(backup.find("Software\\C"), std::string::npos);
  EXPECT_EQ(observer.messages[1].text, "2 个错误已修复。\r\n2 个错误按您的选择未修复。");
  EXPECT_EQ(fixedCount(), "2");
  // a.exe occurs only in the left-out row's data, so its absence shows that row was not logged.
  EXPECT_EQ(world.readFile(kHistory).find("a.exe"), std::string::npos);
  EXPECT_EQ(list.errorColumnText(gone), "不修复");  // still shown as left out
}

// With BackupBeforeFix=0 there is no backup status line, and the RegBackups folder is never
// created.
TEST_F(RepairTest, WithTheBackupOffWritesNoBackup) {
  setBackupSetting(world, "0");
  Repair repair(world.ports(), observer);
  EXPECT_EQ(repair.run(list).repaired, 4u);
  EXPECT_EQ(observer.status, std::vector<std::string>{"修复结束。"});
  ASSERT_EQ(observer.messages.size(), 1u);
  EXPECT_EQ(observer.messages[0].text, "4 个错误已修复。");
  EXPECT_EQ(world.files.pathState("C:\\Tarnwick\\RegBackups"), PathState::Missing);
}

// Only texts that read as zero turn the backup off; any other text, the empty one included, keeps
// it on.
TEST_F(RepairTest, ASettingThatIsNotZeroBacksUp) {
  for (const char* stored : {"", "abc", "2", "-1", " 1 ", "1.5"}) {
    SCOPED_TRACE(stored);
    EXPECT_TRUE(BackupBeforeFixIsOn(stored));
  }
  for (const char* stored : {"0", "00", "-0"}) {
    SCOPED_TRACE(stored);
    EXPECT_FALSE(BackupBeforeFixIsOn(stored));
  }
  // No ro.ini at all: the repair backs up.
  Repair repair(world.ports(), observer);
  const RepairReport report = repair.run(list);
  EXPECT_TRUE(report.backedUp);
  EXPECT_EQ(world.files.isDirectory("C:\\Tarnwick\\RegBackups"), true);
}

TEST_F(RepairTest, AFailedBackupDeletesNothing) {
  // A file at the folder's path makes the folder impossible to create. BackupChoice::Always then
  // forces the backup attempt without consulting ro.ini.
  world.touch("C:\\Tarnwick\\RegBackups", "not a folder");
  // Seeded so the test can show that a failed backup leaves the stored count as it was.
  world.profile.writeString(kIni, "Records", "FixedCount", "4");
  Repair repair(world.ports(), observer);

  const RepairReport report = repair.run(list, BackupChoice::Always);

  EXPECT_EQ(report.outcome, RepairOutcome::BackupFailed);
  ASSERT_EQ(observer.messages.size(), 1u);
  EXPECT_EQ(observer.messages[0].text,
            "备份失败，未修改注册表。\r\n无法创建备份文件夹：C:\\Tarnwick\\RegBackups");
  EXPECT_TRUE(observer.messages[0].failure);
  // The status line ends on the failure text, so it never stays on the backing-up text.
  EXPECT_EQ(observer.status, (std::vector<std::string>{"正在创建备份...", "备份失败，未修改注册表。"}));
  EXPECT_TRUE(world.registry.hasValue(kHkeyCurrentUser, "Software\\A", "gone"));
  EXPECT_TRUE(observer.marks.empty());
  EXPECT_EQ(world.files.pathState(kHistory), PathState::Missing);
  EXPECT_EQ(fixedCount(), "4");
}

TEST_F(RepairTest, ADeletionThatFailsIsReportedNotLoggedNotCounted) {
  // Write is denied only on Software\\A, so only the "gone" row fails and the other three are
  // still deleted.
  world.registry.denyAccess(kHkeyCurrentUser, "Software\\A", RegAccess::Write);
  Repair repair(world.ports(), observer);

  const RepairReport report = repair.run(list, BackupChoice::Never);

  EXPECT_EQ(report.repaired, 3u);
  EXPECT_EQ(report.failed, 1u);
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].status, RegStatus::AccessDenied);
  // The failure names its row by index into the list; that row's key text joins the key path and
  // the value name.
  EXPECT_EQ(list.row(report.failures[0].row).key, "Software\\A\\gone");
  EXPECT_EQ(list.errorColumnText(report.failures[0].row), "修复失败");
  EXPECT_TRUE(world.registry.hasValue(kHkeyCurrentUser, "Software\\A", "gone"));
  EXPECT_EQ(world.readFile(kHistory).find("C:\\Gone\\a.exe"), std::string::npos);
  EXPECT_EQ(observer.messages.back().text, "3 个错误已修复。\r\n1 个错误修复失败，未能删除。");
  EXPECT_TRUE(observer.messages.back().failure);
  // The failed row is not counted: 4 rows minus 1 failure gives 3, both in the counter and in
  // FixedCount.
  EXPECT_EQ(observer.counts, std::vector<size_t>{3});
  EXPECT_EQ(fixedCount(), "3");
}

TEST_F(RepairTest, LeavesValuesThatChangedSinceTheScan) {
  // Same name, new data: the value no longer holds the text the scan saw.
  world.registry.setString(kHkeyCurrentUser, "Software\\A", "gone", "C:\\Gone\\other.exe");
  world.touch("C:\\Gone\\b.dll");  // the default value of B names a file that is back
  Repair repair(world.ports(), observer);

  const RepairReport report = repair.run(list, BackupChoice::Never);

  // "gone" and B are skipped. The two rows for Software\\C's single value both count as repaired.
  EXPECT_EQ(report.skipped, 2u);
  EXPECT_EQ(report.repaired, 2u);
  EXPECT_TRUE(world.registry.hasValue(kHkeyCurrentUser, "Software\\A", "gone"));
  EXPECT_TRUE(world.registry.hasValue(kHkeyLocalMachine, "Software\\B", ""));
  size_t skippedRows = 0;
  for (size_t i = 0; i < list.size(); ++i) skippedRows += list.errorColumnText(i) == "已跳过";
  EXPECT_EQ(skippedRows, 2u);
  EXPECT_EQ(observer.messages.back().text,
            "2 个错误已修复。\r\n2 个错误已跳过（扫描后数据已变化或文件已存在）。");
  // Skipped rows are not logged.
  EXPECT_EQ(world.readFile(kHistory).find("C:\\Gone\\b.dll"), std::string::npos);
}

TEST_F(RepairTest, RefusesToStartAgainOrCloseWhileItsLoopYields) {
  Repair repair(world.ports(), observer);
  std::vector<RepairOutcome> nested;
  std::vector<bool> mayClose;
  // The nested run starts inside the outer run's yield while running() is true; the nested.empty()
  // guard limits it to one attempt.
  observer.onYield = [&] {
    if (nested.empty()) {
      nested.push_back(repair.run(list, BackupChoice::Never).outcome);
      // The first argument says whether a scan is running; here only the repair is.
      mayClose.push_back(MayCloseScanWindow(false, repair.running(), observer));
    }
  };
  EXPECT_EQ(repair.run(list, BackupChoice::Never).repaired, 4u);
  EXPECT_EQ(nested, std::vector<RepairOutcome>{RepairOutcome::AlreadyRunning});
  EXPECT_EQ(mayClose, std::vector<bool>{false});
  EXPECT_EQ(observer.messages.front().text, "请等待修复完成后再退出。");
  // running() is cleared once the outer run returns.
  EXPECT_FALSE(repair.running());

  observer.messages.clear();
  EXPECT_FALSE(MayCloseScanWindow(true, false, observer));
  EXPECT_EQ(observer.messages.at(0).text, "请停止扫描后再退出。");
  // With neither a scan nor a repair running, closing is allowed and no message is added, so the
  // count stays 1.
  EXPECT_TRUE(MayCloseScanWindow(false, false, observer));
  EXPECT_EQ(observer.messages.size(), 1u);
}

TEST_F(RepairTest, AnUnwritableHistoryIsReportedOnceAndTheDeletionsStand) {
  // The log exists but is read-only, so each line write fails. Deletions and the count still go
  // ahead, and the failure appears only as an extra line in the single summary message.
  world.touch(kHistory);
  world.files.setReadOnly(kHistory);
  Repair repair(world.ports(), observer);

  const RepairReport report = repair.run(list, BackupChoice::Never);

  EXPECT_TRUE(report.historyFailed);
  EXPECT_EQ(report.repaired, 4u);
  EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "Software\\A", "gone"));
  ASSERT_EQ(observer.messages.size(), 1u);
  EXPECT_EQ(observer.messages[0].text,
            "4 个错误已修复。\r\n无法写入修复记录 history.log，下次扫描可能再次列出已修复的项目。");
  EXPECT_EQ(fixedCount(), "4");
}

TEST(RepairHistory, ALogWithoutALineEndAtItsEndGetsEachTextOnALineOfItsOwn) {
  // Found by fuzzing: a history.log whose last line had no line end got the first repaired text
  // glued to that line, so the value, back again, was listed again. The fuzzer's ro.ini, history
  // and value; then a log that ends with a lone CR, which already ends its line.
  struct Case {
    const char* history;
    const char* expected;
  } cases[] = {
      {"C:\\Old\\last.exe", "C:\\Old\\last.exe\r\nC:\\Fuzz Gone\\repaired.exe\r\n"},
      {"C:\\Old\\last.exe\r", "C:\\Old\\last.exe\rC:\\Fuzz Gone\\repaired.exe\r\n"},
  };
  // With no line end, a CRLF is put before the new text. A lone CR already ends the last line, so
  // nothing is put before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.history);
    PortableWorld world;
    // BackupBeforeFix=0 keeps the case to the log alone, with no backup file.
    world.touch(kIni, "[Settings]\r\nBackupBeforeFix=0");
    world.touch(kHistory, c.history);
    world.registry.setString(kHkeyCurrentUser, "Software\\Fuzz", "new", "C:\\Fuzz Gone\\repaired.exe");
    ErrorList list = scanWorld(world);
    ASSERT_EQ(list.size(), 1u);
    RecordingObserver observer;
    Repair repair(world.ports(), observer);
    const RepairReport report = repair.run(list);
    EXPECT_FALSE(report.backedUp);
    EXPECT_EQ(report.repaired, 1u);
    EXPECT_EQ(world.readFile(kHistory), c.expected);
    // Restoring the value and scanning again must list nothing, which shows the logged text is
    // read back as a whole line of its own.
    world.registry.setString(kHkeyCurrentUser, "Software\\Fuzz", "new", "C:\\Fuzz Gone\\repaired.exe");
    EXPECT_EQ(scanWorld(world).size(), 0u);
  }
}

TEST(RepairRows, AValueNamedWithBackslashesIsDeletedAsItself) {
  PortableWorld world;
  world.registry.setString(kHkeyCurrentUser, "S", "C:\\Name\\x.exe", "C:\\Gone\\c.sys");
  // Where the joined key text points when it is split at its last backslash.
  world.registry.setString(kHkeyCurrentUser, "S\\C:\\Name", "x.exe", "C:\\Gone\\c.sys");
  // The row's identity (key S, name C:\\Name\\x.exe) decides which value is deleted, not its key
  // text; splitting that text would instead hit the decoy under S\\C:\\Name.
  Finding f{"VALUE VALUE", "HKEY_CURRENT_USER", "S\\C:\\Name\\x.exe", "C:\\Gone\\c.sys",
            {kHkeyCurrentUser, u"S", u"C:\\Name\\x.exe"}, kRegSz, 2};
  ErrorList list({f});
  RecordingObserver observer;
  Repair repair(world.ports(), observer);
  EXPECT_EQ(repair.run(list, BackupChoice::Never).repaired, 1u);
  EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "S", "C:\\Name\\x.exe"));
  EXPECT_TRUE(world.registry.hasValue(kHkeyCurrentUser, "S\\C:\\Name", "x.exe"));
}

// Rows with no identity fall back to their root and key texts. The key is split at its last
// backslash into key path and value name, and an empty name after a trailing backslash means the
// default value.
TEST(RepairRows, RowsKnownOnlyByTheirTextsAreSplitAtTheLastBackslash) {
  PortableWorld world;
  world.registry.setString(kHkeyCurrentUser, "K\\Sub", "v", "C:\\Gone\\a.exe");
  world.registry.setString(kHkeyCurrentUser, "K\\Sub", "", "C:\\Gone\\a.exe");
  // Rows as the list shows them, without the parts a scan would have kept.
  auto textsOnly = [](std::string root, std::string key) {
    Finding f;
    f.errorType = "VALUE VALUE";
    f.root = std::move(root);
    f.key = std::move(key);
    f.value = "C:\\Gone\\a.exe";
    return f;
  };
  const Finding named = textsOnly("HKEY_CURRENT_USER", "K\\Sub\\v");
  const Finding byDefault = textsOnly("HKEY_CURRENT_USER", "K\\Sub\\");
  // With no backslash there is no value name to split off, so this row fails.
  const Finding noBackslash = textsOnly("HKEY_CURRENT_USER", "K");
  // A root text that names no known hive also fails.
  const Finding badRoot = textsOnly("HKEY_ALL", "K\\Sub\\v");
  ErrorList list({named, byDefault, noBackslash, badRoot});
  RecordingObserver observer;
  Repair repair(world.ports(), observer);

  const RepairReport report = repair.run(list, BackupChoice::Never);

  EXPECT_EQ(report.repaired, 2u);
  EXPECT_EQ(report.failed, 2u);
  EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "K\\Sub", "v"));
  EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "K\\Sub", ""));
  // Indices 2 and 3 are the last two rows, in the order given to the constructor.
  EXPECT_EQ(list.errorColumnText(2), "修复失败");
  EXPECT_EQ(list.errorColumnText(3), "修复失败");
}

}  // namespace
}  // namespace tarnwick
