// Backup files on the real file system (Wine): create-new never replaces anything, and a link in
// RegBackups is never deleted or restored through. Wine 8 shows a unix symbolic link to a file
// as a plain file (no reparse-point attribute) and DeleteFileW on it deletes the file it points
// at; its CreateSymbolicLinkW reports success and makes nothing. So the link is made from the
// unix side, as a user would make it with `ln -s`.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/cli.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"
#include "repair/backup_file.h"
#include "repair/backup_manager.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

// Runs a unix program under Wine and waits for it; false where there is no Wine underneath.
bool runUnix(std::vector<std::string> args) {
  using Spawn = LONG(WINAPI*)(char* const*, int);  // an NTSTATUS; stdcall in 32-bit Wine
  const auto spawn = reinterpret_cast<Spawn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "__wine_unix_spawnvp")));
  if (spawn == nullptr) return false;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return spawn(argv.data(), 1) == 0;
}

// The unix name of a Windows path (whose last part need not exist); empty where not Wine.
std::string unixName(const std::string& path) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto convert = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (convert == nullptr) return {};
  char* name = convert(toWide(path).c_str());
  if (name == nullptr) return {};
  std::string out = name;
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

class NoHandler final : public Shell {
 public:
  bool hasOpenHandler(std::string_view) override { return false; }
  ShellOpenStatus open(const std::string&) override { return ShellOpenStatus::NoHandler; }
  ShellOpenStatus openAsDesktopUser(const std::string&, ShellRoute*) override { return ShellOpenStatus::NoHandler; }
  bool waitForLastOpen(uint32_t) override { return false; }
};

class YesToAll final : public BackupPageObserver {
 public:
  MessageAnswer showMessage(const Message& m) override {
    messages.push_back(m.text);
    return m.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
  }
  std::vector<std::string> messages;
};

class Win32BackupFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    appFolder_ = fromWide(temp) + "TarnwickBackupFiles" + std::to_string(GetCurrentProcessId());
    clear();
    std::filesystem::create_directories(std::filesystem::path(toWide(folder())));
    base_ = "Software\\TarnwickTest\\BackupFiles" + std::to_string(GetCurrentProcessId());
  }
  void TearDown() override {
    clear();
    platform_.ports().registry.deleteKeyTree(kHkeyCurrentUser, utf8ToUtf16(base_));
  }
  // Unix links go from the unix side: a Windows deletion of one would take its target.
  void clear() {
    const std::string unix = unixName(appFolder_);
    if (!unix.empty() && runUnix({"/bin/rm", "-rf", unix})) return;
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(toWide(appFolder_)), ec);
  }
  std::string folder() const { return appFolder_ + "\\RegBackups"; }
  FileSystem& files() { return platform_.ports().files; }
  bool present(const std::string& path) {
    return GetFileAttributesW(toWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  Win32Platform platform_;
  std::string appFolder_;
  std::string base_;
};

TEST_F(Win32BackupFiles, AFileThatCannotBeReadWholeIsNotRestored) {
  // A source that fails part-way, as a failing disk or a dropped network folder does: a pipe
  // whose writer hands over the first lines of a backup and then goes. What arrived is a valid
  // file by itself, so only the failed read can tell it is not the whole backup.
  std::string head = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + base_ + "]\r\n";
  for (int i = 0; i < 1000; ++i) head += "\"v" + std::to_string(i) + "\"=\"C:\\\\Gone\\\\x.exe\"\r\n";
  ASSERT_GT(head.size(), 16384u);  // more than one read
  const std::wstring pipe = L"\\\\.\\pipe\\TarnwickCut" + std::to_wstring(GetCurrentProcessId());
  auto serve = [&] {
    HANDLE server = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                     static_cast<DWORD>(head.size()), 0, 0, nullptr);
    EXPECT_NE(server, INVALID_HANDLE_VALUE);
    return std::thread([server, &head] {
      ConnectNamedPipe(server, nullptr);
      DWORD written = 0;
      WriteFile(server, head.data(), static_cast<DWORD>(head.size()), &written, nullptr);
      FlushFileBuffers(server);  // the reader has it all; then the writer goes
      CloseHandle(server);
    });
  };
  const std::string path = fromWide(pipe);

  std::thread writer = serve();
  std::string bytes = "stale";
  EXPECT_NE(files().readFile(path, bytes), FileStatus::Ok);
  EXPECT_TRUE(bytes.empty());
  writer.join();

  writer = serve();
  const ImportReport report = ImportRegBackup(platform_.ports(), path);
  writer.join();
  EXPECT_EQ(report.status, ImportStatus::Unreadable);
  RegKey key;
  EXPECT_EQ(platform_.ports().registry.openKey(kHkeyCurrentUser, utf8ToUtf16(base_), RegAccess::Read, key),
            RegStatus::NotFound);
}

