/*
 * Checks WriteRegBackup against an in-memory PortableWorld. Each test seeds registry values,
 * builds an ErrorList of Finding rows that point at them, writes the backup, and compares the file
 * text with the result's status, path, form and per-row states. The backup takes each row's
 * current bytes from the registry, not the Finding's scanned text, so a value that is already gone
 * is left out. Several tests then delete the keys and restore through ImportRegBackup to check
 * that type and bytes come back. Each fresh world gives the same time, so its first backup lands
 * at kBackupPath.
 */
#include "repair/backup_writer.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "repair/backup_manager.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

using namespace std::string_literals;

using testing::PortableWorld;

// The name a fresh world's first backup gets: the world's date and time passed through
// BackupStamp, inside a RegBackups folder under the program's folder.
constexpr const char* kBackupPath = "C:\\Tarnwick\\RegBackups\\Backup (2026-12-13 9;05;07).reg";

// Builds a Finding the way a scan would. The writer finds the value through id, not through the
// key text, as the last test shows by replacing id on rows whose key and name say something else.
// errorType, type and lFound are fixed filler.
Finding row(std::string_view keyPath, std::string_view name, std::string_view data,
            RootKey root = kHkeyCurrentUser) {
  Finding f;
  f.errorType = "VALUE VALUE";
  f.root = GetRootKeyName(root);
  f.key = std::string(keyPath) + "\\" + std::string(name);
  f.value = std::string(data);
  f.id = {root, utf8ToUtf16(keyPath), utf8ToUtf16(name)};
  f.type = kRegSz;
  f.lFound = 2;
  return f;
}

// Little-endian UTF-16 bytes with nothing appended, so each case spells out its own NUL
// terminators; the "no terminator" case relies on this.
std::vector<uint8_t> utf16(std::u16string_view text) { return textToUtf16leBytes(text, false); }

// Status codes are ignored, so a missing key or value gives a default RegValue and the comparisons
// after it fail instead of aborting the loop.
RegValue valueOf(MemoryRegistry& registry, std::string_view path, std::string_view name) {
  RegKey key;
  RegValue v;
  registry.openKey(kHkeyCurrentUser, utf8ToUtf16(path), RegAccess::Read, key);
  registry.queryValue(key, utf8ToUtf16(name), v);
  return v;
}

// Slashes become hyphens and colons become semicolons, since colons cannot appear in a Windows
// file name. Single-digit fields stay unpadded, and a date without a time is converted too.
TEST(BackupStamp, MakesTheDateTimeTextFitForAFileName) {
  EXPECT_EQ(BackupStamp("2026/12/13 9:05:07"), "2026-12-13 9;05;07");
  EXPECT_EQ(BackupStamp("2026/1/2"), "2026-1-2");
}

// Rows keep list order, and a header starts whenever a row's key differs from the previous row's,
// compared with case. So the two adjacent A rows share a header, while A after B, and lower-case
// a, each get a new one. The default value is written as @, and quotes and backslashes in names
// and data are escaped with a backslash. Lines end in CRLF, and a blank line comes before each
// header.
TEST(WriteRegBackup, OrdinaryRowsComeOutExactlyInTheRegedit4Layout) {
  PortableWorld world;
  world.registry.setString(kHkeyCurrentUser, "Software\\A", "", "C:\\Gone\\a.exe");
  world.registry.setString(kHkeyCurrentUser, "Software\\A", "say \"hi\"", "\"C:\\Gone\\b.exe\" -x");
  world.registry.setString(kHkeyCurrentUser, "Software\\B", "n", "C:\\Gone\\c.dll");
  world.registry.setString(kHkeyCurrentUser, "Software\\A", "x", "C:\\Gone\\d.sys");
  // Key A, B, A again, and A spelled in lower case: four headers.
  const ErrorList list({row("Software\\A", "", "C:\\Gone\\a.exe"),
                        row("Software\\A", "say \"hi\"", "\"C:\\Gone\\b.exe\" -x"),
                        row("Software\\B", "n", "C:\\Gone\\c.dll"),
                        row("Software\\A", "x", "C:\\Gone\\d.sys"),
                        row("Software\\a", "", "C:\\Gone\\a.exe")});

  const BackupResult result = WriteRegBackup(world.ports(), list);

  ASSERT_EQ(result.status, BackupStatus::Written);
  EXPECT_EQ(result.path, kBackupPath);
  EXPECT_EQ(result.form, RegFileForm::Regedit4);
  EXPECT_EQ(world.readFile(kBackupPath),
            "REGEDIT4\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\A]\r\n"
            "@=\"C:\\\\Gone\\\\a.exe\"\r\n"
            "\"say \\\"hi\\\"\"=\"\\\"C:\\\\Gone\\\\b.exe\\\" -x\"\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\B]\r\n"
            "\"n\"=\"C:\\\\Gone\\\\c.dll\"\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\A]\r\n"
            "\"x\"=\"C:\\\\Gone\\\\d.sys\"\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\a]\r\n"
            "@=\"C:\\\\Gone\\\\a.exe\"\r\n");
}

