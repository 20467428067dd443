/*
 * Converts between UTF-8, UTF-16 and UTF-16LE bytes, shows registry names with their NULs and
 * unpaired surrogates made visible, and folds case for comparison and search. decodeUtf8 and
 * appendUtf8 are the shared steps. Since decodeUtf8 substitutes rather than fails and always moves
 * forward, the UTF-8 readers never stop early on bad input.
 */
#include "platform/text.h"

namespace tarnwick {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at `i`; advances `i`. Malformed bytes decode as U+FFFD one at a time.
char32_t decodeUtf8(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  char32_t c = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    c = b0 & 0x07;
  } else {
    ++i;
    return kReplacement;
  }
  // The lead byte promises `extra` more bytes at i+1..i+extra. If the text ends first, only the
  // lead byte is consumed and replaced; any continuation bytes after it are each replaced on later
  // calls.
  if (i + extra >= s.size()) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms, code points past U+10FFFF and encoded surrogates. For example, E0 80
  // 80 gives c = 0, which is below kMin[2] = 0x800. As with the other faults, only the lead byte
  // is consumed.
  if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += extra + 1;
  return c;
}

void appendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char32_t c = decodeUtf8(text, i);
    // Code points above U+FFFF become a surrogate pair. U+1F600 gives v = 0xF600, then 0xD800 +
    // 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (c >= 0x10000) {
      const char32_t v = c - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::u32string utf8ToCodePoints(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) out.push_back(decodeUtf8(text, i));
  return out;
}

void appendUtf16AsUtf8(std::u16string_view text, std::string& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // A high surrogate followed by a low one joins into one code point. An unpaired surrogate of
    // either kind is written as U+FFFD, so the output is always valid UTF-8.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    appendUtf8(c, out);
  }
}

// True when displayText must escape something: a NUL, or a surrogate outside a high-low pair. A
// valid pair is stepped over as one unit.
bool needsEscape(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\0') return true;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        ++i;
        continue;
      }
      return true;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) return true;
  }
  return false;
}

std::string displayText(std::u16string_view text) {
  if (!needsEscape(text)) return utf16ToUtf8(text);
  std::string out;
  out.reserve(text.size() + 16);
  size_t start = 0;
  // Flushes the plain run before index i, then writes the unit as four upper-case hex digits. An
  // unpaired 0xD800 becomes <U+D800> and NUL becomes <U+0000>. The next run starts after it.
  auto escape = [&](size_t i) {
    appendUtf16AsUtf8(text.substr(start, i - start), out);
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char16_t c = text[i];
    out += "<U+";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 15]);
    out.push_back('>');
    start = i + 1;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    if (c == u'\0' || (c >= 0xD800 && c <= 0xDFFF)) escape(i);
  }
  appendUtf16AsUtf8(text.substr(start), out);
  return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  appendUtf16AsUtf8(text, out);
  return out;
}

std::u16string utf16leBytesToText(const uint8_t* data, size_t size) {
  // An odd trailing byte is dropped: 5 bytes give 2 code units.
  std::u16string out(size / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  return out;
}

std::vector<uint8_t> textToUtf16leBytes(std::u16string_view text, bool terminate) {
  std::vector<uint8_t> out;
  out.reserve((text.size() + 1) * 2);
  for (char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  if (terminate) {
    out.push_back(0);
    out.push_back(0);
  }
  return out;
}

char32_t simpleUpper(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  // Latin-1 lower-case letters U+00E0..U+00FE map 32 down, except U+00F7; U+00FF maps to U+0178.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs upper/lower in alternating code points, shifted in two runs.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
    // These four code points map to themselves. The rest of the block, outside the two runs, has
    // its lower case at the odd code point, so U+0101 maps to U+0100.
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;  // Greek
  if (c >= 0x430 && c <= 0x44F) return c - 32;                 // Cyrillic
  // U+0450..U+045F map to U+0400..U+040F, 80 below.
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 32;  // full-width Latin
  return c;
}

std::string upperUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      // ASCII bytes fold directly. Other sequences are decoded, folded by simpleUpper and encoded
      // again, so a malformed byte comes out as the three bytes of U+FFFD.
      out.push_back(static_cast<char>((b >= 'a' && b <= 'z') ? b - 32 : b));
      ++i;
      continue;
    }
    appendUtf8(simpleUpper(decodeUtf8(text, i)), out);
  }
  return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return upperUtf8(a) == upperUtf8(b);
}

bool containsIgnoreCase(std::string_view hay, std::string_view needle) {
  if (needle.empty()) return true;
  bool asciiNeedle = true;
  for (char c : needle) asciiNeedle = asciiNeedle && static_cast<unsigned char>(c) < 0x80;
  // A needle with any non-ASCII byte is matched after folding both sides in full.
  if (!asciiNeedle) return upperUtf8(hay).find(upperUtf8(needle)) != std::string::npos;
  // The scan asks this for every name and data text of the registry with a short ASCII needle
  // (the drive designator): compare bytes, folding ASCII letters only. Bytes of multi-byte
  // UTF-8 sequences are all >= 0x80 and never equal an ASCII byte.
  auto up = [](unsigned char c) -> unsigned { return (c >= 'a' && c <= 'z') ? c - 32u : c; };
  const size_t n = needle.size();
  if (hay.size() < n) return false;
  const unsigned first = up(static_cast<unsigned char>(needle[0]));
  // Tries every start where the whole needle still fits: a 5-byte hay with a 2-byte needle gives
  // starts 0..3.
  for (size_t i = 0; i + n <= hay.size(); ++i) {
    if (up(static_cast<unsigned char>(hay[i])) != first) continue;
    size_t k = 1;
    while (k < n && up(static_cast<unsigned char>(hay[i + k])) ==
                        up(static_cast<unsigned char>(needle[k])))
      ++k;
    if (k == n) return true;
  }
  return false;
}

// Only spaces are trimmed; tabs and other blanks stay.
std::string trimSpaces(std::string_view text) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return std::string(text.substr(b, e - b));
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // CR, LF and CR LF each end one line. A final line end adds no empty line after it, but
    // "a\n\nb" keeps its empty middle line.
    if (text[i] == '\r' || text[i] == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

}  // namespace tarnwick
