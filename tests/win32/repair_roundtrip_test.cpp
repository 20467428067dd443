// Scan, repair with a backup, and restore on the real registry (Wine): every kind of value the
// scan can list must come back with its type and bytes, through the program's own importer and
// through the shell's handler for registry files (Wine's regedit).
#include <windows.h>

#include <aclapi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <tuple>

#include "platform/shell.h"
#include "platform/text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"
#include "repair/backup_manager.h"
#include "repair/repair.h"
#include "repair/settings_store.h"

namespace tarnwick {
namespace {

using namespace std::string_literals;

// Records the text of every message it is shown and answers Ok to a message that offers only Ok,
// Yes to any other, so repair and restore confirmations go ahead and a test can check the last
// message afterwards.
class Answers : public RepairObserver, public BackupPageObserver {
 public:
  MessageAnswer showMessage(const Message& m) override {
    messages.push_back(m.text);
    return m.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
  }
  std::vector<std::string> messages;
};

// Every value below a key, by path and name, with type and bytes.
using Snapshot = std::map<std::pair<std::string, std::u16string>, std::pair<uint32_t, std::vector<uint8_t>>>;

// Fills the map depth-first, keyed by full path and value name. Each key's child names are
// collected before recursing, so the nested opens never run between this key's own enumKey calls.
// A path that cannot be opened adds nothing, so a deleted or empty key leaves no trace in the map.
void snapshot(Registry& reg, const std::string& path, Snapshot& out) {
  RegKey key;
  if (reg.openKey(kHkeyCurrentUser, utf8ToUtf16(path), RegAccess::Read, key) != RegStatus::Ok) return;
  RegValueEntry v;
  for (uint32_t i = 0; reg.enumValue(key, i, v) == RegStatus::Ok; ++i) out[{path, v.name}] = {v.type, v.data};
  std::u16string name;
  std::vector<std::string> children;
  for (uint32_t i = 0; reg.enumKey(key, i, name) == RegStatus::Ok; ++i) children.push_back(utf16ToUtf8(name));
  for (const auto& c : children) snapshot(reg, path + "\\" + c, out);
}

// While it lives, everyone may read the key but nobody set or delete its values.
class WriteDeniedKey {
 public:
  // Only WRITE_DAC is needed on the handle, because it is used just to replace the DACL. The new
  // rights leave out KEY_SET_VALUE, so setting or deleting values is refused while reading still
  // works.
  explicit WriteDeniedKey(const std::string& path) : path_(toWide(path)) {
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, WRITE_DAC | KEY_WOW64_64KEY, &key_),
              ERROR_SUCCESS);
    setAccess(KEY_READ | WRITE_DAC | DELETE);
  }
  // Full access is granted again before closing, so that TearDown's deleteKeyTree can remove the
  // key.
  ~WriteDeniedKey() {
    setAccess(KEY_ALL_ACCESS);
    if (key_ != nullptr) RegCloseKey(key_);
  }
  WriteDeniedKey(const WriteDeniedKey&) = delete;
  WriteDeniedKey& operator=(const WriteDeniedKey&) = delete;

  // What opening the key for setting values answers: ERROR_ACCESS_DENIED where the platform
  // enforces the key's security.
  LONG probe() const {
    // The handle exists only for the probe and is closed at once, whatever the outcome.
    HKEY probe = nullptr;
    const LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &probe);
    if (probe != nullptr) RegCloseKey(probe);
    return rc;
  }

 private:
  // Replaces the key's whole DACL with a single Everyone entry. SET_ACCESS with no old ACL means
  // nothing earlier is merged in. If the open in the constructor failed, key_ is null and nothing
  // is changed.
  void setAccess(DWORD rights) {
    if (key_ == nullptr) return;
    EXPLICIT_ACCESS_W ea{};
    ea.grfAccessPermissions = rights;
    ea.grfAccessMode = SET_ACCESS;
    ea.grfInheritance = NO_INHERITANCE;
    ea.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    ea.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    // A writable array, because ptstrName is not a pointer to const.
    wchar_t everyone[] = L"EVERYONE";
    ea.Trustee.ptstrName = everyone;
    PACL acl = nullptr;
    // A failed ASSERT leaves this void function early, before any security is set.
    ASSERT_EQ(SetEntriesInAclW(1, &ea, nullptr, &acl), ERROR_SUCCESS);
    SECURITY_DESCRIPTOR sd;
    InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
    EXPECT_EQ(RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, &sd), ERROR_SUCCESS);
    LocalFree(acl);
  }

  std::wstring path_;
  // Stays null when the constructor's open fails.
  HKEY key_ = nullptr;
};

