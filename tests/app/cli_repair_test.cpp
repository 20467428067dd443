/*
 * Drives the command-line front end through runCli against a simulated registry, file system and
 * profile. It checks the repair, backups, settings and records commands by their exit codes, their
 * console text and the registry and file state they leave behind. The fixture seeds one key with
 * three values: one names an existing file, one names a missing file, and one is a multi-string
 * whose first item is missing, so a scan finds two errors. Each run gets a fresh console fed with
 * scripted answer lines. Some tests call SetUp again to reseed between cases, but the world object
 * itself persists, so files such as the history log stay unless deleted.
 */
#include "app/cli.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/cli.h"
#include "platform/text.h"
#include "repair/settings_store.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

using namespace std::string_literals;

using testing::PortableWorld;
using testing::StringConsole;

// The backup file name a repair is expected to produce. The restore case asks for it in different
// letter case and still succeeds, so backup names are matched without regard to case.
constexpr const char* kBackupName = "Backup (2026-12-13 9;05;07).reg";
// The settings file in the simulated world. The settings command and the fixed-count record both
// read and write it as an INI file.
constexpr const char* kIni = "C:\\Tarnwick\\ro.ini";

class CliRepair : public ::testing::Test {
 protected:
  // The u16string literal with the s suffix keeps the embedded NULs and the closing double NUL of
  // the multi-string. A plain C string would stop at the first NUL.
  void SetUp() override {
    world.touch("C:\\Apps\\here.exe");
    world.registry.setString(kHkeyCurrentUser, "Software\\A", "ok", "C:\\Apps\\here.exe");
    world.registry.setString(kHkeyCurrentUser, "Software\\A", "gone", "C:\\Gone\\a.exe");
    world.registry.setRaw(kHkeyCurrentUser, "Software\\A", "multi", kRegMultiSz,
                          textToUtf16leBytes(u"C:\\Gone\\m.exe\0two\0\0"s, false));
  }
  // The console is replaced on each run, so out_ and err_ hold only this run's text. Each input
  // entry answers one prompt, and an empty list stands for end of input.
  int run(std::vector<std::string> args, std::vector<std::string> input = {}) {
    console = StringConsole();
    console.input_.assign(input.begin(), input.end());
    return runCli(args, world.ports(), console);
  }
  // Looks only at the fixture key Software\A under the current user.
  bool present(const char* name) { return world.registry.hasValue(kHkeyCurrentUser, "Software\\A", name); }

  PortableWorld world;
  StringConsole console;
};

// One full cycle. The prompt counts 2 errors, answering y writes a backup and deletes both
// missing-file values, records then shows the fixed count, and restoring the listed backup brings
// both values back. The ok value stays untouched throughout.
TEST_F(CliRepair, RepairsWithABackupAndRestoresIt) {
  ASSERT_EQ(run({"repair"}, {"y"}), kExitOk);
  EXPECT_NE(console.out_.find("VALUE VALUE  HKEY_CURRENT_USER  Software\\A\\gone"), std::string::npos);
  EXPECT_NE(console.out_.find("修复以上 2 个错误吗？ [y/N] "), std::string::npos);
  EXPECT_NE(console.out_.find(std::string("Backup file:C:\\Tarnwick\\RegBackups\\") + kBackupName + "\n"),
            std::string::npos);
  EXPECT_NE(console.out_.find("2 个错误已修复。\n"), std::string::npos);
  EXPECT_FALSE(present("gone"));
  EXPECT_FALSE(present("multi"));
  EXPECT_TRUE(present("ok"));

  ASSERT_EQ(run({"records"}), kExitOk);
  // After a repair alone, only the fixed-count line has a number; the last scan time and error
  // count are empty.
  EXPECT_EQ(console.out_, "上次扫描时间：\n错误个数：\n已修复错误：2\n");

  ASSERT_EQ(run({"backups"}), kExitOk);
  EXPECT_EQ(console.out_, std::string(kBackupName) + "\n");
  // --yes skips the confirmation, so this run needs no input.
  ASSERT_EQ(run({"backups", "restore", "backup (2026-12-13 9;05;07).REG", "--yes"}), kExitOk);
  EXPECT_NE(console.out_.find("已从备份恢复 2 个值。"), std::string::npos);
  EXPECT_TRUE(present("gone"));
  EXPECT_TRUE(present("multi"));
}

