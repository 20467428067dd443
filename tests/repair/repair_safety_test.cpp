// What a repair must never do, whatever it meets: remove a value it cannot put back, claim a
// value it did not remove, or let one value's text stand for another's.
#include <gtest/gtest.h>

#include "platform/text.h"
#include "repair/messages.h"
#include "repair/repair.h"
#include "repair/settings_store.h"
#include "repair_fixture.h"

namespace tarnwick {
namespace {

using namespace std::string_literals;
using testing::PortableWorld;
using testing::RecordingObserver;
using testing::scanWorld;
using testing::setBackupSetting;

constexpr const char* kHistory = "C:\\Tarnwick\\history.log";

std::vector<uint8_t> sz(std::u16string_view text) {
  std::vector<uint8_t> bytes = textToUtf16leBytes(text, true);
  return bytes;
}

size_t rowOf(const ErrorList& list, const ValueIdentity& id) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list.row(i).id == id) return i;
  }
  ADD_FAILURE() << "no row for " << utf16ToUtf8(id.valueName);
  return 0;
}

// "run" and "run<NUL>x" side by side: each row deletes its own value, never the other's, and
// a row whose name no backup file can hold stays where it is when the backup is on.
TEST(RepairSafety, NamesThatDifferOnlyByANulAreTwoValues) {
  const ValueIdentity plain{kHkeyCurrentUser, u"Software\\Run", u"run"};
  const ValueIdentity withNul{kHkeyCurrentUser, u"Software\\Run", u"run\0x"s};
  for (const char* setting : {"0", "1"}) {
    SCOPED_TRACE(setting);
    PortableWorld world;
    world.registry.setRaw(plain, kRegSz, sz(u"C:\\Gone\\a.exe"));
    world.registry.setRaw(withNul, kRegSz, sz(u"C:\\Gone\\b.exe"));
    setBackupSetting(world, setting);
    ErrorList list = scanWorld(world);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.row(rowOf(list, withNul)).key, "Software\\Run\\run<U+0000>x");
    RecordingObserver observer;
    Repair repair(world.ports(), observer);

    const RepairReport report = repair.run(list);

    EXPECT_FALSE(world.registry.hasValue(plain));
    if (std::string(setting) == "0") {
      EXPECT_EQ(report.repaired, 2u);
      EXPECT_FALSE(world.registry.hasValue(withNul));
    } else {
      EXPECT_EQ(report.repaired, 1u);
      EXPECT_TRUE(world.registry.hasValue(withNul));
      EXPECT_EQ(report.notBackedUp, std::vector<size_t>{rowOf(list, withNul)});
      EXPECT_EQ(list.errorColumnText(rowOf(list, withNul)), "未备份，未修复");
      EXPECT_EQ(observer.messages.back().text,
                "1 个错误已修复。\r\n1" + std::string(text::kErrorsNotBackedUp) +
                    "\r\nHKEY_CURRENT_USER\\Software\\Run\\run<U+0000>x");
      EXPECT_TRUE(observer.messages.back().failure);
    }
    // Only what was deleted is logged.
    EXPECT_EQ(world.readFile(kHistory), std::string(setting) == "0"
                                            ? "C:\\Gone\\a.exe\r\nC:\\Gone\\b.exe\r\n"
                                            : "C:\\Gone\\a.exe\r\n");
  }
}

// With the backup on, a value is deleted only while it holds the very type and bytes the
// verified file holds; a value unreadable at backup time stays and is named.
TEST(RepairSafety, TheBackupIsTheContract) {
  PortableWorld world;
  // Same data text, different bytes after the NUL: the list cannot tell them apart, the file can.
  world.registry.setRaw({kHkeyCurrentUser, u"K", u"tail"}, kRegSz, sz(u"C:\\Gone\\t.exe\0one"s));
  world.registry.setRaw({kHkeyCurrentUser, u"K", u"multi"}, kRegMultiSz, sz(u"C:\\Gone\\m.exe\0a\0"s));
  world.registry.setRaw({kHkeyCurrentUser, u"K", u"same"}, kRegSz, sz(u"C:\\Gone\\s.exe"));
  world.registry.setRaw({kHkeyCurrentUser, u"Locked", u"v"}, kRegSz, sz(u"C:\\Gone\\l.exe"));
  setBackupSetting(world, "1");
  ErrorList list = scanWorld(world);
  ASSERT_EQ(list.size(), 4u);
  world.registry.denyAccess(kHkeyCurrentUser, "Locked", RegAccess::Read);
  RecordingObserver observer;
  // Between the backup and the deletions, two values change where their data texts do not show it.
  observer.onMessage = [&](const Message& m) {
    if (m.text.rfind(text::kBackupFile, 0) != 0) return;
    world.registry.setRaw({kHkeyCurrentUser, u"K", u"tail"}, kRegSz, sz(u"C:\\Gone\\t.exe\0two"s));
    world.registry.setRaw({kHkeyCurrentUser, u"K", u"multi"}, kRegMultiSz, sz(u"C:\\Gone\\m.exe\0b\0"s));
  };
  Repair repair(world.ports(), observer);

  const RepairReport report = repair.run(list);

  ASSERT_EQ(report.backup.status, BackupStatus::Written);
  EXPECT_EQ(report.repaired, 1u);
  EXPECT_EQ(report.skipped, 2u);
  EXPECT_EQ(report.notBackedUp.size(), 1u);
  EXPECT_FALSE(world.registry.hasValue({kHkeyCurrentUser, u"K", u"same"}));
  EXPECT_TRUE(world.registry.hasValue({kHkeyCurrentUser, u"K", u"tail"}));
  EXPECT_TRUE(world.registry.hasValue({kHkeyCurrentUser, u"K", u"multi"}));
  EXPECT_EQ(list.errorColumnText(rowOf(list, {kHkeyCurrentUser, u"Locked", u"v"})), "未备份，未修复");
}

