/*
 * Tests the row actions on one finding: the clipboard text, the CSV and tab-separated exports of a
 * whole list, and opening the registry editor at a row's key. Findings are built by one helper, so
 * each test compares the actions' output against literal text. Rows left out or marked repaired
 * fill the export's status column.
 */
#include "app/row_actions.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_shell.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

using namespace std::string_literals;

// Builds a finding whose error type, string type and lFound are fixed; only the root, identity,
// data and missing file vary between rows.
Finding row(std::string root, RootKey rootKey, std::u16string path, std::u16string name, std::string value,
            std::string missing) {
  Finding f;
  f.errorType = "VALUE VALUE";
  f.root = std::move(root);
  f.key = utf16ToUtf8(path) + "\\" + displayText(name);
  f.value = std::move(value);
  f.id = ValueIdentity{rootKey, std::move(path), std::move(name)};
  f.type = kRegSz;
  f.lFound = 2;
  f.missingFile = std::move(missing);
  return f;
}

TEST(RowActions, TheClipboardGetsKeyNameDataAndMissingFile) {
  const Finding f = row("HKEY_CURRENT_USER", kHkeyCurrentUser, u"Software\\A", u"run", "\"C:\\Gone\\a.exe\" /x",
                        "C:\\Gone\\a.exe");
  // Root and path are joined by a backslash, then the name, the data and the missing file follow,
  // each after a CRLF.
  EXPECT_EQ(rowClipboardText(f), "HKEY_CURRENT_USER\\Software\\A\r\nrun\r\n\"C:\\Gone\\a.exe\" /x\r\nC:\\Gone\\a.exe");
}

TEST(RowActions, ExportedListsKeepAwkwardTextsWhole) {
  ErrorList list;
  list.add(row("HKEY_CURRENT_USER", kHkeyCurrentUser, u"Software\\逗号,引号", u"a \"quoted\" name",
               "C:\\Gone\\a.exe,\r\nsecond line", "C:\\Gone\\a.exe"));
  list.add(row("HKEY_LOCAL_MACHINE", kHkeyLocalMachine, u"SOFTWARE\\B", u"", "C:\\Gone\\b\t.dll", "C:\\Gone\\b\t.dll"));
  // The s suffix keeps the embedded null in the name; without it the literal would end at "run".
  list.add(row("HKEY_USERS", kHkeyUsers, u"S-1-5-21-2\\C", u"run\0x"s, "C:\\Gone\\c.exe", "C:\\Gone\\c.exe"));
  // Row 1 gets the 不修复 status and row 2 gets 已修复; row 0 keeps an empty last field.
  list.setLeftOut(1, true);
  list.setMark(2, RowMark::Repaired);

  const std::string csv = exportRows(list, ExportFormat::Csv);
  // The CSV opens with a UTF-8 byte order mark. Fields holding a comma, quote or line break are
  // quoted with inner quotes doubled, while a tab alone leaves a field bare.
  EXPECT_EQ(csv,
            "\xEF\xBB\xBF错误类型,错误源,错误项目,值名称,错误数据,缺少文件,状态\r\n"
            "VALUE VALUE,HKEY_CURRENT_USER,\"HKEY_CURRENT_USER\\Software\\逗号,引号\",\"a \"\"quoted\"\" name\","
            "\"C:\\Gone\\a.exe,\r\nsecond line\",C:\\Gone\\a.exe,\r\n"
            "VALUE VALUE,HKEY_LOCAL_MACHINE,HKEY_LOCAL_MACHINE\\SOFTWARE\\B,,C:\\Gone\\b\t.dll,C:\\Gone\\b\t.dll,不修复\r\n"
            "VALUE VALUE,HKEY_USERS,HKEY_USERS\\S-1-5-21-2\\C,run<U+0000>x,C:\\Gone\\c.exe,C:\\Gone\\c.exe,已修复\r\n");

  const std::string text = exportRows(list, ExportFormat::Text);
  const std::vector<std::string> lines = splitLines(text);
  ASSERT_EQ(lines.size(), 4u);  // a header and one line a row, whatever the fields hold
  // In the text form, the CRLF inside the data becomes two spaces, so each row stays on one line.
  EXPECT_EQ(lines[1],
            "VALUE VALUE\tHKEY_CURRENT_USER\tHKEY_CURRENT_USER\\Software\\逗号,引号\ta \"quoted\" name\t"
            "C:\\Gone\\a.exe,  second line\tC:\\Gone\\a.exe\t");
  EXPECT_EQ(lines[2].substr(lines[2].rfind('\t') + 1), "不修复");
}

TEST(RowActions, TheRegistryEditorIsToldTheKeyThenStarted) {
  testing::PortableWorld world;
  MemoryShell shell;
  shell.handlers.insert(".exe");
  const Finding f = row("HKEY_LOCAL_MACHINE", kHkeyLocalMachine, u"SOFTWARE\\Vendor\\App", u"Path", "C:\\Gone\\x.exe",
                        "C:\\Gone\\x.exe");
  // The ".exe" handler registered above is what lets the shell report Started.
  EXPECT_EQ(openInRegistryEditor(world.ports(), shell, f), ShellOpenStatus::Started);
  EXPECT_EQ(shell.opened, std::vector<std::string>{"C:\\windows\\regedit.exe"});
  RegKey key;
  ASSERT_EQ(world.registry.openKey(kHkeyCurrentUser, kRegeditSettingsKey, RegAccess::Read, key), RegStatus::Ok);
  RegValue last;
  ASSERT_EQ(world.registry.queryValue(key, u"LastKey", last), RegStatus::Ok);
  // LastKey holds UTF-16LE bytes: the path behind a "Computer\" prefix, ending in one null
  // character.
  EXPECT_EQ(utf16leBytesToText(last.data.data(), last.data.size()),
            u"Computer\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\App"s + u'\0');
}

}  // namespace
}  // namespace tarnwick
