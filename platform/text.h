#pragma once
// Text inside the program is UTF-8; the registry and the Win32 W functions speak UTF-16. These
// conversions never fail: malformed input becomes U+FFFD rather than throwing mid-scan.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

std::u16string utf8ToUtf16(std::string_view text);
std::u32string utf8ToCodePoints(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
void appendUtf16AsUtf8(std::u16string_view text, std::string& out);
// UTF-8 for showing a registry name or text: NUL characters and unpaired surrogates, which
// UTF-8 cannot carry and a list box cannot show, become "<U+XXXX>" instead of vanishing or
// turning into U+FFFD, so two names that differ only there still look different.
std::string displayText(std::u16string_view text);
// True when displayText would escape something: the shown text is then not the text itself.
bool needsEscape(std::u16string_view text);

// Registry string data as stored: UTF-16LE bytes, possibly odd-sized or without terminator.
std::u16string utf16leBytesToText(const uint8_t* data, size_t size);
std::vector<uint8_t> textToUtf16leBytes(std::u16string_view text, bool terminate);

// Simple (one-to-one) upper-casing of one code point: ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic, which is what the case-insensitive comparisons of file paths and registry
// names meet in practice.
char32_t simpleUpper(char32_t c);
std::string upperUtf8(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// True when needle occurs in hay, case ignored. An empty needle occurs in every text.
bool containsIgnoreCase(std::string_view hay, std::string_view needle);

std::string trimSpaces(std::string_view text);
std::vector<std::string> splitLines(std::string_view text);  // CR LF, LF or CR ends a line

}  // namespace tarnwick