// A no, an empty line and end of input all give kExitDeclined, leave the value in place and create
// no backup folder. This shows nothing is written before the answer.
TEST_F(CliRepair, AnythingButYesChangesNothing) {
  for (const std::vector<std::string>& input : {std::vector<std::string>{"n"}, std::vector<std::string>{""},
                                                std::vector<std::string>{}}) {
    SCOPED_TRACE(input.empty() ? "end of input" : "\"" + input[0] + "\"");
    EXPECT_EQ(run({"repair"}, input), kExitDeclined);
    EXPECT_NE(console.err_.find("已取消，未作任何修改。"), std::string::npos);
    EXPECT_TRUE(present("gone"));
    EXPECT_EQ(world.files.pathState("C:\\Tarnwick\\RegBackups"), PathState::Missing);
  }
}

// Each case reseeds the values, then arrange breaks one thing. The run must return the expected
// code and print the given text to the error stream.
TEST_F(CliRepair, ExitCodesSayWhatHappened) {
  struct Case {
    const char* label;
    std::function<void()> arrange;
    std::vector<std::string> args;
    int code;
    const char* inErr;
  };
  // A file sitting where the backup folder belongs stops the repair before any registry change.
  // Denied write access on the key leaves the repair incomplete. A read-only settings file gives
  // kExitFileFailed.
  const std::vector<Case> cases = {
      {"backup impossible", [&] { world.touch("C:\\Tarnwick\\RegBackups", "file"); },
       {"repair", "--yes", "--backup"}, kExitBackupFailed, "备份失败，未修改注册表。"},
      {"a key without rights", [&] { world.registry.denyAccess(kHkeyCurrentUser, "Software\\A", RegAccess::Write); },
       {"repair", "--yes", "--no-backup"}, kExitRepairIncomplete, "修复失败  HKEY_CURRENT_USER\\Software\\A\\gone  (access denied)"},
      {"both backup options", [] {}, {"repair", "--backup", "--no-backup"}, kExitUsage, "exclude each other"},
      {"unknown option", [] {}, {"repair", "--fast"}, kExitUsage, "unknown option"},
      {"no backups to restore", [] {}, {"backups", "restore", "x.reg"}, kExitNoSuchBackup, "没有备份文件可用于恢复。"},
      {"restore without a name", [] {}, {"backups", "restore"}, kExitUsage, "one file name"},
      {"settings with a bad word", [] {}, {"settings", "backup", "maybe"}, kExitUsage, "backup on|off"},
      {"settings not writable", [&] { world.touch(kIni); world.files.setReadOnly(kIni); },
       {"settings", "backup", "off"}, kExitFileFailed, "无法写入设置文件："},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    c.arrange();
    EXPECT_EQ(run(c.args), c.code);
    EXPECT_NE(console.err_.find(c.inErr), std::string::npos) << console.err_;
  }
}

// Delete first looks the name up among existing backups: an unknown name fails even with --yes. A
// known name is confirmed with its full path, and the answer no keeps the file. The answer 是
// counts as yes.
TEST_F(CliRepair, BackupsDeleteAsksAndLooksTheNameUp) {
  world.touch(std::string("C:\\Tarnwick\\RegBackups\\") + kBackupName, "REGEDIT4\r\n");
  EXPECT_EQ(run({"backups", "delete", "other.reg", "--yes"}), kExitNoSuchBackup);
  EXPECT_NE(console.err_.find("找不到备份文件：other.reg"), std::string::npos);
  EXPECT_EQ(run({"backups", "delete", kBackupName}, {"no"}), kExitDeclined);
  EXPECT_NE(console.out_.find(std::string("确定要删除：C:\\Tarnwick\\RegBackups\\") + kBackupName + "吗？ [y/N] "),
            std::string::npos);
  // In the JSON listing the path has its backslashes doubled, while the name has none to escape.
  EXPECT_EQ(run({"backups", "list", "--json"}), kExitOk);
  EXPECT_EQ(console.out_, std::string("{\"name\":\"") + kBackupName +
                              "\",\"path\":\"C:\\\\Tarnwick\\\\RegBackups\\\\" + kBackupName + "\"}\n");
  EXPECT_EQ(run({"backups", "delete", kBackupName}, {"是"}), kExitOk);
  EXPECT_EQ(run({"backups"}), kExitOk);
  EXPECT_EQ(console.out_, "");
}

