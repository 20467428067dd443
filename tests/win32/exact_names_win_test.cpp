// Names the Win32 functions cannot spell, made with the native registry calls as another
// program could make them, and a link key that points back at its own parent: the scan must
// list each value as itself and finish, and the repair must delete exactly the value a row
// names, or leave it and say so.
#include <windows.h>
#include <winternl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"
#include "repair/repair.h"
#include "repair/settings_store.h"
#include "support/native_names_win.h"

extern "C" {
NTSTATUS NTAPI NtOpenKeyEx(PHANDLE key, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes, ULONG options);
NTSTATUS NTAPI NtCreateKey(PHANDLE key, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes, ULONG titleIndex,
                           PUNICODE_STRING className, ULONG options, PULONG disposition);
NTSTATUS NTAPI NtQueryKey(HANDLE key, int infoClass, PVOID info, ULONG length, PULONG resultLength);
NTSTATUS NTAPI NtDeleteKey(HANDLE key);
}

namespace tarnwick {
namespace {

using namespace std::string_literals;
using testing::counted;
using testing::existsNative;

class Answers : public RepairObserver {
 public:
  MessageAnswer showMessage(const Message& m) override {
    messages.push_back(m.text);
    return MessageAnswer::Ok;
  }
  std::vector<std::string> messages;
};

class Win32ExactNames : public ::testing::Test {
 protected:
  void SetUp() override {
    base16_ = u"Software\\TarnwickTest\\Exact" + utf8ToUtf16(std::to_string(GetCurrentProcessId()));
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, toWide(base16_).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &base_, nullptr),
              ERROR_SUCCESS);
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    appFolder_ = fromWide(temp) + "TarnwickExact" + std::to_string(GetCurrentProcessId());
    std::filesystem::create_directories(std::filesystem::path(toWide(appFolder_)));
  }
  void TearDown() override {
    // The link goes first, opened as itself: a tree deletion that followed it would walk in a
    // circle, or delete what it points at.
    HANDLE link = nullptr;
    const std::u16string loop = u"loop";
    UNICODE_STRING name = counted(loop);
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE | OBJ_OPENLINK, base_, nullptr);
    if (NtOpenKeyEx(&link, DELETE | KEY_WOW64_64KEY, &attributes, 0) >= 0) {
      NtDeleteKey(link);
      CloseHandle(link);
    }
    if (nulKey_ != nullptr) {
      NtDeleteKey(nulKey_);
      CloseHandle(nulKey_);
    }
    RegCloseKey(base_);
    platform_.ports().registry.deleteKeyTree(kHkeyCurrentUser, base16_);
    std::filesystem::remove_all(std::filesystem::path(toWide(appFolder_)));
  }

  void setNative(HANDLE key, const std::u16string& name, const std::u16string& data) {
    ASSERT_TRUE(testing::setNativeString(key, name, data));
  }

  // A link key named "loop" below the base that points at the base itself.
  void makeLoop() {
    HKEY link = nullptr;
    ASSERT_EQ(RegCreateKeyExW(base_, L"loop", 0, nullptr, REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &link, nullptr),
              ERROR_SUCCESS);
    char info[2048];
    ULONG got = 0;
    ASSERT_GE(NtQueryKey(base_, 3 /* KeyNameInformation */, info, sizeof info, &got), 0);
    ULONG length = 0;
    memcpy(&length, info, sizeof length);
    ASSERT_EQ(RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK,
                             reinterpret_cast<const BYTE*>(info + sizeof length), length),
              ERROR_SUCCESS);
    RegCloseKey(link);
    HKEY followed = nullptr;
    const std::wstring through = toWide(base16_) + L"\\loop\\loop";
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, through.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &followed),
              ERROR_SUCCESS) << "the link should lead back to its parent";
    RegCloseKey(followed);
  }

  // Our rows only: the prefix may hold broken references of its own.
  ErrorList scanOwnRows(Ports& ports, int32_t* reason) {
    ScanObserver quiet;
    ScanSession session(ports, quiet);
    EXPECT_EQ(session.start(), ScanStart::Started);
    *reason = session.lastReason();
    ErrorList list;
    for (const auto& f : session.findings()) {
      if (f.id.root == kHkeyCurrentUser && f.id.keyPath.rfind(base16_, 0) == 0) list.add(f);
    }
    return list;
  }

  Win32Platform platform_;
  std::u16string base16_;
  HKEY base_ = nullptr;
  HANDLE nulKey_ = nullptr;
  std::string appFolder_;
};