TEST_F(Win32BackupFiles, CreateNewRefusesWhateverIsAtThePath) {
  const std::string existing = folder() + "\\x.reg";
  ASSERT_EQ(files().writeFile(existing, "old"), FileStatus::Ok);
  ASSERT_EQ(files().createDirectory(folder() + "\\d.reg"), FileStatus::Ok);
  std::string bytes;

  EXPECT_EQ(files().writeNewFile(existing, "new"), FileStatus::AlreadyExists);
  EXPECT_EQ(files().readFile(existing, bytes), FileStatus::Ok);
  EXPECT_EQ(bytes, "old");
  EXPECT_EQ(files().writeNewFile(folder() + "\\X.REG", "new"), FileStatus::AlreadyExists);
  EXPECT_EQ(files().writeNewFile(folder() + "\\d.reg", "new"), FileStatus::AlreadyExists);
  EXPECT_EQ(files().writeNewFile(folder() + "\\no folder\\y.reg", "new"), FileStatus::NotFound);
  EXPECT_EQ(files().writeNewFile(folder() + "\\n.reg", "new"), FileStatus::Ok);
  EXPECT_EQ(files().readFile(folder() + "\\n.reg", bytes), FileStatus::Ok);
  EXPECT_EQ(bytes, "new");

  const BackupFileResult first = WriteNewBackupFile(platform_.ports(), folder(), "13-12-2026 9;05", "first");
  const BackupFileResult second = WriteNewBackupFile(platform_.ports(), folder(), "13-12-2026 9;05", "second");
  EXPECT_EQ(first.path, folder() + "\\Backup (13-12-2026 9;05).reg");
  EXPECT_EQ(second.path, folder() + "\\Backup (13-12-2026 9;05) (2).reg");
  EXPECT_EQ(files().readFile(first.path, bytes), FileStatus::Ok);
  EXPECT_EQ(bytes, "first");
  EXPECT_EQ(files().readFile(second.path, bytes), FileStatus::Ok);
  EXPECT_EQ(bytes, "second");
}

TEST_F(Win32BackupFiles, AUnixLinkInTheBackupFolderIsNeitherDeletedNorRestored) {
  const std::string target = appFolder_ + "\\Elsewhere\\precious.reg";
  const std::string link = folder() + "\\link.reg";
  const std::string planted = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + base_ + "]\r\n\"v\"=\"x\"\r\n";
  std::filesystem::create_directories(std::filesystem::path(toWide(appFolder_ + "\\Elsewhere")));
  ASSERT_EQ(files().writeFile(target, planted), FileStatus::Ok);
  ASSERT_EQ(files().writeFile(folder() + "\\plain.reg", planted), FileStatus::Ok);
  if (!runUnix({"/bin/ln", "-s", unixName(target), unixName(link)})) {
    GTEST_SKIP() << "not under Wine: no unix link to make";
  }
  std::string bytes;
  ASSERT_EQ(files().readFile(link, bytes), FileStatus::Ok);
  ASSERT_EQ(bytes, planted);  // the link leads to the target

  // Wine gives the link the target's attributes; only its final path tells.
  const PlacedFile place = files().placeInFolder(folder(), link);
  EXPECT_TRUE(place == PlacedFile::Outside || place == PlacedFile::Link) << static_cast<int>(place);
  EXPECT_EQ(files().placeInFolder(folder(), folder() + "\\plain.reg"), PlacedFile::Inside);
  EXPECT_EQ(files().placeInFolder(folder(), folder() + "\\..\\Elsewhere\\precious.reg"), PlacedFile::Outside);
  EXPECT_EQ(files().placeInFolder(folder(), folder() + "\\none.reg"), PlacedFile::Missing);

  RelocatedSystemInfo system(platform_.ports().system, appFolder_);
  Ports ports{platform_.ports().registry, platform_.ports().files, platform_.ports().profile, system,
              platform_.ports().codePage};
  NoHandler shell;
  YesToAll page;
  BackupManager manager(ports, shell, page);
  manager.refresh();
  const auto& rows = manager.rows();
  const auto row = std::find(rows.begin(), rows.end(), "link.reg");
  ASSERT_NE(row, rows.end());  // still listed
  EXPECT_EQ(manager.deleteBackup(static_cast<size_t>(row - rows.begin())), DeleteOutcome::Refused);
  EXPECT_TRUE(present(target));
  manager.refresh();
  const auto again = std::find(manager.rows().begin(), manager.rows().end(), "link.reg");
  ASSERT_NE(again, manager.rows().end());
  EXPECT_EQ(manager.restoreBackup(static_cast<size_t>(again - manager.rows().begin())), RestoreOutcome::Refused);

  testing::StringConsole console;
  EXPECT_EQ(runCli({"backups", "delete", "link.reg", "--yes"}, ports, console), kExitNoSuchBackup);
  EXPECT_EQ(runCli({"backups", "restore", "link.reg", "--yes"}, ports, console), kExitNoSuchBackup);
  const bool told = console.err_.find("这是一个链接，不是备份文件，未作任何修改：") != std::string::npos ||
                   console.err_.find("此文件实际不在备份文件夹中，未作任何修改：") != std::string::npos;
  EXPECT_TRUE(told) << console.err_;
  EXPECT_TRUE(present(target));
  EXPECT_EQ(files().readFile(target, bytes), FileStatus::Ok);
  EXPECT_EQ(bytes, planted);
  EXPECT_EQ(files().readFile(link, bytes), FileStatus::Ok);  // the link is still there too
  RegKey plantedKey;
  EXPECT_EQ(ports.registry.openKey(kHkeyCurrentUser, utf8ToUtf16(base_), RegAccess::Read, plantedKey),
            RegStatus::NotFound);

  // A plain backup beside it is deleted as asked.
  EXPECT_EQ(runCli({"backups", "delete", "plain.reg", "--yes"}, ports, console), kExitOk);
  EXPECT_FALSE(present(folder() + "\\plain.reg"));
}

}  // namespace
}  // namespace tarnwick
