/*
 * Reads and writes registry export files in the narrow REGEDIT4 form and the UTF-16 version 5
 * form, and applies them to a Registry. parseRegFile decodes the bytes and requires a header as
 * the first non-blank line. It then collects key lines and value lines, joining continued hex
 * lines, into a RegFile, and stops at the first error, reporting its line through fail.
 * formatRegFile goes the other way, choosing string, dword or hex notation for each value, and
 * encodeRegLines turns the lines into bytes in the file's form. applyRegFile walks the keys in
 * order and counts what it set, removed and failed.
 */
#include "platform/reg_file.h"

#include <cstdio>

#include "platform/text.h"

namespace tarnwick {
namespace {

constexpr std::string_view kHeader4 = "REGEDIT4";
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";

struct ShortRoot {
  const char* name;
  RootKey root;
};
constexpr ShortRoot kShortRoots[] = {{"HKCR", kHkeyClassesRoot}, {"HKCU", kHkeyCurrentUser},
                                     {"HKLM", kHkeyLocalMachine}, {"HKU", kHkeyUsers},
                                     {"HKCC", kHkeyCurrentConfig}};

// A UTF-16LE byte order mark selects UTF-16 and a UTF-8 mark selects UTF-8; anything else is read
// in the narrow code page. The mark itself is dropped.
std::string decodeFile(std::string_view bytes, const CodePage& codePage) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    return utf16ToUtf8(utf16leBytesToText(reinterpret_cast<const uint8_t*>(bytes.data()) + 2,
                                          bytes.size() - 2));
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
  return codePage.fromNarrow(bytes);
}

std::string_view trimView(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted string starting at s[pos] == '"'; leaves pos after the closing quote.
bool readQuoted(std::string_view s, size_t& pos, std::string& out) {
  out.clear();
  ++pos;
  while (pos < s.size()) {
    const char c = s[pos++];
    if (c == '"') return true;
    if (c == '\\') {
      if (pos >= s.size()) return false;
      const char e = s[pos++];
      // Only these five escapes are accepted. Any other escape fails, as do a backslash at the end
      // of the text and a missing closing quote.
      switch (e) {
        case '\\': out.push_back('\\'); break;
        case '"': out.push_back('"'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case '0': out.push_back('\0'); break;
        default: return false;
      }
    } else {
      out.push_back(c);
    }
  }
  return false;
}

// Each byte must be exactly two hex digits, separated by commas with optional blanks. "01, ff ,0a"
// gives 01 ff 0a, "1,2" fails, and blank input gives no bytes.
bool parseHexBytes(std::string_view s, std::vector<uint8_t>& out) {
  out.clear();
  s = trimView(s);
  if (s.empty()) return true;
  size_t pos = 0;
  while (true) {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
    if (pos + 2 > s.size()) return false;
    const int hi = hexDigit(s[pos]);
    const int lo = hexDigit(s[pos + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    pos += 2;
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
    if (pos == s.size()) return true;
    if (s[pos] != ',') return false;
    ++pos;
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
    if (pos == s.size()) return true;  // regedit leaves no trailing comma, but tolerate one
  }
}

std::vector<uint8_t> narrowBytesToUtf16(const std::vector<uint8_t>& bytes,
                                        const CodePage& codePage) {
  const std::string text = codePage.fromNarrow(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return textToUtf16leBytes(utf8ToUtf16(text), false);
}

std::string utf16ToNarrowBytes(const std::vector<uint8_t>& data, const CodePage& codePage) {
  std::string narrow;
  codePage.toNarrow(utf16ToUtf8(utf16leBytesToText(data.data(), data.size())), narrow);
  // An odd last byte forms no UTF-16 unit, so it is appended as it stands rather than lost.
  if (data.size() % 2 == 1) narrow.push_back(static_cast<char>(data.back()));
  return narrow;
}

// Always returns false so callers can write return fail(...); the line and message are stored only
// when a place for them was given.
bool fail(RegParseError* error, size_t line, std::string message) {
  if (error != nullptr) {
    error->line = line;
    error->message = std::move(message);
  }
  return false;
}

bool parseValueLine(std::string_view line, size_t lineNo, RegFileForm form,
                    const CodePage& codePage, RegFileValue& value, RegParseError* error) {
  size_t pos = 0;
  std::string name;
  // Callers pass a non-empty line starting with '@' or '"'; '@' names the default value, which
  // keeps an empty name.
  if (line[0] == '@') {
    pos = 1;
  } else if (!readQuoted(line, pos, name)) {
    return fail(error, lineNo, "malformed value name");
  }
  value.name = utf8ToUtf16(name);
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  if (pos >= line.size() || line[pos] != '=') return fail(error, lineNo, "'=' expected");
  ++pos;
  std::string_view rest = trimView(line.substr(pos));
  // A lone '-' after '=' marks the value for deletion and carries no type or data.
  if (rest == "-") {
    value.remove = true;
    return true;
  }
  if (!rest.empty() && rest[0] == '"') {
    size_t p = 0;
    std::string text;
    if (!readQuoted(rest, p, text) || !trimView(rest.substr(p)).empty()) {
      return fail(error, lineNo, "malformed string data");
    }
    value.type = kRegSz;
    value.data = textToUtf16leBytes(utf8ToUtf16(text), true);
    return true;
  }
  if (rest.substr(0, 6) == "dword:") {
    const std::string_view digits = trimView(rest.substr(6));
    // At most eight hex digits are allowed, so the value fits 32 bits. It is stored little-endian:
    // "dword:0000012c" gives bytes 2c 01 00 00.
    if (digits.empty() || digits.size() > 8) return fail(error, lineNo, "malformed dword");
    uint32_t v = 0;
    for (char c : digits) {
      const int d = hexDigit(c);
      if (d < 0) return fail(error, lineNo, "malformed dword");
      v = v * 16 + static_cast<uint32_t>(d);
    }
    value.type = kRegDword;
    value.data = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                  static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    return true;
  }
  if (rest.substr(0, 3) == "hex") {
    size_t p = 3;
    uint32_t type = kRegBinary;
    // An optional parenthesised hex type number may follow "hex": "hex(7):" sets type 7, "hex():"
    // is rejected, and a bare "hex:" keeps the binary type.
    if (p < rest.size() && rest[p] == '(') {
      const size_t close = rest.find(')', p);
      if (close == std::string_view::npos || close == p + 1) {
        return fail(error, lineNo, "malformed hex type");
      }
      type = 0;
      for (size_t i = p + 1; i < close; ++i) {
        const int d = hexDigit(rest[i]);
        if (d < 0) return fail(error, lineNo, "malformed hex type");
        type = type * 16 + static_cast<uint32_t>(d);
      }
      p = close + 1;
    }
    if (p >= rest.size() || rest[p] != ':') return fail(error, lineNo, "':' expected");
    std::vector<uint8_t> bytes;
    if (!parseHexBytes(rest.substr(p + 1), bytes)) return fail(error, lineNo, "malformed hex data");
    value.type = type;
    // REGEDIT4 keeps string types in the narrow code page; the registry holds UTF-16.
    value.data = (form == RegFileForm::Regedit4 && isStringType(type))
                     ? narrowBytesToUtf16(bytes, codePage)
                     : std::move(bytes);
    return true;
  }
  return fail(error, lineNo, "unknown data form");
}

void appendHex(std::string& line, const std::string& bytes) {
  // regedit keeps lines within 80 columns, continuing with a backslash and two spaces.
  size_t lineStart = line.rfind('\n');
  lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(bytes[i]));
    const bool last = i + 1 == bytes.size();
    const size_t need = last ? 2 : 3;
    // Width counts from the start of the current line, including the name and "=hex:" prefix. A
    // byte that would take the line past 78 columns starts a new line, so even with the trailing
    // backslash the line stays under 80. The first byte never wraps.
    if (line.size() - lineStart + need > 78 && i > 0) {
      line += "\\\r\n  ";
      // The new line's length is counted from the start of its two-space indent.
      lineStart = line.size() - 2;
    }
    line += buf;
    if (!last) line.push_back(',');
  }
}

}  // namespace

// Matches the part before the first backslash, in any case, against the full root names and then
// the short forms. For example, "hkcu\Software\X" gives the current-user root and rest
// "Software\X". Returns 0 for an unknown root, and rest is empty when there is no backslash.
RootKey splitRootPath(std::string_view fullPath, std::string& rest) {
  const size_t slash = fullPath.find('\\');
  const std::string_view rootName = fullPath.substr(0, slash);
  rest = slash == std::string_view::npos ? std::string() : std::string(fullPath.substr(slash + 1));
  const std::string upper = upperUtf8(rootName);
  if (RootKey root = RootKeyFromName(upper); root != 0) return root;
  for (const auto& s : kShortRoots) {
    if (upper == s.name) return s.root;
  }
  return 0;
}

std::optional<RegFile> parseRegFile(std::string_view bytes, const CodePage& codePage,
                                    RegParseError* error) {
  const std::vector<std::string> lines = splitLines(decodeFile(bytes, codePage));
  RegFile file;
  bool sawHeader = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t lineNo = i + 1;
    std::string line(trimView(lines[i]));
    // Blank lines before the header are skipped; the first other line must be one of the two
    // headers, which also fixes the file's form.
    if (!sawHeader) {
      if (line.empty()) continue;
      if (line == kHeader4) {
        file.form = RegFileForm::Regedit4;
      } else if (line == kHeader5) {
        file.form = RegFileForm::Unicode5;
      } else {
        fail(error, lineNo, "not a registry file (no REGEDIT4 header)");
        return std::nullopt;
      }
      sawHeader = true;
      continue;
    }
    // Comments are recognised only as whole lines that start with ';' after trimming.
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // The size check rejects "[]"; a leading '-', as in "[-HKCU\X]", asks for the whole key tree
      // to be removed.
      if (line.back() != ']' || line.size() < 3) {
        fail(error, lineNo, "malformed key line");
        return std::nullopt;
      }
      RegFileKey key;
      std::string_view inner = std::string_view(line).substr(1, line.size() - 2);
      if (!inner.empty() && inner[0] == '-') {
        key.remove = true;
        inner.remove_prefix(1);
      }
      std::string rest;
      if (inner.empty() || splitRootPath(inner, rest) == 0) {
        fail(error, lineNo, "unknown registry root");
        return std::nullopt;
      }
      key.path = std::string(inner);
      file.keys.push_back(std::move(key));
      continue;
    }
    // A hex value may continue over several lines, each but the last ending in a backslash.
    const size_t firstLine = lineNo;
    // Only lines containing "=hex" are joined, so a string value ending in a backslash stays on
    // one line. Errors are reported at the line where the value began.
    while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos &&
           i + 1 < lines.size()) {
      line.pop_back();
      line += std::string(trimView(lines[++i]));
    }
    if (file.keys.empty()) {
      fail(error, firstLine, "value outside any key");
      return std::nullopt;
    }
    // A removed key may not carry values, since applying it only deletes the tree.
    if (file.keys.back().remove) {
      fail(error, firstLine, "value under a removed key");
      return std::nullopt;
    }
    if (line[0] != '@' && line[0] != '"') {
      fail(error, firstLine, "malformed line");
      return std::nullopt;
    }
    RegFileValue value;
    if (!parseValueLine(line, firstLine, file.form, codePage, value, error)) return std::nullopt;
    file.keys.back().values.push_back(std::move(value));
  }
  if (!sawHeader) {
    fail(error, 1, "not a registry file (no REGEDIT4 header)");
    return std::nullopt;
  }
  return file;
}

