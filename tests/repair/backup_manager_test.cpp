/*
 * Tests BackupManager, which lists the .reg files of the backup folder and deletes a selected file
 * after asking. It restores a file either by handing it to the shell's .reg handler or, when there
 * is none and the user agrees, by importing it itself. Page records each message and each list the
 * manager shows, and answers questions from its answer field, so a test sets the answer before a
 * click and then reads back the text. An import that cannot take the file must leave the registry
 * as it was.
 */
#include "repair/backup_manager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/memory/memory_shell.h"
#include "platform/text.h"
#include "repair/backup_writer.h"
#include "repair_fixture.h"

namespace tarnwick {
namespace {

using namespace std::string_literals;

using testing::PortableWorld;

constexpr const char* kFolder = "C:\\Tarnwick\\RegBackups";

class Page : public BackupPageObserver {
 public:
  MessageAnswer showMessage(const Message& m) override {
    messages.push_back(m.text);
    if (m.buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    return answer;
  }
  void listRefreshed(const std::vector<std::string>& rows) override { shown.push_back(rows); }
  std::vector<std::string> messages;
  std::vector<std::vector<std::string>> shown;
  // Questions are declined unless a test sets another answer.
  MessageAnswer answer = MessageAnswer::No;
};

class BackupManagerTest : public ::testing::Test {
 protected:
  // Writes a file into the backup folder and returns its Windows path, the form the manager's
  // messages quote.
  std::string backup(const std::string& name, const std::string& bytes) {
    const std::string path = std::string(kFolder) + "\\" + name;
    world.touch(path, bytes);
    return path;
  }

  PortableWorld world;
  MemoryShell shell;
  Page page;
  BackupManager manager{world.ports(), shell, page};
};

TEST_F(BackupManagerTest, ListsTheRegistryFilesOfTheBackupFolder) {
  manager.refresh();
  // Refreshing with no folder gives an empty list rather than an error.
  EXPECT_TRUE(manager.rows().empty());  // no folder yet
  backup("Backup (1).reg", "REGEDIT4\r\n");
  backup("OLD.REG", "REGEDIT4\r\n");
  backup("notes.txt", "x");
  backup("hidden.reg", "REGEDIT4\r\n");
  world.files.setHidden(std::string(kFolder) + "\\hidden.reg");
  manager.refresh();
  std::vector<std::string> rows = manager.rows();
  std::sort(rows.begin(), rows.end());
  // The extension matches in any letter case; the text file and the hidden file are left out.
  EXPECT_EQ(rows, (std::vector<std::string>{"Backup (1).reg", "OLD.REG"}));
  // Every refresh passes the new rows to the page.
  EXPECT_EQ(page.shown.back(), manager.rows());
  EXPECT_EQ(manager.fullPath(0), std::string(kFolder) + "\\" + manager.rows()[0]);
}

TEST_F(BackupManagerTest, DeleteAsksFirstReportsFailuresAndAlwaysRefreshes) {
  manager.refresh();
  // With an empty list, the click reports that nothing can be deleted before the selection is
  // looked at.
  EXPECT_EQ(manager.deleteBackup(std::nullopt), DeleteOutcome::NothingToDelete);
  EXPECT_EQ(page.messages.back(), "没有文件可删除。");

  const std::string path = backup("a.reg", "REGEDIT4\r\n");
  manager.refresh();
  // Baseline for counting refreshes per click from here on.
  const size_t refreshes = page.shown.size();
  EXPECT_EQ(manager.deleteBackup(std::nullopt), DeleteOutcome::NoSelection);
  EXPECT_EQ(page.messages.back(), "请先选择一个备份文件。");

  page.answer = MessageAnswer::No;
  EXPECT_EQ(manager.deleteBackup(0), DeleteOutcome::Declined);
  EXPECT_EQ(page.messages.back(), "确定要删除：" + path + "吗？");
  EXPECT_EQ(world.files.pathState(path), PathState::Exists);

  // A read-only file makes the confirmed delete fail.
  world.files.setReadOnly(path);
  page.answer = MessageAnswer::Yes;
  EXPECT_EQ(manager.deleteBackup(0), DeleteOutcome::Failed);
  EXPECT_EQ(page.messages.back(), "无法删除文件：" + path);
  // Three clicks since the baseline (no selection, declined, failed), each ending in a refresh.
  EXPECT_EQ(page.shown.size(), refreshes + 3);  // one per click, whatever happened

  const std::string other = backup("b.reg", "REGEDIT4\r\n");
  manager.refresh();
  // The row is searched for because the listing order is not fixed.
  const auto row = std::find(manager.rows().begin(), manager.rows().end(), "b.reg") - manager.rows().begin();
  EXPECT_EQ(manager.deleteBackup(static_cast<size_t>(row)), DeleteOutcome::Deleted);
  EXPECT_EQ(world.files.pathState(other), PathState::Missing);
  // The delete refreshed the list, so only a.reg remains.
  EXPECT_EQ(manager.rows(), std::vector<std::string>{"a.reg"});
}

TEST_F(BackupManagerTest, RestoreHandsTheFileToTheShellWhenItHasAHandler) {
  manager.refresh();
  EXPECT_EQ(manager.restoreBackup(std::nullopt), RestoreOutcome::NothingToRestore);
  EXPECT_EQ(page.messages.back(), "没有备份文件可用于恢复。");

  const std::string path = backup("a.reg", "REGEDIT4\r\n");
  manager.refresh();
  EXPECT_EQ(manager.restoreBackup(std::nullopt), RestoreOutcome::NoSelection);
  EXPECT_EQ(page.messages.back(), "请先选择一个备份文件。");

  // With a .reg handler the shell opens the file and no message is shown.
  shell.handlers.insert(".reg");
  page.messages.clear();
  EXPECT_EQ(manager.restoreBackup(0), RestoreOutcome::HandedToShell);
  EXPECT_EQ(shell.opened, std::vector<std::string>{path});
  EXPECT_TRUE(page.messages.empty());
}

TEST_F(BackupManagerTest, WithoutAHandlerTheProgramImportsTheFileItselfIfTheUserAgrees) {
  // Sets up a REG_MULTI_SZ with two strings and a plain string. WriteRegBackup saves both found
  // values, then the whole Software tree is deleted so a restore becomes visible.
  world.registry.setRaw(kHkeyCurrentUser, "Software\\T", "m", kRegMultiSz,
                        textToUtf16leBytes(u"C:\\a.exe\0b\0\0"s, false));
  world.registry.setString(kHkeyCurrentUser, "Software\\T", "s", "C:\\b.exe");
  Finding m{"VALUE VALUE", "HKEY_CURRENT_USER", "Software\\T\\m", "C:\\a.exe", {kHkeyCurrentUser, u"Software\\T", u"m"}};
  Finding s{"VALUE VALUE", "HKEY_CURRENT_USER", "Software\\T\\s", "C:\\b.exe", {kHkeyCurrentUser, u"Software\\T", u"s"}};
  const BackupResult written = WriteRegBackup(world.ports(), ErrorList({m, s}));
  ASSERT_EQ(written.status, BackupStatus::Written);
  world.registry.deleteKeyTree(kHkeyCurrentUser, u"Software");
  manager.refresh();

  page.answer = MessageAnswer::No;
  EXPECT_EQ(manager.restoreBackup(0), RestoreOutcome::Declined);
  // Declining the import question, which ends with the file's path, leaves the registry untouched.
  EXPECT_EQ(page.messages.back(), "系统中没有可以打开注册表文件的程序。\r\n是否由 Tarnwick 直接导入此备份文件？\r\n" + written.path);
  EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "Software\\T", "s"));