// With no settings file, the switch reads as on, with a note that the value is invalid or unset.
// Turning it off stores "0" under Settings/BackupBeforeFix, and a repair with --yes then prints no
// backup line.
TEST_F(CliRepair, SettingsShowAndChangeTheBackupSwitch) {
  EXPECT_EQ(run({"settings"}), kExitOk);
  EXPECT_EQ(console.out_, "修复错误前进行备份：是（ro.ini 中的值无效或未设置，按“是”处理）\n");
  EXPECT_EQ(run({"settings", "backup", "off"}), kExitOk);
  EXPECT_EQ(console.out_, "修复错误前进行备份：否\n");
  EXPECT_EQ(ReadIniString(world.profile, kIni, "Settings", "BackupBeforeFix"), "0");
  // The setting decides the repair's backup.
  EXPECT_EQ(run({"repair", "--yes"}), kExitOk);
  EXPECT_EQ(console.out_.find("Backup file:"), std::string::npos);
}

// No backup file can hold a name with a NUL, so with the backup on that value stays: a value
// not repaired, listed with its mark.
TEST_F(CliRepair, AValueTheBackupCannotHoldIsListedAndExits7) {
  // A u16string literal is used so the embedded NUL stays part of the value name. With the backup
  // forced on, this value is skipped and listed with the NUL shown as <U+0000>. The Software\A
  // values are still removed, and the exit code is kExitRepairIncomplete.
  world.registry.setRaw({kHkeyCurrentUser, u"Software\\B", u"nul\0x"s}, kRegSz,
                        textToUtf16leBytes(u"C:\\Gone\\b.exe", true));
  EXPECT_EQ(run({"repair", "--yes", "--backup"}), kExitRepairIncomplete);
  EXPECT_NE(console.err_.find("未备份，未修复  HKEY_CURRENT_USER\\Software\\B\\nul<U+0000>x\n"), std::string::npos)
      << console.err_;
  EXPECT_FALSE(present("gone"));
  EXPECT_TRUE(world.registry.hasValue({kHkeyCurrentUser, u"Software\\B", u"nul\0x"s}));
}

// The read-only settings file cannot take the new count. The registry is still repaired, the
// stored count stays 5, and the run exits with kExitFileFailed.
TEST_F(CliRepair, AFixedCountThatCannotBeStoredIsReportedAndExits10) {
  world.touch(kIni, "[Records]\r\nFixedCount=5\r\n");
  world.files.setReadOnly(kIni);
  EXPECT_EQ(run({"repair", "--yes", "--no-backup"}), kExitFileFailed);
  EXPECT_NE(console.err_.find("无法把修复个数写入设置文件：C:\\Tarnwick\\ro.ini"), std::string::npos)
      << console.err_;
  EXPECT_FALSE(present("gone"));
  EXPECT_EQ(ReadIniString(world.profile, kIni, "Records", "FixedCount"), "5");

  // Values left in the registry weigh more than a record: 7, with both failures reported.
  world.files.deleteFile("C:\\Tarnwick\\history.log");
  SetUp();
  world.registry.denyAccess(kHkeyCurrentUser, "Software\\A", RegAccess::Write);
  EXPECT_EQ(run({"repair", "--yes", "--no-backup"}), kExitRepairIncomplete);
  EXPECT_NE(console.err_.find("修复失败  HKEY_CURRENT_USER\\Software\\A\\gone"), std::string::npos);
  EXPECT_NE(console.err_.find("无法把修复个数写入设置文件："), std::string::npos) << console.err_;
}