// A data text that would not come back from history.log as itself is not logged: its fragments
// would otherwise hide other values from every later scan.
TEST(RepairSafety, HistoryLogsOnlyTextsThatComeBackAsThemselves) {
  PortableWorld world;
  struct Case {
    const char* label;
    std::u16string data;
    bool logged;
  };
  const std::vector<Case> cases = {
      {"plain", u"C:\\Gone\\p.exe", true},
      {"line feed", u"C:\\Gone\\l.exe\nC:\\Other\\x.exe", false},
      {"carriage return", u"C:\\Gone\\r.exe\rC:\\Other\\y.exe", false},
      {"outside the code page", u"C:\\Gone\\\u4E2D.exe", false},
      {"Latin-1 the code page holds", u"C:\\Gone\\caf\u00E9.exe", true},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    world.registry.setRaw({kHkeyCurrentUser, u"H", utf8ToUtf16("v" + std::to_string(i))}, kRegSz,
                          sz(cases[i].data));
  }
  setBackupSetting(world, "0");
  ErrorList list = scanWorld(world);
  ASSERT_EQ(list.size(), cases.size());
  RecordingObserver observer;
  Repair repair(world.ports(), observer);
  const RepairReport report = repair.run(list);

  EXPECT_EQ(report.repaired, cases.size());
  EXPECT_EQ(report.notLogged, 3u);
  std::string expected;
  for (size_t i = 0; i < list.size(); ++i) {
    const Case& c = cases[list.row(i).id.valueName[1] - u'0'];
    SCOPED_TRACE(c.label);
    if (c.logged) expected += world.codePage.fromNarrow([&] {
      std::string narrow;
      world.codePage.toNarrow(utf16ToUtf8(c.data), narrow);
      return narrow;
    }()) + "\r\n";
  }
  std::string log = world.codePage.fromNarrow(world.readFile(kHistory));
  EXPECT_EQ(log, expected);
  EXPECT_NE(observer.messages.back().text.find("3" + std::string(text::kRowsNotLogged)),
            std::string::npos);
}

// A repair ended by force part-way (the window destroyed, the process killed) leaves every value
// it deleted in the verified backup and only values it deleted in history.log.
TEST(RepairSafety, ARepairEndedPartWayLeavesNothingUnaccounted) {
  PortableWorld world;
  for (int i = 0; i < 6; ++i) {
    world.registry.setRaw({kHkeyCurrentUser, u"F", utf8ToUtf16("v" + std::to_string(i))}, kRegSz,
                          sz(utf8ToUtf16("C:\\Gone\\" + std::to_string(i) + ".exe")));
  }
  setBackupSetting(world, "1");
  ErrorList list = scanWorld(world);
  RecordingObserver observer;
  struct Killed {};
  observer.onYield = [&] {
    if (observer.yields == 3) throw Killed{};
  };
  std::string backupPath;
  observer.onMessage = [&](const Message& m) {
    if (m.text.rfind(text::kBackupFile, 0) == 0) backupPath = m.text.substr(std::string(text::kBackupFile).size());
  };
  Repair repair(world.ports(), observer);
  EXPECT_THROW(repair.run(list), Killed);

  const std::string backup = world.readFile(backupPath);
  std::vector<std::string> logged = splitLines(world.readFile(kHistory));
  size_t deleted = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const Finding& row = list.row(i);
    const bool gone = !world.registry.hasValue(row.id);
    const bool inLog = std::find(logged.begin(), logged.end(), row.value) != logged.end();
    SCOPED_TRACE(row.key);
    if (gone) {
      ++deleted;
      EXPECT_NE(backup.find("\"" + utf16ToUtf8(row.id.valueName) + "\"="), std::string::npos);
    }
    if (inLog) {
      EXPECT_TRUE(gone);
    }
  }
  EXPECT_EQ(deleted, 3u);
  EXPECT_EQ(logged.size(), 2u);  // the third deletion's line was not yet written
}

TEST(RepairSafety, AFixedCountThatCannotBeStoredIsReported) {
  PortableWorld world;
  world.registry.setRaw({kHkeyCurrentUser, u"R", u"v"}, kRegSz, sz(u"C:\\Gone\\r.exe"));
  setBackupSetting(world, "0");
  ErrorList list = scanWorld(world);
  world.files.setReadOnly("C:\\Tarnwick\\ro.ini");
  RecordingObserver observer;
  Repair repair(world.ports(), observer);
  const RepairReport report = repair.run(list);
  EXPECT_EQ(report.repaired, 1u);
  EXPECT_TRUE(report.recordsFailed);
  ASSERT_EQ(observer.messages.size(), 2u);
  EXPECT_EQ(observer.messages[1].text, std::string(text::kRecordsNotWritten) + "C:\\Tarnwick\\ro.ini");
}

}  // namespace
}  // namespace tarnwick
