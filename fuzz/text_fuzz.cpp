// The text conversions every registry name and datum passes through: UTF-8 and UTF-16 in both
// directions (NULs and unpaired surrogates included), the <U+XXXX> escapes of shown names, the
// registry's UTF-16LE bytes, the narrow code page and the case-insensitive comparisons. The same
// bytes are read as UTF-8, as UTF-16LE and as code page bytes.
#include "fuzz_support.h"
#include "platform/codepage.h"
#include "platform/text.h"

namespace tarnwick::fuzz {
namespace {

const Cp1252CodePage kCodePage;

bool isSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The text back from its display form. Defined only for texts with no "<U+" of their own,
// for which the escapes are the only ones.
std::u16string undisplay(std::string_view shown) {
  std::u16string out;
  size_t start = 0;
  for (size_t at = shown.find("<U+"); at != shown.npos; at = shown.find("<U+", start)) {
    out += utf8ToUtf16(shown.substr(start, at - start));
    FUZZ_CHECK(at + 8 <= shown.size() && shown[at + 7] == '>');
    char16_t c = 0;
    for (size_t i = at + 3; i < at + 7; ++i) {
      const char h = shown[i];
      FUZZ_CHECK((h >= '0' && h <= '9') || (h >= 'A' && h <= 'F'));
      c = static_cast<char16_t>(c * 16 + (h <= '9' ? h - '0' : h - 'A' + 10));
    }
    out.push_back(c);
    start = at + 8;
  }
  return out + utf8ToUtf16(shown.substr(start));
}

bool hasLoneSurrogate(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (isSurrogate(text[i])) {
      return true;
    }
  }
  return false;
}

void checkUtf16(std::u16string_view wide) {
  const std::string utf8 = utf16ToUtf8(wide);
  FUZZ_CHECK(isUtf8(utf8));
  // Well-formed UTF-16, NULs included, goes through UTF-8 and back unchanged.
  if (!hasLoneSurrogate(wide)) FUZZ_CHECK(utf8ToUtf16(utf8) == wide);

  const std::string shown = displayText(wide);
  FUZZ_CHECK(isUtf8(shown));
  FUZZ_CHECK(shown.find('\0') == shown.npos);
  FUZZ_CHECK(needsEscape(wide) == (shown != utf8));
  FUZZ_CHECK(needsEscape(wide) == (hasLoneSurrogate(wide) || wide.find(u'\0') != wide.npos));
  // Nothing vanishes or merges: the shown text names exactly this text.
  if (utf8.find("<U+") == utf8.npos) FUZZ_CHECK(undisplay(shown) == wide);

  // The registry's bytes of the text, and the text of those bytes.
  const std::vector<uint8_t> bytes = textToUtf16leBytes(wide, false);
  FUZZ_CHECK(bytes.size() == wide.size() * 2);
  FUZZ_CHECK(utf16leBytesToText(bytes.data(), bytes.size()) == wide);
  const std::vector<uint8_t> terminated = textToUtf16leBytes(wide, true);
  FUZZ_CHECK(terminated.size() == bytes.size() + 2 && terminated.back() == 0 && terminated[bytes.size()] == 0);
}

void checkUtf8(std::string_view text) {
  const std::u16string wide = utf8ToUtf16(text);
  FUZZ_CHECK(!hasLoneSurrogate(wide));
  const std::string back = utf16ToUtf8(wide);
  FUZZ_CHECK(isUtf8(back));
  // Malformed bytes become U+FFFD; well-formed text comes back as it was.
  FUZZ_CHECK((back == text) == isUtf8(text));
  FUZZ_CHECK(utf8ToUtf16(back) == wide);
  FUZZ_CHECK(utf8ToCodePoints(text).size() <= text.size());

  // Case folding: stable once applied, and the same answer from the fast ASCII path as from
  // folding both texts.
  const std::string upper = upperUtf8(text);
  FUZZ_CHECK(upperUtf8(upper) == upper);
  FUZZ_CHECK(equalsIgnoreCase(text, upper));
  const size_t half = text.size() / 2;
  const std::string_view needle = text.substr(half, std::min<size_t>(3, text.size() - half));
  const std::string_view hay = text.substr(0, half);
  FUZZ_CHECK(containsIgnoreCase(hay, needle) ==
             (upperUtf8(hay).find(upperUtf8(needle)) != std::string::npos));
  // A piece of a text is in it, when the piece is cut between characters.
  if (!needle.empty() && isUtf8(text) && isUtf8(needle)) FUZZ_CHECK(containsIgnoreCase(text, needle));

  // The narrow code page: what it says it holds comes back exactly.
  std::string narrow;
  const bool exact = kCodePage.toNarrow(text, narrow);
  FUZZ_CHECK(exact == kCodePage.canHold(text));
  FUZZ_CHECK(narrow.size() == kCodePage.narrowSize(wide));
  if (exact) FUZZ_CHECK(kCodePage.fromNarrow(narrow) == back);

  // Lines: what splitLines gives, joined again, splits the same.
  const std::vector<std::string> lines = splitLines(text);
  std::string joined;
  for (const auto& line : lines) {
    FUZZ_CHECK(line.find_first_of("\r\n") == line.npos);
    joined += line + "\r\n";
  }
  FUZZ_CHECK(splitLines(joined) == lines);
  const std::string trimmed = trimSpaces(text);
  FUZZ_CHECK(trimmed.empty() || (trimmed.front() != ' ' && trimmed.back() != ' '));
}

void checkNarrow(std::string_view bytes) {
  // Every byte of the code page is a character, and the character goes back to its byte: a
  // narrow file read and written again is the same file.
  const std::string text = kCodePage.fromNarrow(bytes);
  FUZZ_CHECK(isUtf8(text));
  std::string narrow;
  FUZZ_CHECK(kCodePage.toNarrow(text, narrow));
  FUZZ_CHECK(narrow == bytes);
}

}  // namespace
}  // namespace tarnwick::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarnwick;
  using namespace tarnwick::fuzz;
  const std::string_view bytes = bytesOf(data, size);
  checkUtf8(bytes);
  checkNarrow(bytes);
  checkUtf16(utf16leBytesToText(data, size));
  return 0;
}