  page.answer = MessageAnswer::Yes;
  ImportReport report;
  EXPECT_EQ(manager.restoreBackup(0, &report), RestoreOutcome::Imported);
  EXPECT_EQ(report.valuesRestored, 2u);
  EXPECT_EQ(page.messages.back(), "已从备份恢复 2 个值。");
  EXPECT_TRUE(world.registry.hasValue(kHkeyCurrentUser, "Software\\T", "m"));
  EXPECT_TRUE(world.registry.hasValue(kHkeyCurrentUser, "Software\\T", "s"));
}

TEST_F(BackupManagerTest, AFileTheImporterCannotTakeChangesNothing) {
  struct Case {
    const char* label;
    std::string bytes;
    ImportStatus status;
    std::string message;
  };
  const std::string path = std::string(kFolder) + "\\x.reg";
  // Bad syntax is reported with its line: 5 for the broken line after good ones, and 1 when the
  // header is missing. A file with key or value deletions is refused as not this program's backup,
  // even after a valid value.
  const std::vector<Case> cases = {
      {"a broken line after good ones",
       "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"a\"=\"1\"\r\n\"b\"=oops\r\n", ImportStatus::Malformed,
       "备份文件格式不正确，注册表未作任何修改：" + path + "（第 5 行）"},
      {"no header", "[HKEY_CURRENT_USER\\K]\r\n\"a\"=\"1\"\r\n", ImportStatus::Malformed,
       "备份文件格式不正确，注册表未作任何修改：" + path + "（第 1 行）"},
      {"a key deletion", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"a\"=\"1\"\r\n[-HKEY_CURRENT_USER\\Keep]\r\n",
       ImportStatus::NotABackup,
       "备份文件含有删除注册表项的内容，不是本程序写的备份，未作任何修改：" + path},
      {"a value deletion", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Keep]\r\n\"v\"=-\r\n", ImportStatus::NotABackup,
       "备份文件含有删除注册表项的内容，不是本程序写的备份，未作任何修改：" + path},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Keep\v is set before each case, so its survival shows that no deletion line was applied.
    world.registry.setString(kHkeyCurrentUser, "Keep", "v", "kept");
    backup("x.reg", c.bytes);
    manager.refresh();
    page.answer = MessageAnswer::Yes;
    ImportReport report;
    EXPECT_EQ(manager.restoreBackup(0, &report), RestoreOutcome::ImportFailed);
    EXPECT_EQ(report.status, c.status);
    EXPECT_EQ(page.messages.back(), c.message);
    // The valid value before the fault is not left written either.
    EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "K", "a"));
    EXPECT_TRUE(world.registry.hasValue(kHkeyCurrentUser, "Keep", "v"));
  }
}

}  // namespace
}  // namespace tarnwick