// An empty list is still Written: the file is just the REGEDIT4 line, because blank lines appear
// only before a header.
TEST(WriteRegBackup, EmptyListAndTwoBackupsInOneSecond) {
  PortableWorld world;
  EXPECT_EQ(WriteRegBackup(world.ports(), ErrorList()).status, BackupStatus::Written);
  EXPECT_EQ(world.readFile(kBackupPath), "REGEDIT4\r\n");
  // The folder is reused, and the same second gives the next free name: no backup replaces
  // another.
  world.registry.setString(kHkeyCurrentUser, "K", "v", "C:\\Gone\\a.exe");
  const BackupResult second = WriteRegBackup(world.ports(), ErrorList({row("K", "v", "C:\\Gone\\a.exe")}));
  EXPECT_EQ(second.status, BackupStatus::Written);
  // A backup in the same second takes " (2)" before the extension, and the first file is left
  // untouched.
  EXPECT_EQ(second.path, "C:\\Tarnwick\\RegBackups\\Backup (2026-12-13 9;05;07) (2).reg");
  EXPECT_EQ(world.readFile(kBackupPath), "REGEDIT4\r\n");
  EXPECT_EQ(world.readFile(second.path), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"v\"=\"C:\\\\Gone\\\\a.exe\"\r\n");
}