class Win32RepairRoundTrip : public ::testing::Test {
 protected:
  // The key and folder names carry the process id. Both are removed before use so that leftovers
  // from an earlier run with the same id cannot change the counts.
  void SetUp() override {
    base_ = "Software\\TarnwickTest\\Repair" + std::to_string(GetCurrentProcessId());
    registry().deleteKeyTree(kHkeyCurrentUser, utf8ToUtf16(base_));
    wchar_t temp[MAX_PATH + 1];
    // GetTempPathW returns the folder with a trailing backslash, so the name can be appended
    // directly.
    GetTempPathW(MAX_PATH + 1, temp);
    // This folder replaces the application folder through RelocatedSystemInfo; backups,
    // history.log and ro.ini are written there.
    appFolder_ = fromWide(temp) + "TarnwickRepair" + std::to_string(GetCurrentProcessId());
    std::filesystem::remove_all(std::filesystem::path(toWide(appFolder_)));
    std::filesystem::create_directories(std::filesystem::path(toWide(appFolder_)));
  }
  void TearDown() override {
    registry().deleteKeyTree(kHkeyCurrentUser, utf8ToUtf16(base_));
    std::filesystem::remove_all(std::filesystem::path(toWide(appFolder_)));
  }

  Registry& registry() { return platform_.ports().registry; }

  // Creates the key if it is missing. An empty sub means base_ itself.
  void set(const std::string& sub, const std::u16string& name, uint32_t type, const std::vector<uint8_t>& data) {
    RegKey key;
    ASSERT_EQ(registry().createKey(kHkeyCurrentUser, utf8ToUtf16(sub.empty() ? base_ : base_ + "\\" + sub), key),
              RegStatus::Ok);
    ASSERT_EQ(registry().setValue(key, name, type, data), RegStatus::Ok);
  }
  void setText(const std::string& sub, const std::u16string& name, const std::u16string& text) {
    set(sub, name, kRegSz, textToUtf16leBytes(text, true));
  }

  // The broken references under the test key, as the scan lists them (the prefix may hold
  // others, which the test must leave alone).
  ErrorList scanOwnRows(Ports& ports) {
    ScanObserver quiet;
    ScanSession session(ports, quiet);
    // The history is loaded before the scan starts.
    session.loadHistory();
    EXPECT_EQ(session.start(), ScanStart::Started);
    ErrorList list;
    for (const auto& f : session.findings()) {
      // rfind(prefix, 0) == 0 is a starts-with test on the key path. Only HKCU rows below this
      // process's key are kept.
      if (f.id.root == kHkeyCurrentUser && f.id.keyPath.rfind(utf8ToUtf16(base_), 0) == 0) list.add(f);
    }
    return list;
  }

  Win32Platform platform_;
  std::string base_;
  std::string appFolder_;
};

// The "open" command of .reg files as Windows registers it, to Wine's regedit. Wine's classes
// root does not show HKCU\Software\Classes, so it goes into the machine's classes, and is
// taken away again unless the prefix had one of its own.
struct RegAssociation {
  // If HKCR\.reg already exists, the prefix's own association is used, and the destructor also
  // leaves everything alone. Otherwise .reg is pointed at a new class whose open command runs
  // regedit with /s on the file.
  RegAssociation() {
    HKEY probe = nullptr;
    existed = RegOpenKeyExW(HKEY_CLASSES_ROOT, L".reg", 0, KEY_READ, &probe) == ERROR_SUCCESS;
    if (probe) RegCloseKey(probe);
    if (existed) return;
    const wchar_t* command = L"regedit.exe /s \"%1\"";
    // sizeof on the wide literal counts its terminating NUL in bytes, as REG_SZ data needs.
    RegSetKeyValueW(HKEY_CLASSES_ROOT, L".reg", nullptr, REG_SZ, L"TarnwickTest.regfile",
                    sizeof(L"TarnwickTest.regfile"));
    RegSetKeyValueW(HKEY_CLASSES_ROOT, L"TarnwickTest.regfile\\shell\\open\\command", nullptr,
                    REG_SZ, command, static_cast<DWORD>((wcslen(command) + 1) * sizeof(wchar_t)));
  }
  // Removes only what the constructor wrote, and only when it wrote it.
  ~RegAssociation() {
    if (existed) return;
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L"TarnwickTest.regfile");
    RegDeleteKeyW(HKEY_CLASSES_ROOT, L"TarnwickTest.regfile");
    RegDeleteTreeW(HKEY_CLASSES_ROOT, L".reg");
    RegDeleteKeyW(HKEY_CLASSES_ROOT, L".reg");
  }
  bool existed = false;
};

