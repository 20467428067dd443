#include "platform/text.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/files.h"

namespace tarnwick {
namespace {

TEST(Text, Utf8AndUtf16RoundTripIncludingSurrogatesAndBadInput) {
  const std::string text = "C:\\程序 ü 😀";
  EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(text)), text);
  EXPECT_EQ(utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Text, CaseInsensitiveSearch) {
  struct Case {
    const char* hay;
    const char* needle;
    bool found;
  };
  const Case cases[] = {{"logic:\\x", "C:", true}, {"abc", "", true},     {"", "x", false},
                        {"ÄBC", "äb", true},       {"СЛОВО", "слово", true}, {"c;", "C:", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.hay) + " / " + c.needle);
    EXPECT_EQ(containsIgnoreCase(c.hay, c.needle), c.found);
  }
}

TEST(Text, WildcardsMatchLikeWindows) {
  EXPECT_TRUE(matchesPattern("Backup (2026-1-2 3;04;05).REG", "*.reg"));
  EXPECT_FALSE(matchesPattern("backup.reg.txt", "*.reg"));
  EXPECT_TRUE(matchesPattern("a.reg", "?.reg"));
  EXPECT_FALSE(matchesPattern("ab.reg", "?.reg"));
}

TEST(Text, NarrowCodePageSaysWhenItCannotHoldText) {
  Cp1252CodePage cp;
  std::string narrow;
  EXPECT_TRUE(cp.toNarrow("café €", narrow));
  EXPECT_EQ(cp.fromNarrow(narrow), "café €");
  EXPECT_FALSE(cp.toNarrow("程序", narrow));
  EXPECT_EQ(narrow, "??");
  EXPECT_EQ(cp.narrowSize(u"é😀"), 2u);
}

TEST(Text, NarrowCodePageWritesBackEveryByteItReads) {
  // Found by fuzzing: the five bytes Windows-1252 leaves undefined read as U+0081 ... U+009D
  // but wrote back as "?", so ro.ini, history.log or a REGEDIT4 file read and written again lost
  // them. Every byte, and the fuzzer's input, must come back as itself.
  Cp1252CodePage cp;
  std::string every;
  for (int b = 0; b < 256; ++b) every.push_back(static_cast<char>(b));
  for (const std::string& bytes : {every, std::string("\xC0\x80\xED\xA0\x80\xF4\x90\x80\x80\xE6\x97\xA5\xE6\x97")}) {
    std::string narrow;
    EXPECT_TRUE(cp.toNarrow(cp.fromNarrow(bytes), narrow));
    EXPECT_EQ(narrow, bytes);
  }
  std::string narrow;
  EXPECT_TRUE(cp.toNarrow("\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", narrow));
  EXPECT_EQ(narrow, "\x81\x8D\x8F\x90\x9D");
  EXPECT_FALSE(cp.toNarrow("\xC2\x80", narrow));  // U+0080 is no byte: 0x80 is the euro sign
}

}  // namespace
}  // namespace tarnwick