// Every value comes back with its type and bytes through the program's own importer, and an
// ordinary row beside it keeps its plain line in either form.
TEST(WriteRegBackup, OtherValuesRestoreToTheSameTypeAndBytes) {
  // form is the layout the whole file is expected to take for that case.
  struct Case {
    const char* label;
    std::string path;
    std::string name;
    uint32_t type;
    std::vector<uint8_t> data;
    RegFileForm form;
  };
  // None of these values fits a plain quoted string line. The cases with text outside the code
  // page, and the odd-size case, expect Unicode5; the rest expect Regedit4.
  const std::vector<Case> cases = {
      {"multi-string", "Software\\T", "m", kRegMultiSz,
       utf16(u"C:\\Gone\\m.exe\0second\0third\0\0"s), RegFileForm::Regedit4},
      {"line break", "Software\\T", "n", kRegSz, utf16(u"C:\\Gone\\n.exe\r\nmore\0"s),
       RegFileForm::Regedit4},
      {"text after the terminator", "Software\\T", "j", kRegSz,
       utf16(u"C:\\Gone\\j.exe\0junk\0"s), RegFileForm::Regedit4},
      {"no terminator", "Software\\T", "t", kRegSz, utf16(u"C:\\Gone\\t.exe"), RegFileForm::Regedit4},
      {"expandable", "Software\\T", "e", kRegExpandSz, utf16(u"C:\\Gone\\%x%.exe\0"s),
       RegFileForm::Regedit4},
      {"data outside the code page", "Software\\T", "c", kRegSz,
       utf16(u"C:\\Gone\\程序.exe\0"s), RegFileForm::Unicode5},
      {"multi-string outside the code page", "Software\\T", "mc", kRegMultiSz,
       utf16(u"C:\\Gone\\a.exe\0Ω\0\0"s), RegFileForm::Unicode5},
      {"name outside the code page", "Software\\T", "名字", kRegSz,
       utf16(u"C:\\Gone\\a.exe\0"s), RegFileForm::Unicode5},
      {"key outside the code page", "Software\\键", "k", kRegSz,
       utf16(u"C:\\Gone\\a.exe\0"s), RegFileForm::Unicode5},
      {"odd size", "Software\\T", "o", kRegSz, {'C', 0, ':', 0, 'x'}, RegFileForm::Unicode5},
      {"name holding backslashes", "Software\\T", "C:\\Name\\x.exe", kRegSz,
       utf16(u"C:\\Gone\\a.exe\0"s), RegFileForm::Regedit4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PortableWorld world;
    world.registry.setRaw(kHkeyCurrentUser, c.path, c.name, c.type, c.data);
    world.registry.setString(kHkeyCurrentUser, "Software\\Plain", "p", "C:\\Gone\\p.exe");
    // The Finding's value text deliberately differs from the stored data, so matching bytes after
    // the restore prove that the backup read the registry.
    Finding other = row(c.path, c.name, "(as scanned)");
    const ErrorList list({other, row("Software\\Plain", "p", "C:\\Gone\\p.exe")});

    const BackupResult result = WriteRegBackup(world.ports(), list);
    ASSERT_EQ(result.status, BackupStatus::Written);
    EXPECT_EQ(result.form, c.form);
    const std::string bytes = world.readFile(kBackupPath);
    // A Unicode5 file is decoded after skipping its first two bytes, the byte-order mark; a
    // Regedit4 file is searched as it stands.
    const std::string text = c.form == RegFileForm::Regedit4
                                 ? bytes
                                 : utf16ToUtf8(utf16leBytesToText(
                                       reinterpret_cast<const uint8_t*>(bytes.data()) + 2, bytes.size() - 2));
    // The plain row must keep its quoted string line, after a blank line, in either form.
    EXPECT_NE(text.find("\r\n[HKEY_CURRENT_USER\\Software\\Plain]\r\n\"p\"=\"C:\\\\Gone\\\\p.exe\"\r\n"),
              std::string::npos);

    // The whole Software tree goes, so the import has to recreate the keys; valuesRestored must
    // count both rows.
    world.registry.deleteKeyTree(kHkeyCurrentUser, u"Software");
    const ImportReport imported = ImportRegBackup(world.ports(), kBackupPath);
    EXPECT_EQ(imported.status, ImportStatus::Restored);
    EXPECT_EQ(imported.valuesRestored, 2u);
    const RegValue back = valueOf(world.registry, c.path, c.name);
    EXPECT_EQ(back.type, c.type);
    EXPECT_EQ(back.data, c.data);
    EXPECT_EQ(valueOf(world.registry, "Software\\Plain", "p").data,
              utf16(u"C:\\Gone\\p.exe\0"s));
  }
}

// A missing value and a missing key both give Gone. Gone rows count in neither rowsWritten nor
// rowsNotSaved, yet rows still has one entry per list row, in list order.
TEST(WriteRegBackup, LeavesOutValuesThatAreAlreadyGone) {
  PortableWorld world;
  world.registry.setString(kHkeyCurrentUser, "K", "here", "C:\\Gone\\a.exe");
  const BackupResult result = WriteRegBackup(
      world.ports(), ErrorList({row("K", "gone", "C:\\Gone\\b.exe"), row("K", "here", "C:\\Gone\\a.exe"),
                                row("NoKey", "x", "C:\\Gone\\c.exe")}));
  ASSERT_EQ(result.status, BackupStatus::Written);
  EXPECT_EQ(result.rowsWritten, 1u);
  EXPECT_EQ(result.rowsNotSaved, 0u);
  ASSERT_EQ(result.rows.size(), 3u);
  EXPECT_EQ(result.rows[0].state, BackupRowState::Gone);
  EXPECT_EQ(result.rows[1].state, BackupRowState::Saved);
  EXPECT_EQ(result.rows[2].state, BackupRowState::Gone);
  EXPECT_EQ(world.readFile(kBackupPath), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\K]\r\n\"here\"=\"C:\\\\Gone\\\\a.exe\"\r\n");
}

