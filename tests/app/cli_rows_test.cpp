// The JSON line of a scan row: written by `scan --json`, read back by `repair --from`.
#include "app/cli_rows.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace tarnwick {
namespace {

using namespace std::string_literals;

// Builds a finding from a value identity. The data and missing-file texts are fixed non-ASCII
// samples with quotes, so the writer must escape them. The shown key joins the path and name with
// a backslash.
Finding findingOf(const ValueIdentity& id) {
  Finding f;
  f.errorType = "VALUE VALUE";
  f.root = GetRootKeyName(id.root);
  f.key = displayText(id.keyPath) + "\\" + displayText(id.valueName);
  f.value = "C:\\旧\\gone.exe \"quoted\"";
  f.id = id;
  f.missingFile = "C:\\旧\\gone.exe";
  return f;
}

// Every name the registry can hold comes back as itself, and the exact fields stay ASCII.
TEST(ScanRowJson, EveryNameComesBackExactly) {
  // Each identity stresses the encoding with an empty default name, an embedded NUL, a backslash,
  // lone surrogates, quotes and control characters, and a surrogate pair. All must be read back
  // unchanged.
  const ValueIdentity ids[] = {
      {kHkeyCurrentUser, u"Software\\A", u"gone"},
      {kHkeyLocalMachine, u"SOFTWARE\\程序", u""},                   // the default value
      {kHkeyCurrentUser, u"Software\\Odd", u"run\0x"s},              // a NUL inside
      {kHkeyCurrentUser, u"Software\\Odd", u"a\\b"},                 // a backslash in the name
      {kHkeyClassesRoot, u"*\\shell", u"\xD800half\xDC00"},           // unpaired surrogates
      {kHkeyUsers, u".DEFAULT\\\"q\"", u"tab\there\r\n\x7F\x1F"},     // quotes, controls, DEL
      {kHkeyCurrentUser, u"Software\\😀", u"\U0001F600 pair"},        // a surrogate pair
  };
  for (const ValueIdentity& id : ids) {
    SCOPED_TRACE(utf16ToUtf8(id.keyPath) + " | " + displayText(id.valueName));
    const std::string line = scanRowJson(findingOf(id));
    // Everything from keyPath onward is the exact part of the row. Every byte there must be
    // printable ASCII, so other characters must be escaped, while the display fields before it may
    // stay UTF-8.
    const std::string exact = line.substr(line.find(",\"keyPath\""));
    for (char c : exact) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << static_cast<int>(c);
    const ScanRowRead read = parseScanRowJson(line);
    ASSERT_TRUE(read.id) << read.whyNot;
    EXPECT_EQ(read.id->root, id.root);
    EXPECT_EQ(read.id->keyPath, id.keyPath);
    EXPECT_EQ(read.id->valueName, id.valueName);
  }
}

// The third row is written by hand, with its fields in another order and extra null and
// exponent-number fields that the reader ignores. All four encodings must yield the same three
// identities in file order with badLine 0.
TEST(ScanRowJson, AFilteredFileReadsItsRowsInOrder) {
  const std::string a = scanRowJson(findingOf({kHkeyCurrentUser, u"Software\\A", u"one"}));
  const std::string b = scanRowJson(findingOf({kHkeyLocalMachine, u"Software\\B", u"two"}));
  // Blank lines, CR LF ends, spaces around the object and a hand-written line with only the
  // fields that name the value, in another order.
  const std::string text = "\r\n" + a + "\r\n\r\n  " + b + "  \n" +
                           R"({"valueName":"three","root":"HKEY_USERS","keyPath":"S\\C","data":null,"n":-1.5e3})";
  struct Encoding {
    const char* name;
    std::string bytes;
  };
  // Builds the UTF-16 forms by hand: each code unit of the text is split into its low and high
  // byte, in the order its byte-order mark states.
  std::string utf16le = "\xFF\xFE", utf16be = "\xFE\xFF";
  for (char16_t c : utf8ToUtf16(text)) {
    utf16le += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    utf16be += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
  }
  const Encoding encodings[] = {{"UTF-8", text}, {"UTF-8 with BOM", "\xEF\xBB\xBF" + text},
                                {"UTF-16LE", utf16le}, {"UTF-16BE", utf16be}};
  const std::vector<ValueIdentity> expected = {{kHkeyCurrentUser, u"Software\\A", u"one"},
                                               {kHkeyLocalMachine, u"Software\\B", u"two"},
                                               {kHkeyUsers, u"S\\C", u"three"}};
  for (const Encoding& e : encodings) {
    SCOPED_TRACE(e.name);
    const ScanRowsFile file = parseScanRowsFile(e.bytes);
    EXPECT_EQ(file.badLine, 0u) << file.whyNot;
    EXPECT_EQ(file.rows, expected);
  }
}

// Each malformed line must yield no identity and a reason containing the expected phrase. With 01,
// the reader takes 0 as the number and then finds 1 where a comma or brace must be.
TEST(ScanRowJson, ALineThatIsNoScanRowSaysWhy) {
  struct Case {
    std::string line;
    const char* why;
  };
  const Case cases[] = {
      {"VALUE VALUE  HKEY_CURRENT_USER  Software\\A\\gone", "not a JSON object"},
      {R"(["HKEY_CURRENT_USER"])", "not a JSON object"},
      {R"({"type":"VALUE VALUE","root":"HKEY_CURRENT_USER","key":"Software\\A\\gone"})", "no \"keyPath\" field"},
      {R"({"root":"HKEY_CURRENT_USER","keyPath":"Software\\A"})", "no \"valueName\" field"},
      {R"({"keyPath":"A","valueName":"b"})", "no \"root\" field"},
      {R"({"root":"HKCU","keyPath":"A","valueName":"b"})", "\"root\" is not the name of a root key"},
      {R"({"root":"HKEY_CURRENT_USER","keyPath":7,"valueName":"b"})", "\"keyPath\" is not a string"},
      {R"({"root":"HKEY_CURRENT_USER","keyPath":"A","valueName":"b")", "\",\" or \"}\" is missing"},
      {R"({"root":"HKEY_CURRENT_USER","keyPath":"A","valueName":"b"} x)", "something follows the object"},
      {R"({"root":"HKEY_CURRENT_USER","keyPath":"A","valueName":"b","valueName":"c"})", "appears twice"},
      {R"({"root":"HKEY_CURRENT_USER","keyPath":{"a":1},"valueName":"b"})", "a nested object or array"},
      {R"({"root":"HKEY_CURRENT_USER","keyPath":"A\x","valueName":"b"})", "an unknown escape"},
      {R"({"root":"HKEY_CURRENT_USER","keyPath":"A\u12","valueName":"b"})", "four hexadecimal digits"},
      {R"({"root":"HKEY_CURRENT_USER","keyPath":"A)", "without its closing quote"},
      {"{\"root\":\"HKEY_CURRENT_USER\",\"keyPath\":\"A\tB\",\"valueName\":\"b\"}", "a control character"},
      {"{\"root\":\"HKEY_CURRENT_USER\",\"keyPath\":\"A\xFF\",\"valueName\":\"b\"}", "not UTF-8"},
      {R"({"root":"HKEY_CURRENT_USER","keyPath":"A","valueName":"b","n":01})", "\",\" or \"}\" is missing"},
      {R"({"root":"HKEY_CURRENT_USER","keyPath":"A","valueName":"b","n":-})", "a number without digits"},
      {R"({"root":"HKEY_CURRENT_USER","keyPath":"A","valueName":"b","n":tru})", "a value is missing or not JSON"},
      {R"({"root":"HKEY_CURRENT_USER",,"keyPath":"A","valueName":"b"})", "a field name is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ScanRowRead read = parseScanRowJson(c.line);
    EXPECT_FALSE(read.id);
    EXPECT_NE(read.whyNot.find(c.why), std::string::npos) << read.whyNot;
    // In a file the first such line is named by its number, and no row counts.
    const ScanRowsFile file = parseScanRowsFile(
        scanRowJson(findingOf({kHkeyCurrentUser, u"A", u"b"})) + "\n\n" + c.line + "\n" + c.line + "\n");
    // The file holds a good row, a blank line, then the bad line twice. badLine 3 shows that lines
    // count from 1, blank ones included, and that only the first bad line is named. The good row
    // is not kept either.
    EXPECT_EQ(file.badLine, 3u);
    EXPECT_TRUE(file.rows.empty());
  }
}

}  // namespace
}  // namespace tarnwick