// Runs each case on a fresh key and folder: two file forms, each restored in two ways.
TEST_F(Win32RepairRoundTrip, EveryKindOfValueComesBackThroughBothImporters) {
  enum class Via { Importer, Shell };
  struct Case {
    const char* label;
    bool outsideCodePage;
    Via via;
  };
  const Case cases[] = {{"REGEDIT4 file, program's importer", false, Via::Importer},
                        {"REGEDIT4 file, shell and regedit", false, Via::Shell},
                        {"Unicode file, program's importer", true, Via::Importer},
                        {"Unicode file, shell and regedit", true, Via::Shell}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Calling TearDown and then SetUp resets the key and folder between cases. The fixture still
    // runs them once around the whole test.
    TearDown();
    SetUp();
    // Broken rows expected: plain, multi, line break, the default value, the quoted name, named
    // twice and expandable, which makes 8. With unicode added it makes 9.
    setText("", u"plain", u"C:\\TarnwickMissing\\plain.exe");
    set("", u"multi", kRegMultiSz, textToUtf16leBytes(u"C:\\TarnwickMissing\\multi.exe\0second\0third\0"s, true));
    setText("", u"line break", u"C:\\TarnwickMissing\\nl.exe\r\nsecond line");
    setText("Default", u"", u"\"C:\\TarnwickMissing\\default.exe\" %1");
    setText("Named", u"dir\\na\"me", u"C:\\TarnwickMissing\\q.dll");
    // Listed twice, by name and by data: the second deletion finds it gone.
    setText("Named", u"C:\\TarnwickMissing\\named.exe", u"C:\\TarnwickMissing\\named.exe");
    // Only this value needs a character outside the code page, and it is what switches the backup
    // to the Unicode form.
    if (c.outsideCodePage) setText("", u"unicode", u"C:\\TarnwickMissing\\程序\\тест.exe");
    // Judged by its expansion, written back as hex(2).
    set("", u"expandable", kRegExpandSz, textToUtf16leBytes(u"%SystemRoot%\\TarnwickMissing\\exp.dll", true));
    // Left alone: references that exist, a value without a path, a number.
    setText("", u"valid", utf8ToUtf16(platform_.ports().system.systemDirectory() + "\\kernel32.dll"));
    set("", u"valid expandable", kRegExpandSz, textToUtf16leBytes(u"%SystemRoot%\\system32\\kernel32.dll", true));
    setText("", u"no path", u"hello");
    set("", u"number", kRegDword, {1, 2, 3, 4});
    Snapshot before;
    snapshot(registry(), base_, before);

    // Every port is the real one except system, which moves the application folder into
    // appFolder_.
    RelocatedSystemInfo system(platform_.ports().system, appFolder_);
    Ports ports{platform_.ports().registry, platform_.ports().files, platform_.ports().profile, system,
                platform_.ports().codePage};
    ErrorList list = scanOwnRows(ports);
    ASSERT_EQ(list.size(), c.outsideCodePage ? 9u : 8u);

    Answers answers;
    Repair repair(ports, answers);
    // BackupChoice::Always makes the repair write a backup, whose path and form the report
    // carries.
    const RepairReport report = repair.run(list, BackupChoice::Always);
    ASSERT_EQ(report.outcome, RepairOutcome::Finished);
    EXPECT_EQ(report.repaired, list.size());
    EXPECT_EQ(report.failed, 0u);
    EXPECT_EQ(report.backup.form, c.outsideCodePage ? RegFileForm::Unicode5 : RegFileForm::Regedit4);

    Snapshot after;
    snapshot(registry(), base_, after);
    // Expected state: the snapshot from before, minus each listed row. The named value appears
    // twice in the list, and the second erase of the same key does nothing. That leaves the four
    // values the scan must not list.
    Snapshot expectedAfter = before;
    for (size_t i = 0; i < list.size(); ++i) {
      expectedAfter.erase({utf16ToUtf8(list.row(i).id.keyPath), list.row(i).id.valueName});
    }
    EXPECT_EQ(after, expectedAfter);
    EXPECT_EQ(expectedAfter.size(), 4u);

    if (c.via == Via::Importer) {
      const ImportReport imported = ImportRegBackup(ports, report.backup.path);
      EXPECT_EQ(imported.status, ImportStatus::Restored);
    } else {
      // The association lives only for this branch. keepStartedProcess lets waitForLastOpen wait
      // up to 60000 ms for regedit to finish before the registry is compared.
      RegAssociation association;
      std::unique_ptr<Shell> shell = makeWin32Shell(/*keepStartedProcess=*/true);
      ASSERT_TRUE(shell->hasOpenHandler(".reg"));
      BackupManager manager(ports, *shell, answers);
      manager.refresh();
      // The folder was emptied in SetUp, so the one backup just written is row 0.
      ASSERT_EQ(manager.rows().size(), 1u);
      EXPECT_EQ(manager.restoreBackup(0), RestoreOutcome::HandedToShell);
      EXPECT_TRUE(shell->waitForLastOpen(60000));
    }
    Snapshot restored;
    snapshot(registry(), base_, restored);
    // A restore must bring back every removed value with its type and bytes, and change nothing
    // else.
    EXPECT_EQ(restored, before);
  }
}