// FolderFailed is reported when RegBackups cannot be made a folder, either because a plain file
// holds that name or because its parent is read-only; path then names the folder. WriteFailed is
// reported when the folder exists but is read-only; path then names the intended file. Each case
// also carries a row whose name holds a line break.
TEST(WriteRegBackup, ReportsEveryWayTheBackupCanFail) {
  struct Case {
    const char* label;
    std::function<void(PortableWorld&)> arrange;
    BackupStatus status;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"a plain file named RegBackups", [](PortableWorld& w) { w.touch("C:\\Tarnwick\\RegBackups", "x"); },
       BackupStatus::FolderFailed, "C:\\Tarnwick\\RegBackups"},
      {"the application folder is read-only",
       [](PortableWorld& w) { w.files.setReadOnly("C:\\Tarnwick"); }, BackupStatus::FolderFailed,
       "C:\\Tarnwick\\RegBackups"},
      {"the backup folder is read-only",
       [](PortableWorld& w) {
         w.files.createDirectory("C:\\Tarnwick\\RegBackups");
         w.files.setReadOnly("C:\\Tarnwick\\RegBackups");
       },
       BackupStatus::WriteFailed, kBackupPath},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PortableWorld world;
    world.registry.setString(kHkeyCurrentUser, "K", "v", "C:\\Gone\\a.exe");
    c.arrange(world);
    const BackupResult result = WriteRegBackup(
        world.ports(), ErrorList({row("K", "v", "C:\\Gone\\a.exe"), row("K", "a\nb", "C:\\Gone\\a.exe")}));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.path, c.path);
    // Nothing that failed is left to be offered for restoring.
    if (c.status != BackupStatus::FolderFailed) {
      // A failed write must leave no file at the backup path.
      EXPECT_EQ(world.files.pathState(kBackupPath), PathState::Missing);
    }
  }
}

// Names and data the .reg format cannot carry exactly are left out one by one, named in the
// result, and do not keep the other rows from their backup.
TEST(WriteRegBackup, RowsTheFormatCannotCarryAreLeftOutAlone) {
  PortableWorld world;
  // A lone high surrogate with no low half, which makes any string holding it ill-formed UTF-16.
  const std::u16string lone(1, char16_t(0xD800));
  struct Case {
    const char* label;
    ValueIdentity id;
    std::vector<uint8_t> data;
    BackupRowState state;
  };
  const std::vector<Case> cases = {
      {"a name with a line break", {kHkeyCurrentUser, u"K", u"a\nb"}, utf16(u"C:\\Gone\\a.exe\0"s),
       BackupRowState::Unexpressible},
      {"a name with a NUL", {kHkeyCurrentUser, u"K", u"run\0x"s}, utf16(u"C:\\Gone\\a.exe\0"s),
       BackupRowState::Unexpressible},
      {"a key with an unpaired surrogate", {kHkeyCurrentUser, u"K" + lone, u"v"},
       utf16(u"C:\\Gone\\a.exe\0"s), BackupRowState::Unexpressible},
      // String data keeps its bytes in hex form, so an unpaired surrogate there is no obstacle.
      {"data with an unpaired surrogate", {kHkeyCurrentUser, u"K", u"d"},
       utf16(u"C:\\Gone\\a" + lone + u".exe\0"), BackupRowState::Saved},
      {"an ordinary value", {kHkeyCurrentUser, u"K", u"run"}, utf16(u"C:\\Gone\\a.exe\0"s),
       BackupRowState::Saved},
  };
  std::vector<Finding> rows;
  for (const auto& c : cases) {
    world.registry.setRaw(c.id, kRegSz, c.data);
    // Key and name here are overwritten by id, so only the case's identity decides which value is
    // looked up.
    Finding f = row("K", "x", "C:\\Gone\\a.exe");
    f.id = c.id;
    rows.push_back(f);
  }
  const BackupResult result = WriteRegBackup(world.ports(), ErrorList(rows));
  ASSERT_EQ(result.status, BackupStatus::Written);
  EXPECT_EQ(result.form, RegFileForm::Unicode5);
  EXPECT_EQ(result.rowsWritten, 2u);
  // The two rows with bad names and the one with a bad key count as not saved; the other two are
  // written.
  EXPECT_EQ(result.rowsNotSaved, 3u);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    EXPECT_EQ(result.rows[i].state, cases[i].state);
    if (cases[i].state == BackupRowState::Saved) {
      // For a saved row, saved.data holds the exact bytes captured from the registry.
      EXPECT_EQ(result.rows[i].saved.data, cases[i].data);
    }
  }
  // What the file holds comes back byte for byte, and "run" is not confused with "run<NUL>x".
  world.registry.deleteKeyTree(kHkeyCurrentUser, u"K");
  const ImportReport imported = ImportRegBackup(world.ports(), result.path);
  EXPECT_EQ(imported.valuesRestored, 2u);
  EXPECT_TRUE(world.registry.hasValue(cases[3].id));
  EXPECT_TRUE(world.registry.hasValue(cases[4].id));
  // The "run" value is restored, while "run" followed by a NUL and "x" stays absent even though
  // its name begins the same way.
  EXPECT_FALSE(world.registry.hasValue(cases[1].id));
}

}  // namespace
}  // namespace tarnwick
