/*
 * Reads and writes profile entries in a text file reached through the file port, decoding the
 * bytes with the code page and splitting them into lines. locate finds the first section of the
 * given name, the first line in it whose key matches without regard to case, and where that
 * section ends. getString turns that into the value or the default, cut to the caller's buffer.
 * writeString edits the lines in place and writes the whole file back.
 */
#include "platform/memory/ini_profile.h"

#include <optional>

#include "platform/text.h"

namespace tarnwick {
namespace {

std::string_view trimWhite(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// "[name]" -> name; anything else -> nullopt.
std::optional<std::string_view> sectionName(std::string_view line) {
  line = trimWhite(line);
  if (line.empty() || line[0] != '[') return std::nullopt;
  const size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // Text after the first ']' is ignored, and "[]" gives an empty name rather than nullopt.
  return trimWhite(line.substr(1, close - 1));
}

// Index of the line holding `key` in the first section named `section`, and the end of that
// section (the index of the next section line or the line count).
struct Location {
  std::optional<size_t> sectionLine;
  std::optional<size_t> keyLine;
  size_t sectionEnd = 0;
};

Location locate(const std::vector<std::string>& lines, std::string_view section,
                std::string_view key) {
  Location loc;
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto name = sectionName(lines[i]);
    // Only the first section of the name is searched; the next section line ends it, so a later
    // section of the same name is never read.
    if (loc.sectionLine) {
      if (name) {
        loc.sectionEnd = i;
        return loc;
      }
      const std::string_view line = trimWhite(lines[i]);
      const size_t eq = line.find('=');
      // With no '=' the whole trimmed line is the key, since substr(0, npos) takes it all.
      const std::string_view k = trimWhite(line.substr(0, eq));
      // The first matching key wins; later duplicates in the section are skipped.
      if (!loc.keyLine && !k.empty() && equalsIgnoreCase(k, key)) loc.keyLine = i;
    } else if (name && equalsIgnoreCase(*name, section)) {
      loc.sectionLine = i;
    }
  }
  // Reached when the section runs to the end of the file or was never found.
  loc.sectionEnd = lines.size();
  return loc;
}

}  // namespace

size_t IniProfileStore::getString(const std::string& file, const std::string& section,
                                  const std::string& key, const std::string& defaultValue,
                                  size_t bufferSize, std::string& out) {
  out.clear();
  // A zero buffer returns 0 with `out` empty, without reading the file.
  if (bufferSize == 0) return 0;
  std::string bytes;
  std::string value = std::string(trimWhite(defaultValue));
  // Any read failure, a missing file included, leaves the trimmed default.
  if (files_.readFile(file, bytes) == FileStatus::Ok) {
    const auto lines = splitLines(codePage_.fromNarrow(bytes));
    const Location loc = locate(lines, section, key);
    if (loc.keyLine) {
      const std::string_view line = trimWhite(lines[*loc.keyLine]);
      const size_t eq = line.find('=');
      // A key line without '=' yields an empty value, not the default.
      std::string_view v = eq == std::string_view::npos ? std::string_view() : trimWhite(line.substr(eq + 1));
      // The platform drops one pair of enclosing quotes.
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
      }
      value = std::string(v);
    }
  }
  std::u16string wide = utf8ToUtf16(value);
  // The limit counts UTF-16 units and leaves room for a terminator: bufferSize 4 and value "hello"
  // give "hel" and return 3.
  if (wide.size() > bufferSize - 1) wide.resize(bufferSize - 1);
  out = utf16ToUtf8(wide);
  return wide.size();
}

bool IniProfileStore::writeString(const std::string& file, const std::string& section,
                                  const std::string& key, const std::string& value) {
  std::string bytes;
  const FileStatus read = files_.readFile(file, bytes);
  // A missing file reads as empty, so the first write creates it.
  if (read != FileStatus::Ok && read != FileStatus::NotFound) return false;
  std::vector<std::string> lines = splitLines(codePage_.fromNarrow(bytes));
  const Location loc = locate(lines, section, key);
  const std::string entry = key + "=" + value;
  if (loc.keyLine) {
    // Keep the key's stored spelling, as the platform does.
    const std::string_view line = trimWhite(lines[*loc.keyLine]);
    // The line is rebuilt from its trimmed key, so indentation and spaces around '=' are dropped.
    lines[*loc.keyLine] = std::string(trimWhite(line.substr(0, line.find('=')))) + "=" + value;
  } else if (loc.sectionLine) {
    size_t at = loc.sectionEnd;
    while (at > *loc.sectionLine + 1 && trimWhite(lines[at - 1]).empty()) --at;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
  } else {
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
  }
  std::string text;
  // Every line, the last included, ends with CRLF.
  for (const auto& l : lines) text += l + "\r\n";
  std::string narrow;
  codePage_.toNarrow(text, narrow);
  return files_.writeFile(file, narrow) == FileStatus::Ok;
}

}  // namespace tarnwick
