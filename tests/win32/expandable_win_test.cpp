// Expandable values on the real registry (Wine), in both builds: the machine's folders come
// from the system, not from the process (whose %ProgramFiles% the 32-bit build sees as the x86
// folder); a value naming a missing file is listed with that file, backed up as hex(2),
// repaired and restored to the very bytes; one naming a present file is not listed.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"
#include "repair/backup_manager.h"
#include "repair/repair.h"

namespace tarnwick {
namespace {

// GetEnvironmentVariableW returns 0 when the variable is unset, and the size it needs when that is
// more than the buffer holds; either case gives an empty string.
std::string environment(const wchar_t* name) {
  wchar_t buf[MAX_PATH + 1] = {};
  const DWORD n = GetEnvironmentVariableW(name, buf, MAX_PATH + 1);
  return (n == 0 || n > MAX_PATH) ? std::string() : fromWide(std::wstring_view(buf, n));
}

// The expected folders are the default C: layout. machineFolders must report the 64-bit folders
// even in the 32-bit build, whose own environment names the x86 ones.
TEST(Win32MachineFolders, AreTheSystemsWhateverTheProcessSees) {
  const std::unique_ptr<SystemInfo> system = makeWin32SystemInfo();
  const MachineFolders f = system->machineFolders();
  wchar_t windows[MAX_PATH + 1] = {};
  GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
  EXPECT_EQ(f.windows, fromWide(windows));
  EXPECT_EQ(f.programFiles, "C:\\Program Files");
  EXPECT_EQ(f.programFilesX86, "C:\\Program Files (x86)");
  EXPECT_EQ(f.programW6432, "C:\\Program Files");
  EXPECT_EQ(f.commonFiles, "C:\\Program Files\\Common Files");
  EXPECT_EQ(f.commonFilesX86, "C:\\Program Files (x86)\\Common Files");
  EXPECT_EQ(f.commonW6432, "C:\\Program Files\\Common Files");
  EXPECT_EQ(f.programData, "C:\\ProgramData");
  // What this process's own environment says: the 32-bit build is told the x86 folders.
#ifdef _WIN64
  EXPECT_EQ(environment(L"ProgramFiles"), f.programFiles);
#else
  EXPECT_EQ(environment(L"ProgramFiles"), f.programFilesX86);
  EXPECT_EQ(environment(L"CommonProgramFiles"), f.commonFilesX86);
#endif
}

class Answers : public RepairObserver {
 public:
  // Accepts every question with Yes and acknowledges plain notices with Ok.
  MessageAnswer showMessage(const Message& m) override {
    return m.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
  }
};

class Win32Expandable : public ::testing::Test {
 protected:
  // The key and the folder are named after the process id so that concurrent runs stay apart, and
  // both are cleared first in case an earlier run left them. The dummy app.exe exists only under
  // the x86 Program Files folder.
  void SetUp() override {
    const std::string pid = std::to_string(GetCurrentProcessId());
    base_ = "Software\\TarnwickTest\\Expand" + pid;
    registry().deleteKeyTree(kHkeyCurrentUser, utf8ToUtf16(base_));
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    appFolder_ = fromWide(temp) + "TarnwickExpand" + pid;
    std::filesystem::remove_all(std::filesystem::path(toWide(appFolder_)));
    std::filesystem::create_directories(std::filesystem::path(toWide(appFolder_)));
    // Present for 32-bit programs only: in their Program Files.
    only32_ = "TarnwickOnly32_" + pid;
    const std::filesystem::path folder(toWide("C:\\Program Files (x86)\\" + only32_));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / L"app.exe") << "MZ";
  }
  void TearDown() override {
    registry().deleteKeyTree(kHkeyCurrentUser, utf8ToUtf16(base_));
    std::filesystem::remove_all(std::filesystem::path(toWide(appFolder_)));
    std::filesystem::remove_all(std::filesystem::path(toWide("C:\\Program Files (x86)\\" + only32_)));
  }

  Registry& registry() { return platform_.ports().registry; }

  // Returns the exact bytes written, so a restore can be checked against them byte for byte.
  std::vector<uint8_t> setExpandable(const std::string& sub, const std::u16string& name, const std::string& text) {
    const std::vector<uint8_t> bytes = textToUtf16leBytes(utf8ToUtf16(text), true);
    RegKey key;
    EXPECT_EQ(registry().createKey(kHkeyCurrentUser, utf8ToUtf16(base_ + "\\" + sub), key), RegStatus::Ok);
    EXPECT_EQ(registry().setValue(key, name, kRegExpandSz, bytes), RegStatus::Ok);
    return bytes;
  }
  // A missing key or value leaves v as it was constructed; the checks below read its type as
  // kRegNone.
  RegValue valueOf(const std::string& sub, const std::u16string& name) {
    RegKey key;
    RegValue v;
    if (registry().openKey(kHkeyCurrentUser, utf8ToUtf16(base_ + "\\" + sub), RegAccess::Read, key) == RegStatus::Ok) {
      registry().queryValue(key, name, v);
    }
    return v;
  }