TEST_F(Win32ExactNames, ScanAndRepairGoByTheExactName) {
  const std::u16string lone(1, char16_t(0xD800));
  const std::u16string withNul = u"run\0x"s;
  setNative(base_, u"run", u"C:\\TarnwickMissing\\a.exe");
  setNative(base_, withNul, u"C:\\TarnwickMissing\\b.exe");
  setNative(base_, u"v" + lone, u"C:\\TarnwickMissing\\c.exe");
  {
    HKEY sub = nullptr;
    ASSERT_EQ(RegCreateKeyExW(base_, toWide(u"k" + lone).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &sub, nullptr),
              ERROR_SUCCESS);
    setNative(sub, u"w", u"C:\\TarnwickMissing\\d.exe");
    RegCloseKey(sub);
  }
  {
    const std::u16string keyName = u"sub\0k"s;
    UNICODE_STRING n = counted(keyName);
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &n, OBJ_CASE_INSENSITIVE, base_, nullptr);
    ASSERT_GE(NtCreateKey(&nulKey_, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &attributes, 0, nullptr, 0, nullptr), 0);
    setNative(nulKey_, u"n", u"C:\\TarnwickMissing\\e.exe");
  }
  makeLoop();

  Ports& ports = platform_.ports();
  int32_t reason = -1;
  ErrorList list = scanOwnRows(ports, &reason);
  EXPECT_EQ(reason, 0);
  // Each value once: the link did not lead the walk back into the base.
  std::vector<std::string> keys;
  for (size_t i = 0; i < list.size(); ++i) keys.push_back(list.row(i).key);
  std::sort(keys.begin(), keys.end());
  const std::string b = utf16ToUtf8(base16_);
  const std::vector<std::string> expected = {b + "\\k<U+D800>\\w", b + "\\run", b + "\\run<U+0000>x",
                                             b + "\\sub<U+0000>k\\n", b + "\\v<U+D800>"};
  EXPECT_EQ(keys, expected);

  // With the backup on, only "run" can be saved exactly; the rest stays and is named.
  const std::string ini = appFolder_ + "\\ro.ini";
  WriteIniString(ports.profile, ini, kSectionSettings, kKeyBackupBeforeFix, "1");
  RelocatedSystemInfo folder(ports.system, appFolder_);
  Ports local{ports.registry, ports.files, ports.profile, folder, ports.codePage};
  Answers answers;
  Repair repair(local, answers);
  RepairReport report = repair.run(list);
  ASSERT_EQ(report.outcome, RepairOutcome::Finished);
  EXPECT_EQ(report.repaired, 1u);
  EXPECT_EQ(report.notBackedUp.size(), 4u);
  EXPECT_FALSE(existsNative(base_, u"run"));
  EXPECT_TRUE(existsNative(base_, withNul));
  EXPECT_TRUE(existsNative(base_, u"v" + lone));
  EXPECT_TRUE(existsNative(nulKey_, u"n"));

  // Without a backup every row deletes its own value and nothing else.
  report = repair.run(list, BackupChoice::Never);
  EXPECT_EQ(report.repaired, 5u);
  EXPECT_EQ(report.failed, 0u);
  EXPECT_FALSE(existsNative(base_, withNul));
  EXPECT_FALSE(existsNative(base_, u"v" + lone));
  EXPECT_FALSE(existsNative(nulKey_, u"n"));
  ErrorList again = scanOwnRows(ports, &reason);
  EXPECT_EQ(again.size(), 0u);
}

// HKEY_CLASSES_ROOT joins the user's classes and the machine's. A key the W functions cannot
// spell, living in the user's classes, is reached through the root as the view shows it, and a
// row there is deleted, not counted as "already gone" while its value stays.
TEST_F(Win32ExactNames, AUserClassKeyWithANulIsReachedThroughTheClassesRoot) {
  const std::u16string top = u"TarnwickExactClasses" + utf8ToUtf16(std::to_string(GetCurrentProcessId()));
  HKEY userClasses = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, toWide(u"Software\\Classes\\" + top).c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &userClasses, nullptr),
            ERROR_SUCCESS);
  const std::u16string keyName = u"sub\0k"s;
  HANDLE nul = nullptr;
  {
    UNICODE_STRING n = counted(keyName);
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &n, OBJ_CASE_INSENSITIVE, userClasses, nullptr);
    ASSERT_GE(NtCreateKey(&nul, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &attributes, 0, nullptr, 0, nullptr), 0);
  }
  setNative(nul, u"n", u"C:\\TarnwickMissing\\f.exe");

  Registry& registry = platform_.ports().registry;
  const std::u16string path = top + u"\\" + keyName;
  RegKey key;
  EXPECT_EQ(registry.openKey(kHkeyClassesRoot, path, RegAccess::Read, key), RegStatus::Ok);
  key.reset();
  EXPECT_EQ(registry.openKey(kHkeyClassesRoot, top + u"\\none\0k"s, RegAccess::Read, key), RegStatus::NotFound);

  ErrorList list;
  Finding row;
  row.errorType = "VALUE VALUE";
  row.root = "HKEY_CLASSES_ROOT";
  row.key = utf16ToUtf8(top) + "\\sub<U+0000>k\\n";
  row.value = "C:\\TarnwickMissing\\f.exe";
  row.id = ValueIdentity{kHkeyClassesRoot, path, u"n"};
  row.type = REG_SZ;
  row.lFound = 2;
  list.add(row);
  RelocatedSystemInfo folder(platform_.ports().system, appFolder_);
  Ports local{registry, platform_.ports().files, platform_.ports().profile, folder, platform_.ports().codePage};
  Answers answers;
  Repair repair(local, answers);
  const RepairReport report = repair.run(list, BackupChoice::Never);
  EXPECT_EQ(report.repaired, 1u);
  EXPECT_FALSE(existsNative(nul, u"n"));

  NtDeleteKey(nul);
  CloseHandle(nul);
  RegCloseKey(userClasses);
  RegDeleteKeyW(HKEY_CURRENT_USER, toWide(u"Software\\Classes\\" + top).c_str());
}

}  // namespace
}  // namespace tarnwick