// What `settings` shows is what the repair then does, for every stored text.
TEST_F(CliRepair, SettingsSayWhatTheRepairWillDo) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  // Only texts that read as zero ("0", "00" and "-0") turn the backup off. "1" turns it on, and
  // anything else, including "2", empty text and letters, is taken as on with the note.
  const Case cases[] = {
      {"0", "修复错误前进行备份：否\n"},
      {"00", "修复错误前进行备份：否\n"},
      {"-0", "修复错误前进行备份：否\n"},
      {"1", "修复错误前进行备份：是\n"},
      {"2", "修复错误前进行备份：是（ro.ini 中的值无效或未设置，按“是”处理）\n"},
      {"", "修复错误前进行备份：是（ro.ini 中的值无效或未设置，按“是”处理）\n"},
      {"abc", "修复错误前进行备份：是（ro.ini 中的值无效或未设置，按“是”处理）\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.stored + "\"");
    world.files.deleteFile("C:\\Tarnwick\\history.log");  // or the scan skips what was repaired
    SetUp();
    world.touch(kIni, std::string("[Settings]\r\nBackupBeforeFix=") + c.stored + "\r\n");
    ASSERT_EQ(run({"settings"}), kExitOk);
    EXPECT_EQ(console.out_, c.shown);
    // A shown value of 是 means on. The following repair must print a Backup file line exactly when
    // on was shown.
    const bool shownOn = console.out_.find("：是") != std::string::npos;
    ASSERT_EQ(run({"repair", "--yes"}), kExitOk);
    EXPECT_EQ(console.out_.find("Backup file:") != std::string::npos, shownOn);
  }
}

// Wine shows a unix symbolic link as a plain file and deletes the file it points at; a link in
// RegBackups is refused, whatever it points at, and so is the restore of one.
TEST_F(CliRepair, ALinkInTheBackupFolderIsNeitherDeletedNorRestored) {
  // The link target lies outside RegBackups. It is a registry file that would create
  // Software\Planted if imported, so the later checks show it was neither deleted nor imported.
  world.touch("C:\\Elsewhere\\precious.reg",
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Planted]\r\n\"v\"=\"x\"\r\n");
  world.files.createDirectory("C:\\Tarnwick\\RegBackups");
  const std::filesystem::path link = world.files.hostPath("C:\\Tarnwick\\RegBackups") / "link.reg";
  std::error_code ec;
  std::filesystem::create_symlink(world.files.hostPath("C:\\Elsewhere\\precious.reg"), link, ec);
  // Wine's CreateSymbolicLinkW makes nothing; the Wine tests make a unix link instead.
  if (ec || !std::filesystem::is_symlink(std::filesystem::symlink_status(link, ec))) {
    GTEST_SKIP() << "this host makes no links";
  }
  ASSERT_EQ(run({"backups"}), kExitOk);
  EXPECT_EQ(console.out_, "link.reg\n");  // still listed

  const std::string refused = "这是一个链接，不是备份文件，未作任何修改：C:\\Tarnwick\\RegBackups\\link.reg";
  // Both actions are refused before any prompt with kExitNoSuchBackup. The link, its target and
  // the registry all stay unchanged.
  for (const char* action : {"delete", "restore"}) {
    SCOPED_TRACE(action);
    EXPECT_EQ(run({"backups", action, "link.reg", "--yes"}), kExitNoSuchBackup);
    EXPECT_NE(console.err_.find(refused), std::string::npos) << console.err_;
    EXPECT_EQ(console.out_, "");  // not even asked
    EXPECT_EQ(world.readFile("C:\\Elsewhere\\precious.reg").substr(0, 8), "REGEDIT4");
    EXPECT_TRUE(std::filesystem::is_symlink(world.files.hostPath("C:\\Tarnwick\\RegBackups\\link.reg")));
    EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "Software\\Planted", "v"));
  }
}

// Removing the whole Software tree deletes every fixture value, so the repair finds nothing, asks
// nothing and exits with kExitOk.
TEST_F(CliRepair, NothingToRepair) {
  world.registry.deleteKeyTree(kHkeyCurrentUser, u"Software");
  EXPECT_EQ(run({"repair"}), kExitOk);
  EXPECT_EQ(console.out_, "没有发现错误。\n");
}

TEST_F(CliRepair, HelpListsTheRepairCommands) {
  EXPECT_EQ(run({"--help"}), kExitOk);
  for (const char* command : {"repair [--yes]", "backups restore NAME", "settings [backup on|off]", "records"}) {
    EXPECT_NE(console.out_.find(command), std::string::npos) << command;
  }
}

}  // namespace
}  // namespace tarnwick
