// The walk, the detection and the settings store on the real platform (Wine), on keys and
// files the tests create and remove.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"
#include "repair/repair.h"
#include "repair/settings_store.h"
#include "scan/detection.h"
#include "scan/reg_search.h"
#include "scan/scan_session.h"
#include "support/profile_cases.h"

namespace tarnwick {
namespace {

// Turns each found event into a "root|key|value|code" string in arrival order. It also keeps the
// keys entered and the finish reason, which stays -1 until SearchFinished is called.
class Events : public RegSearchEvents {
 public:
  void SearchFound(const std::string& sRootKey, const std::string& sKey, const std::string& sValue,
                   int32_t lFound, const FoundDetail&) override {
    found.push_back(sRootKey + "|" + sKey + "|" + sValue + "|" + std::to_string(lFound));
  }
  void SearchFinished(int32_t lReason) override { reason = lReason; }
  void SearchKeyChanged(const std::string& k) override { keys.push_back(k); }
  std::vector<std::string> found, keys;
  int32_t reason = -1;
};

class Win32Scan : public ::testing::Test {
 protected:
  // Uses a per-process key, removed before and after each test.
  void SetUp() override {
    base_ = "Software\\TarnwickTest\\Scan" + std::to_string(GetCurrentProcessId());
    platform_.ports().registry.deleteKeyTree(kHkeyCurrentUser, utf8ToUtf16(base_));
  }
  void TearDown() override {
    platform_.ports().registry.deleteKeyTree(kHkeyCurrentUser, utf8ToUtf16(base_));
  }
  // Creates the key if it is missing. An empty sub means base_ itself.
  void set(const std::string& sub, const std::string& name, uint32_t type, std::vector<uint8_t> data) {
    RegKey key;
    Registry& reg = platform_.ports().registry;
    ASSERT_EQ(reg.createKey(kHkeyCurrentUser, utf8ToUtf16(sub.empty() ? base_ : base_ + "\\" + sub), key),
              RegStatus::Ok);
    ASSERT_EQ(reg.setValue(key, utf8ToUtf16(name), type, data), RegStatus::Ok);
  }
  void setText(const std::string& sub, const std::string& name, const std::string& text) {
    set(sub, name, kRegSz, textToUtf16leBytes(utf8ToUtf16(text), true));
  }
  Win32Platform platform_;
  std::string base_;
};

TEST_F(Win32Scan, WalksRealKeysWithTheirEventsInOrder) {
  // Names in sorted order: Windows lists values as created, Wine sorted by name.
  setText("", "a first", "C:\\a.exe");
  set("", "b big", kRegBinary, std::vector<uint8_t>(5000, 0x41));
  setText("", "c after big", "C:\\after.exe");
  // Both the name and the data contain "C:", so this value yields two events, with codes 1 and 2.
  setText("子键 ü", "名字 C:", "C:\\程序\\тест.exe");  // outside any single narrow code page
  set("Multi", "m", kRegMultiSz, textToUtf16leBytes(std::u16string(u"C:\\one.exe\0C:\\two.exe\0", 22), true));
  set("Multi", "d", kRegDword, {26, 0, 0, 0});
  Events events;
  cRegSearch search(platform_.ports().registry, platform_.ports().codePage, events);
  search.setRootKey(kHkeyCurrentUser);
  search.setSubKey(base_);
  // The lower-case search string matches "C:", so matching ignores case.
  search.setSearchString("c:");
  search.setSearchFlags(3);
  search.DoSearch();
  const std::string b = "HKEY_CURRENT_USER|" + base_;
  const std::vector<std::string> expected = {
      b + "\\a first|C:\\a.exe|2",
      b + "\\c after big|C:\\after.exe|2",  // a value too large is passed over alone
      b + "\\Multi\\m|C:\\one.exe|2",
      b + "\\子键 ü\\名字 C:|C:\\程序\\тест.exe|1",
      b + "\\子键 ü\\名字 C:|C:\\程序\\тест.exe|2",
  };
  EXPECT_EQ(events.found, expected);
  // Only subkeys are reported as key changes, not the starting key, and they come after the
  // starting key's values.
  EXPECT_EQ(events.keys, (std::vector<std::string>{"HKEY_CURRENT_USER\\" + base_ + "\\Multi",
                                                   "HKEY_CURRENT_USER\\" + base_ + "\\子键 ü"}));
  // Reason 0 is what a walk that ran to its end reports here.
  EXPECT_EQ(events.reason, 0);
}

// Both builds walk the native view: a key written there is invisible to a 32-bit program's
// redirected view of HKLM\Software, yet the walk finds it.
// The roots that are views of others are placed where their keys live, and a value that
// HKEY_CURRENT_USER and HKEY_USERS\<SID> both reach is listed once and deleted once.
TEST_F(Win32Scan, AValueTwoRootsReachIsListedAndRepairedOnce) {
  Registry& registry = platform_.ports().registry;
  // Upper-cases each character so that Classes paths can be compared whatever their case.
  auto folded = [](std::u16string text) {
    for (char16_t& c : text) c = static_cast<char16_t>(simpleUpper(c));
    return text;
  };
  // HKCU must resolve to exactly one place: the user's SID key under HKEY_USERS.
  const std::vector<RegPlace> user = registry.rootPlaces(kHkeyCurrentUser);
  ASSERT_EQ(user.size(), 1u);
  EXPECT_EQ(user[0].root, kHkeyUsers);
  EXPECT_EQ(user[0].path.rfind(u"S-1-5-", 0), 0u) << utf16ToUtf8(user[0].path);
  const std::vector<RegPlace> classes = registry.rootPlaces(kHkeyClassesRoot);
  ASSERT_FALSE(classes.empty());
  EXPECT_EQ(classes[0].root, kHkeyLocalMachine);
  EXPECT_EQ(folded(classes[0].path), u"SOFTWARE\\CLASSES");
  // The current hardware profile lies below HKEY_LOCAL_MACHINE, which the walk reads first.
  const std::vector<RegPlace> config = registry.rootPlaces(kHkeyCurrentConfig);
  ASSERT_EQ(config.size(), 1u);
  EXPECT_EQ(config[0].root, kHkeyLocalMachine);
  RegKey profile;
  EXPECT_EQ(registry.openKey(config[0].root, config[0].path, RegAccess::Read, profile), RegStatus::Ok);

  setText("", "v", "C:\\TarnwickMissing\\alias.exe");
  ScanObserver quiet;
  // Scans the whole registry, so the test value is reachable both through HKCU and through
  // HKEY_USERS\<SID>.
  ScanSession session(platform_.ports(), quiet);
  ASSERT_EQ(session.start(), ScanStart::Started);
  ErrorList ours;
  for (const Finding& f : session.findings()) {
    // Keeps only findings whose key contains this process's test key.
    if (f.key.find("TarnwickTest\\Scan" + std::to_string(GetCurrentProcessId())) != std::string::npos) ours.add(f);
  }
  ASSERT_EQ(ours.size(), 1u);
  EXPECT_EQ(ours.row(0).root, "HKEY_CURRENT_USER");
  // The HKEY_USERS copy was skipped as an alias, which is why the value is listed once, under
  // HKEY_CURRENT_USER.
  EXPECT_GT(session.keysSkippedAsAliases(), 0u);

  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  const std::string folder = fromWide(temp) + "TarnwickAlias" + std::to_string(GetCurrentProcessId());
  std::filesystem::create_directories(std::filesystem::path(toWide(folder)));
  // The repair's files go to a temporary folder rather than the real application folder.
  RelocatedSystemInfo system(platform_.ports().system, folder);
  Ports& real = platform_.ports();
  Ports ports{real.registry, real.files, real.profile, system, real.codePage};
  struct Quiet final : RepairObserver {
    MessageAnswer showMessage(const Message&) override { return MessageAnswer::Ok; }
  } answers;
  Repair repair(ports, answers);
  const RepairReport report = repair.run(ours, BackupChoice::Never);
  EXPECT_EQ(report.repaired, 1u);
  EXPECT_EQ(report.failed, 0u);
  RegValue gone;
  RegKey key;
  ASSERT_EQ(registry.openKey(kHkeyCurrentUser, utf8ToUtf16(base_), RegAccess::Read, key), RegStatus::Ok);
  // After a single deletion the value is gone through HKCU as well.
  EXPECT_EQ(registry.queryValue(key, u"v", gone), RegStatus::NotFound);
  std::filesystem::remove_all(std::filesystem::path(toWide(folder)));
}

TEST_F(Win32Scan, WalksTheNativeViewFromEitherBuild) {
  const std::u16string path = u"Software\\TarnwickViewTest";
  Registry& reg = platform_.ports().registry;
  {
    RegKey key;
    // The key is created through the registry port. The raw open below then checks that the 32-bit
    // view cannot see it.
    ASSERT_EQ(reg.createKey(kHkeyLocalMachine, path, key), RegStatus::Ok);
    const auto data = textToUtf16leBytes(u"C:\\native.exe", true);
    ASSERT_EQ(reg.setValue(key, u"v", kRegSz, data), RegStatus::Ok);
  }
  HKEY redirected = nullptr;
  const LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\TarnwickViewTest", 0,
                                KEY_READ | KEY_WOW64_32KEY, &redirected);
  if (rc == ERROR_SUCCESS) RegCloseKey(redirected);
  EXPECT_NE(rc, ERROR_SUCCESS) << "the 32-bit view should not see a key of the native view";
  Events events;
  cRegSearch search(reg, platform_.ports().codePage, events);
  search.setRootKey(kHkeyLocalMachine);
  search.setSubKey("Software\\TarnwickViewTest");
  search.setSearchString("C:");
  search.setSearchFlags(2);
  search.DoSearch();
  EXPECT_EQ(events.found, std::vector<std::string>{
                              "HKEY_LOCAL_MACHINE|Software\\TarnwickViewTest\\v|C:\\native.exe|2"});
  // Removes the test key from HKLM again.
  reg.deleteKeyTree(kHkeyLocalMachine, path);
}

std::wstring windowsFolder() {
  wchar_t buf[MAX_PATH];
  // n is the count of characters copied, without the NUL. On failure it is 0 and the result is
  // empty.
  const UINT n = GetWindowsDirectoryW(buf, MAX_PATH);
  return std::wstring(buf, n);
}

void createFileIn(const std::wstring& path, bool nativeView) {
  PVOID old = nullptr;
  BOOL wow = FALSE;
  IsWow64Process(GetCurrentProcess(), &wow);
  // Redirection is turned off only for a WOW64 process that wants the native folder. It is
  // reverted only if it was turned off here.
  const bool off = wow && nativeView && Wow64DisableWow64FsRedirection(&old);
  // CREATE_ALWAYS leaves an empty file. A failure to create is ignored, and the later checks show
  // it.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (off) Wow64RevertWow64FsRedirection(old);
}

void deleteFileIn(const std::wstring& path, bool nativeView) {
  PVOID old = nullptr;
  BOOL wow = FALSE;
  IsWow64Process(GetCurrentProcess(), &wow);
  // Same redirection rule as createFileIn.
  const bool off = wow && nativeView && Wow64DisableWow64FsRedirection(&old);
  DeleteFileW(path.c_str());
  if (off) Wow64RevertWow64FsRedirection(old);
}

// A file that either kind of program can load is present, whichever build asks.
TEST_F(Win32Scan, SystemFolderCountsInBothViews) {
  const std::wstring win = windowsFolder();
  const std::wstring only64 = win + L"\\system32\\tarnwick_only64.dll";
  const std::wstring only32 = win + L"\\syswow64\\tarnwick_only32.dll";
  // The first file exists only in the native system32, the second only in syswow64. The checks
  // below look for both through the system32 path.
  createFileIn(only64, true);
  createFileIn(only32, false);  // for a 32-bit process this is its own system32
  FileSystem& files = platform_.ports().files;
  const std::string sys = fromWide(win) + "\\system32\\";
  EXPECT_TRUE(FileExists(files, sys + "tarnwick_only64.dll"));
  EXPECT_TRUE(FileExists(files, sys + "tarnwick_only32.dll"));
  EXPECT_FALSE(FileExists(files, sys + "tarnwick_nowhere.dll"));
  // A name in neither folder must report Missing rather than any other state.
  EXPECT_EQ(files.pathState(sys + "tarnwick_nowhere.dll"), PathState::Missing);
  deleteFileIn(only64, true);
  // The second file was created without turning redirection off, so it is deleted directly.
  DeleteFileW(only32.c_str());
}

TEST_F(Win32Scan, FileNamesOutsideTheCodePageAreFound) {
  const auto dir = std::filesystem::temp_directory_path() / L"tarnwick 测试 ü";
  std::filesystem::create_directories(dir);
  createFileIn((dir / L"程序.exe").wstring(), false);
  const std::string path = fromWide((dir / L"程序.exe").wstring());
  EXPECT_EQ(platform_.ports().files.pathState(path), PathState::Exists);
  // A missing file, and a missing file in a missing folder, both report Missing.
  EXPECT_EQ(platform_.ports().files.pathState(fromWide((dir / L"没有.exe").wstring())), PathState::Missing);
  EXPECT_EQ(platform_.ports().files.pathState(fromWide((dir / L"无\\没有.exe").wstring())), PathState::Missing);
  std::filesystem::remove_all(dir);
}

TEST_F(Win32Scan, SystemFactsAreRead) {
  SystemInfo& system = platform_.ports().system;
  const std::string drive = GetSystemDrive(system);
  // The drive must be exactly a letter A to Z followed by a colon, for example "C:".
  ASSERT_EQ(drive.size(), 2u);
  EXPECT_EQ(drive[1], ':');
  EXPECT_TRUE(drive[0] >= 'A' && drive[0] <= 'Z');
  const std::string when = system.generalDateTimeText();
  EXPECT_GE(when.size(), 6u);
  // The date text must have no embedded NUL left over from a fixed-size buffer.
  EXPECT_EQ(when.find('\0'), std::string::npos);
  EXPECT_EQ(platform_.ports().files.isDirectory(system.applicationFolder()), true);
}

TEST_F(Win32Scan, ProfileCasesOnTheRealProfileFunctions) {
  const auto dir = std::filesystem::temp_directory_path() / ("tarnwick-ini-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(dir);
  // Runs the shared profile cases against the real profile functions, in a per-process folder that
  // is removed afterwards.
  testing::runProfileCases(platform_.ports().profile, platform_.ports().files, fromWide(dir.wstring()));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tarnwick
