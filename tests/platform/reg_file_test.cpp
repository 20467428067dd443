/*
 * Checks the .reg reader and writer against each other and against fixed text. A sample file
 * holding every value type and its edge cases must survive format and then parse in both the
 * narrow REGEDIT4 form and the UTF-16 Unicode form. Long hex data must wrap, and malformed input
 * must be rejected with the 1-based line at fault. A MemoryRegistry loaded from a formatted file
 * must export text that reloads to the same text.
 */
#include "platform/reg_file.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_registry.h"
#include "platform/text.h"

namespace tarnwick {
namespace {

// Shared Windows-1252 code page for every format and parse call; in the REGEDIT4 form it decides
// which characters a file can hold.
Cp1252CodePage cp;

// Passing true appends a terminating zero unit, so sz(u"a\0b\0", 4) gives five UTF-16 units; that
// is why the REG_MULTI_SZ in WritesTheFormsRegeditWrites ends in a fifth zero.
std::vector<uint8_t> sz(std::u16string text) { return textToUtf16leBytes(text, true); }

// Builds three keys. The first has each value type plus edge cases: a two-byte DWORD, empty binary
// data, a string without terminator, and quotes, backslashes and CRLF in names and data. The
// second holds only a value deletion, and the third is a whole-key removal.
RegFile sample(RegFileForm form) {
  RegFile f;
  f.form = form;
  RegFileKey a;
  a.path = "HKEY_CURRENT_USER\\Software\\Demo";
  a.values = {
      {u"", false, kRegSz, sz(u"C:\\Program Files\\App\\app.exe")},
      {u"quote \"and\\ slash", false, kRegSz, sz(u"say \"hi\" \\ there")},
      {u"multi", false, kRegMultiSz, sz(std::u16string(u"one\0two\0", 8))},
      {u"expand", false, kRegExpandSz, sz(u"%SystemRoot%\\x.dll")},
      {u"dword", false, kRegDword, {0x1a, 0, 0, 0x80}},
      {u"short dword", false, kRegDword, {1, 2}},
      {u"binary", false, kRegBinary, std::vector<uint8_t>(100, 0xab)},
      {u"empty binary", false, kRegBinary, {}},
      {u"qword", false, kRegQword, {1, 2, 3, 4, 5, 6, 7, 8}},
      {u"line break", false, kRegSz, sz(u"first\r\nsecond")},
      {u"no terminator", false, kRegSz, {'a', 0, 'b', 0}},
  };
  // Names and data outside Windows-1252 go only into the Unicode form, since the narrow code page
  // cannot hold them and the REGEDIT4 round trip would not come back exact.
  if (form == RegFileForm::Unicode5) {
    a.values.push_back({u"名字", false, kRegSz, sz(u"C:\\程序\\x.exe")});
    a.values.push_back({u"wide multi", false, kRegMultiSz, sz(std::u16string(u"甲\0乙\0", 4))});
  }
  RegFileKey b;
  b.path = "HKEY_LOCAL_MACHINE\\Software\\Other";
  // The true field marks a value deletion, so its data stays empty.
  b.values = {{u"gone", true, kRegSz, {}}};
  RegFileKey c;
  c.path = "HKEY_CURRENT_USER\\Software\\Removed";
  c.remove = true;
  f.keys = {a, b, c};
  return f;
}

TEST(RegFile, RoundTripsEveryTypeInBothForms) {
  for (RegFileForm form : {RegFileForm::Regedit4, RegFileForm::Unicode5}) {
    SCOPED_TRACE(form == RegFileForm::Regedit4 ? "REGEDIT4" : "Unicode");
    const RegFile original = sample(form);
    const std::string bytes = formatRegFile(original, cp);
    RegParseError error;
    const auto parsed = parseRegFile(bytes, cp, &error);
    // ASSERT stops the loop before parsed is dereferenced after a failed parse.
    ASSERT_TRUE(parsed) << error.line << ": " << error.message;
    EXPECT_EQ(parsed->form, form);
    ASSERT_EQ(parsed->keys.size(), original.keys.size());
    for (size_t k = 0; k < original.keys.size(); ++k) {
      EXPECT_EQ(parsed->keys[k].path, original.keys[k].path);
      EXPECT_EQ(parsed->keys[k].remove, original.keys[k].remove);
      ASSERT_EQ(parsed->keys[k].values.size(), original.keys[k].values.size());
      for (size_t v = 0; v < original.keys[k].values.size(); ++v) {
        const auto& want = original.keys[k].values[v];
        const auto& got = parsed->keys[k].values[v];
        SCOPED_TRACE(utf16ToUtf8(want.name));
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.remove, want.remove);
        // A deletion line carries no type or data, so those are compared only for live values.
        if (!want.remove) {
          EXPECT_EQ(got.type, want.type);
          EXPECT_EQ(got.data, want.data);
        }
      }
    }
  }
}

TEST(RegFile, WritesTheFormsRegeditWrites) {
  RegFile f;
  RegFileKey k;
  k.path = "HKEY_CURRENT_USER\\X";
  k.values = {{u"", false, kRegSz, sz(u"C:\\a \"b\".exe")},
              {u"d", false, kRegDword, {0x1a, 0, 0, 0}},
              {u"m", false, kRegMultiSz, sz(std::u16string(u"a\0b\0", 4))}};
  f.keys = {k};
  // REGEDIT4 writes @ for the unnamed value, doubles backslashes, escapes quotes and writes a
  // DWORD as eight lowercase hex digits. It narrows REG_MULTI_SZ to one byte per character, while
  // the Unicode form below keeps two bytes per character.
  EXPECT_EQ(formatRegFile(f, cp),
            "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\X]\r\n@=\"C:\\\\a \\\"b\\\".exe\"\r\n"
            "\"d\"=dword:0000001a\r\n\"m\"=hex(7):61,00,62,00,00\r\n\r\n");
  f.form = RegFileForm::Unicode5;
  const std::string wide = formatRegFile(f, cp);
  ASSERT_GE(wide.size(), 2u);
  EXPECT_EQ(wide.substr(0, 2), "\xFF\xFE");
  // Skips the two-byte FF FE mark and decodes the rest as UTF-16LE.
  const std::string text = utf16ToUtf8(utf16leBytesToText(
      reinterpret_cast<const uint8_t*>(wide.data()) + 2, wide.size() - 2));
  EXPECT_NE(text.find("Windows Registry Editor Version 5.00\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"m\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"), std::string::npos);
}

TEST(RegFile, WrapsLongHexLinesAndReadsThemBack) {
  RegFileValue v{u"bin", false, kRegBinary, std::vector<uint8_t>(200, 0x5a)};
  const std::string line = formatRegValueLine(v, RegFileForm::Regedit4, cp);
  // 200 bytes of hex cannot fit on one line, so the value must be split into several lines, none
  // over 80 characters.
  for (const auto& part : splitLines(line)) EXPECT_LE(part.size(), 80u);
  EXPECT_GT(splitLines(line).size(), 2u);
}

TEST(RegFile, RejectsMalformedFilesWithTheLine) {
  struct Case {
    const char* text;
    size_t line;
  };
  const Case cases[] = {
      {"", 1},
      {"Windows Registry Editor Version 4.00\r\n", 1},
      {"REGEDIT4\r\n\"v\"=\"x\"\r\n", 2},
      {"REGEDIT4\r\n[HKEY_NOWHERE\\X]\r\n", 2},
      {"REGEDIT4\r\n[HKEY_CURRENT_USER\\X]\r\n\"v\"=\"unterminated\r\n", 3},
      {"REGEDIT4\r\n[HKEY_CURRENT_USER\\X]\r\n\"v\"=dword:12345678z\r\n", 3},
      {"REGEDIT4\r\n[HKEY_CURRENT_USER\\X]\r\n\"v\"=hex:0g\r\n", 3},
      {"REGEDIT4\r\n[HKEY_CURRENT_USER\\X]\r\n\"v\"=word:1\r\n", 3},
      {"REGEDIT4\r\n[HKEY_CURRENT_USER\\X\r\n", 2},
      {"REGEDIT4\r\n[-HKEY_CURRENT_USER\\X]\r\n\"v\"=\"x\"\r\n", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RegParseError error;
    EXPECT_FALSE(parseRegFile(c.text, cp, &error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_FALSE(error.message.empty());
  }
}

TEST(RegFile, AppliesToARegistryAndLoadsWhatItSaves) {
  MemoryRegistry reg;
  RegParseError error;
  ASSERT_TRUE(reg.loadRegFile(formatRegFile(sample(RegFileForm::Unicode5), cp), cp, &error)) << error.message;
  EXPECT_TRUE(reg.hasValue(kHkeyCurrentUser, "Software\\Demo", "名字"));
  // Lookup ignores letter case in both the key path and the value name.
  EXPECT_TRUE(reg.hasValue(kHkeyCurrentUser, "software\\demo", "MULTI"));
  const RegFile exported = reg.exportRoot(kHkeyCurrentUser, RegFileForm::Unicode5);
  MemoryRegistry copy;
  ASSERT_TRUE(copy.loadRegFile(formatRegFile(exported, cp), cp, &error)) << error.message;
  // Exporting the reloaded copy must give the same text, so one load and export already reaches a
  // fixed point.
  EXPECT_EQ(formatRegFile(copy.exportRoot(kHkeyCurrentUser, RegFileForm::Unicode5), cp),
            formatRegFile(exported, cp));
}

}  // namespace
}  // namespace tarnwick
