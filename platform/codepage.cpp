#include "platform/codepage.h"

#include "platform/text.h"

namespace tarnwick {
namespace {

// Bytes 0x80..0x9F of Windows-1252; 0 marks the five bytes the code page leaves undefined.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int cp1252Byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  // The five undefined bytes read as the control characters of the same number (as Windows
  // reads them), so those characters must write back as those bytes: a narrow file read and
  // written again is the same file.
  if (c >= 0x80 && c <= 0x9F && kCp1252High[c - 0x80] == 0) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] != 0 && kCp1252High[i] == c) return 0x80 + i;
  }
  return -1;
}

}  // namespace

bool Cp1252CodePage::toNarrow(std::string_view utf8, std::string& out) const {
  out.clear();
  bool exact = true;
  const std::u16string wide = utf8ToUtf16(utf8);
  for (size_t i = 0; i < wide.size(); ++i) {
    const char16_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) ++i;  // one '?' per pair
    const int b = (c >= 0xD800 && c <= 0xDFFF) ? -1 : cp1252Byte(c);
    if (b < 0) {
      exact = false;
      out.push_back('?');
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
  return exact;
}

std::string Cp1252CodePage::fromNarrow(std::string_view bytes) const {
  std::u16string wide;
  wide.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x80 && b <= 0x9F) {
      const char16_t c = kCp1252High[b - 0x80];
      wide.push_back(c != 0 ? c : static_cast<char16_t>(b));
    } else {
      wide.push_back(b);
    }
  }
  return utf16ToUtf8(wide);
}

size_t Cp1252CodePage::narrowSize(std::u16string_view text) const {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size()) ++i;
    ++n;
  }
  return n;
}

}  // namespace tarnwick