// Only backslash and quote are escaped; other characters, line breaks included, pass through,
// which is why isPlainRegString keeps such text out of the quoted form.
std::string escapeRegString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else out.push_back(c);
  }
  return out;
}

bool isPlainRegString(const RegFileValue& value, RegFileForm form, const CodePage& codePage) {
  // The quoted form is used only for a kRegSz value made of whole UTF-16 units that ends in a NUL
  // and has no NUL, CR or LF before it; any other value falls through to the hex form.
  if (value.type != kRegSz || value.data.size() % 2 != 0 || value.data.size() < 2) return false;
  const std::u16string text = utf16leBytesToText(value.data.data(), value.data.size());
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == u'\0' || text[i] == u'\r' || text[i] == u'\n') return false;
  }
  if (text.back() != u'\0') return false;
  // An unpaired surrogate has no text form in either encoding; hex keeps its bytes.
  if (needsEscape(std::u16string_view(text).substr(0, text.size() - 1))) return false;
  // In REGEDIT4 the text must also be representable in the narrow code page; otherwise it is
  // written as hex bytes.
  if (form == RegFileForm::Regedit4 &&
      !codePage.canHold(utf16ToUtf8(std::u16string_view(text).substr(0, text.size() - 1)))) {
    return false;
  }
  return true;
}