TEST_F(Win32RepairRoundTrip, WithoutAHandlerTheShellSaysSo) {
  HKEY probe = nullptr;
  // The check needs a prefix with no .reg class at all, so the test is skipped when one exists.
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L".reg", 0, KEY_READ, &probe) == ERROR_SUCCESS) {
    RegCloseKey(probe);
    GTEST_SKIP() << "this prefix has a handler for .reg files";
  }
  std::unique_ptr<Shell> shell = makeWin32Shell();
  EXPECT_FALSE(shell->hasOpenHandler(".reg"));
}

// A key whose security lets everyone read it but nobody set or delete its values.
TEST_F(Win32RepairRoundTrip, AKeyWithoutRightsIsReportedNotLoggedNotCounted) {
  // Both values point at missing files. Only Locked is then made unwritable.
  setText("Locked", u"v", u"C:\\TarnwickMissing\\locked.exe");
  setText("Open", u"v", u"C:\\TarnwickMissing\\open.exe");
  WriteDeniedKey locked(base_ + "\\Locked");
  const LONG rc = locked.probe();
  // The test goes on only where the platform enforces the key's security.
  if (rc == ERROR_SUCCESS) GTEST_SKIP() << "Wine does not enforce the key's security here";
  ASSERT_EQ(rc, ERROR_ACCESS_DENIED);

  RelocatedSystemInfo system(platform_.ports().system, appFolder_);
  Ports ports{platform_.ports().registry, platform_.ports().files, platform_.ports().profile, system,
              platform_.ports().codePage};
  ErrorList list = scanOwnRows(ports);
  ASSERT_EQ(list.size(), 2u);
  Answers answers;
  Repair repair(ports, answers);
  // No backup is made, so the counts, history and messages come only from the deletions
  // themselves.
  const RepairReport report = repair.run(list, BackupChoice::Never);
  EXPECT_EQ(report.repaired, 1u);
  EXPECT_EQ(report.failed, 1u);
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].status, RegStatus::AccessDenied);
  // The failed row's error column carries the failure text, and it is the Locked row.
  EXPECT_EQ(list.errorColumnText(report.failures[0].row), "修复失败");
  EXPECT_EQ(list.row(report.failures[0].row).id.keyPath, utf8ToUtf16(base_ + "\\Locked"));
  EXPECT_EQ(answers.messages.back(), "1 个错误已修复。\r\n1 个错误修复失败，未能删除。");
  std::string history;
  // The history gets one CRLF-ended line for the one value actually removed. The locked one is not
  // logged.
  ports.files.readFile(appFolder_ + "\\history.log", history);
  EXPECT_EQ(history, "C:\\TarnwickMissing\\open.exe\r\n");
  // FixedCount in ro.ini counts only the successful deletion.
  EXPECT_EQ(ReadIniString(ports.profile, appFolder_ + "\\ro.ini", "Records", "FixedCount"), "1");
  Snapshot left;
  snapshot(registry(), base_, left);
  EXPECT_EQ(left.count({base_ + "\\Locked", u"v"}), 1u);
  EXPECT_EQ(left.count({base_ + "\\Open", u"v"}), 0u);
}