  Win32Platform platform_;
  std::string base_;
  std::string appFolder_;
  std::string only32_;
};

TEST_F(Win32Expandable, AMissingFileIsListedBackedUpAsHex2RepairedAndRestored) {
  const std::string windows = platform_.ports().system.machineFolders().windows;
  const std::vector<uint8_t> gone =
      setExpandable("Service", u"ImagePath", "%SystemRoot%\\TarnwickMissing\\gone.sys");
  // Read by 64-bit programs, which miss the file in their Program Files.
  const std::vector<uint8_t> app =
      setExpandable("App", u"Path", "\"%ProgramFiles%\\" + only32_ + "\\app.exe\" \"%1\"");
  // Not listed: present for their readers, or not to be judged.
  setExpandable("Wow6432Node\\App", u"Path", "\"%ProgramFiles%\\" + only32_ + "\\app.exe\" \"%1\"");
  setExpandable("Service", u"Helper", "%SystemRoot%\\system32\\kernel32.dll");
  setExpandable("Service", u"Cache", "%LOCALAPPDATA%\\TarnwickMissing\\gone.exe");

  // Points the system's folder at appFolder_, which TearDown removes, while keeping the real
  // registry and files.
  RelocatedSystemInfo system(platform_.ports().system, appFolder_);
  Ports ports{platform_.ports().registry, platform_.ports().files, platform_.ports().profile, system,
              platform_.ports().codePage};
  ScanObserver quiet;
  ScanSession session(ports, quiet);
  ASSERT_EQ(session.start(), ScanStart::Started);
  ErrorList list;
  std::vector<std::string> rows;
  for (const auto& f : session.findings()) {
    if (f.id.root != kHkeyCurrentUser || f.id.keyPath.rfind(utf8ToUtf16(base_), 0) != 0) continue;
    list.add(f);
    // Each row is the key path relative to base_ (the size plus one drops the separating
    // backslash), then the value, then the file found missing.
    rows.push_back(f.key.substr(base_.size() + 1) + "|" + f.value + "|" + f.missingFile);
  }
  // The missing path for App uses the 64-bit Program Files, not the x86 folder where the file
  // exists.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "App\\Path|\"%ProgramFiles%\\" + only32_ + "\\app.exe\" \"%1\"|" +
                          "C:\\Program Files\\" + only32_ + "\\app.exe",
                      "Service\\ImagePath|%SystemRoot%\\TarnwickMissing\\gone.sys|" + windows +
                          "\\TarnwickMissing\\gone.sys"}));
  ASSERT_EQ(list.size(), 2u);

  Answers answers;
  Repair repair(ports, answers);
  const RepairReport report = repair.run(list, BackupChoice::Always);
  ASSERT_EQ(report.outcome, RepairOutcome::Finished);
  EXPECT_EQ(report.repaired, 2u);
  EXPECT_EQ(report.backup.form, RegFileForm::Regedit4);
  std::string backup;
  ASSERT_EQ(ports.files.readFile(report.backup.path, backup), FileStatus::Ok);
  // Type 2 as hex of the narrow text: "%SystemRoot%\" and "\"%ProgramFiles%".
  EXPECT_NE(backup.find("\"ImagePath\"=hex(2):25,53,79,73,74,65,6d,52,6f,6f,74,25,5c,"), std::string::npos)
      << backup;
  EXPECT_NE(backup.find("\"Path\"=hex(2):22,25,50,72,6f,67,72,61,6d,46,69,6c,65,73,25,"), std::string::npos);
  // kRegNone means the repair deleted the value; the Wow6432Node copy was never listed and stays.
  EXPECT_EQ(valueOf("Service", u"ImagePath").type, kRegNone);  // gone
  EXPECT_EQ(valueOf("App", u"Path").type, kRegNone);
  EXPECT_EQ(valueOf("Wow6432Node\\App", u"Path").type, kRegExpandSz);

  // The restore writes back the same type and the very bytes that setExpandable returned.
  const ImportReport restored = ImportRegBackup(ports, report.backup.path);
  EXPECT_EQ(restored.status, ImportStatus::Restored);
  const RegValue back = valueOf("Service", u"ImagePath");
  EXPECT_EQ(back.type, kRegExpandSz);
  EXPECT_EQ(back.data, gone);
  const RegValue backApp = valueOf("App", u"Path");
  EXPECT_EQ(backApp.type, kRegExpandSz);
  EXPECT_EQ(backApp.data, app);
}

}  // namespace
}  // namespace tarnwick