std::string formatRegValueLine(const RegFileValue& value, RegFileForm form,
                               const CodePage& codePage) {
  std::string line =
      value.name.empty() ? std::string("@") : "\"" + escapeRegString(utf16ToUtf8(value.name)) + "\"";
  line.push_back('=');
  if (value.remove) return line + "-";
  if (isPlainRegString(value, form, codePage)) {
    // Subtracting 2 drops the terminating NUL before the text is quoted.
    const std::u16string text = utf16leBytesToText(value.data.data(), value.data.size() - 2);
    return line + "\"" + escapeRegString(utf16ToUtf8(text)) + "\"";
  }
  // A dword whose data is not exactly 4 bytes falls through to hex notation.
  if (value.type == kRegDword && value.data.size() == 4) {
    char buf[16];
    const uint32_t v = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                       (static_cast<uint32_t>(value.data[3]) << 24);
    std::snprintf(buf, sizeof buf, "dword:%08x", v);
    return line + buf;
  }
  if (value.type == kRegBinary) {
    line += "hex:";
  } else {
    char buf[24];
    // The type is printed in lowercase hex without padding, the form the parser reads back: type 7
    // gives "hex(7):".
    std::snprintf(buf, sizeof buf, "hex(%x):", value.type);
    line += buf;
  }
  // In REGEDIT4, string types go back to narrow bytes, undoing the conversion the parser applies.
  const std::string bytes =
      (form == RegFileForm::Regedit4 && isStringType(value.type))
          ? utf16ToNarrowBytes(value.data, codePage)
          : std::string(reinterpret_cast<const char*>(value.data.data()), value.data.size());
  appendHex(line, bytes);
  return line;
}