// A restore that meets a key it may not write puts back every value it wrote before; a value
// that already holds the file's type and bytes is not written, so such a key restores fine
// when it holds what the file says.
TEST_F(Win32RepairRoundTrip, ARestoreThatCannotWriteEverythingPutsBackWhatItWrote) {
  // Open already holds a value the file will change. Locked holds exactly what the file says for
  // v.
  setText("Open", u"a", u"old");
  setText("Locked", u"v", u"same");
  WriteDeniedKey locked(base_ + "\\Locked");
  const LONG rc = locked.probe();
  if (rc == ERROR_SUCCESS) GTEST_SKIP() << "Wine does not enforce the key's security here";
  ASSERT_EQ(rc, ERROR_ACCESS_DENIED);

  RelocatedSystemInfo system(platform_.ports().system, appFolder_);
  Ports ports{platform_.ports().registry, platform_.ports().files, platform_.ports().profile, system,
              platform_.ports().codePage};
  const std::string key = "HKEY_CURRENT_USER\\" + base_;
  const std::string file = appFolder_ + "\\b.reg";
  // Sections are handled in file order: Open (a changed, b added), New (created, n added), then
  // Locked. There v matches and is skipped, while w is refused.
  ASSERT_EQ(ports.files.writeFile(file, "REGEDIT4\r\n\r\n[" + key + "\\Open]\r\n\"a\"=\"new\"\r\n\"b\"=\"added\"\r\n"
                                        "\r\n[" + key + "\\New]\r\n\"n\"=\"x\"\r\n"
                                        "\r\n[" + key + "\\Locked]\r\n\"v\"=\"same\"\r\n\"w\"=\"z\"\r\n"),
            FileStatus::Ok);
  Snapshot before;
  snapshot(registry(), base_, before);
  // The three values written before the refusal (a, b, n) are all put back, so none are left
  // unrestored.
  ImportReport report = ImportRegBackup(ports, file);
  EXPECT_EQ(report.status, ImportStatus::NotRestored);
  EXPECT_EQ(report.failure, key + "\\Locked: access denied");
  EXPECT_EQ(report.valuesWritten, 3u);
  EXPECT_EQ(report.valuesNotPutBack, 0u);
  EXPECT_EQ(report.keysCreated, 1u);  // the new key stays, empty
  Snapshot after;
  snapshot(registry(), base_, after);
  // The empty New key adds no entries to a snapshot, so the registry compares equal to before even
  // though the key remains.
  EXPECT_EQ(after, before);

  // Locked comes first here and holds only the matching v. Since v is never written, the locked
  // key causes no failure.
  ASSERT_EQ(ports.files.writeFile(file, "REGEDIT4\r\n\r\n[" + key + "\\Locked]\r\n\"v\"=\"same\"\r\n"
                                        "\r\n[" + key + "\\Open]\r\n\"a\"=\"new\"\r\n"),
            FileStatus::Ok);
  report = ImportRegBackup(ports, file);
  EXPECT_EQ(report.status, ImportStatus::Restored);
  // Both values count as restored, and v also counts as unchanged.
  EXPECT_EQ(report.valuesRestored, 2u);
  EXPECT_EQ(report.valuesUnchanged, 1u);
  Snapshot restored;
  snapshot(registry(), base_, restored);
  EXPECT_EQ((restored[{base_ + "\\Open", u"a"}]), (std::pair<uint32_t, std::vector<uint8_t>>{
                                                      kRegSz, textToUtf16leBytes(u"new", true)}));
}

}  // namespace
}  // namespace tarnwick