std::string encodeRegLines(const std::vector<std::string>& lines, RegFileForm form,
                           const CodePage& codePage) {
  std::string text;
  for (const auto& l : lines) {
    text += l;
    text += "\r\n";
  }
  // REGEDIT4 output is narrow with no byte order mark; the other form is UTF-16LE preceded by the
  // FF FE mark.
  if (form == RegFileForm::Regedit4) {
    std::string narrow;
    codePage.toNarrow(text, narrow);
    return narrow;
  }
  const std::vector<uint8_t> wide = textToUtf16leBytes(utf8ToUtf16(text), false);
  std::string out = "\xFF\xFE";
  out.append(reinterpret_cast<const char*>(wide.data()), wide.size());
  return out;
}

std::string formatRegFile(const RegFile& file, const CodePage& codePage) {
  std::vector<std::string> lines;
  lines.emplace_back(file.form == RegFileForm::Regedit4 ? kHeader4 : kHeader5);
  for (const auto& key : file.keys) {
    lines.emplace_back();
    // Each key is preceded by a blank line, and the file ends with one.
    lines.push_back((key.remove ? "[-" : "[") + key.path + "]");
    for (const auto& value : key.values) {
      // A wrapped hex line holds its own CR LF; split so every line gets one line end.
      for (auto& part : splitLines(formatRegValueLine(value, file.form, codePage))) {
        lines.push_back(std::move(part));
      }
    }
  }
  lines.emplace_back();
  return encodeRegLines(lines, file.form, codePage);
}

RegApplyResult applyRegFile(const RegFile& file, Registry& registry) {
  RegApplyResult result;
  // Only the first failure's place and status are kept; later failures just add to the count.
  auto noteFailure = [&](const std::string& where, RegStatus status) {
    ++result.failures;
    if (result.firstFailure.empty()) result.firstFailure = where + ": " + regStatusText(status);
  };
  for (const auto& key : file.keys) {
    std::string rest;
    const RootKey root = splitRootPath(key.path, rest);
    const std::u16string path = utf8ToUtf16(rest);
    if (key.remove) {
      const RegStatus s = registry.deleteKeyTree(root, path);
      // Removing a key or value that does not exist counts neither as a removal nor as a failure.
      if (s == RegStatus::Ok) ++result.keysRemoved;
      else if (s != RegStatus::NotFound) noteFailure(key.path, s);
      continue;
    }
    RegKey handle;
    if (const RegStatus s = registry.createKey(root, path, handle); s != RegStatus::Ok) {
      // When the key cannot be created, each of its values counts as a failure, or one failure if
      // it has none: three values add three.
      result.failures += key.values.empty() ? 1 : key.values.size();
      if (result.firstFailure.empty()) result.firstFailure = key.path + ": " + regStatusText(s);
      continue;
    }
    for (const auto& value : key.values) {
      const std::string where = key.path + "\\" + utf16ToUtf8(value.name);
      if (value.remove) {
        const RegStatus s = registry.deleteValue(handle, value.name);
        if (s == RegStatus::Ok) ++result.valuesRemoved;
        else if (s != RegStatus::NotFound) noteFailure(where, s);
        continue;
      }
      const RegStatus s = registry.setValue(handle, value.name, value.type, value.data);
      if (s == RegStatus::Ok) ++result.valuesSet;
      else noteFailure(where, s);
    }
  }
  return result;
}

}  // namespace tarnwick
