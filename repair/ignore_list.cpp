/*
 * Converts between value identities and the lines of the ignore file, and keeps the list that load
 * and save exchange with that file. lineOf and textOf build the text, escaping what a line cannot
 * carry. parseLine and parseText read it back, skipping comments, blanks and repeats and counting
 * lines that do not parse. save writes the whole text under a fresh name and then replaces the
 * file with it. Matching goes through sameValue throughout.
 */
#include "repair/ignore_list.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <thread>

#include "platform/system.h"
#include "platform/text.h"

namespace tarnwick {
namespace {

// Written at the top of every saved file. Each of its lines starts with "#", so parseText skips it
// on the next load.
constexpr std::string_view kHeader =
    "# Tarnwick: values never listed again. One a line: the root and key path, a tab, the value\r\n"
    "# name (nothing after the tab: the default value). <U+XXXX> stands for a character a line\r\n"
    "# cannot carry plainly, and for every \"<\".\r\n";
// An editor may put this UTF-8 byte order mark at the start. parseText strips it so that the first
// line's root name still matches.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Lone means a high surrogate (D800–DBFF) with no low one after it, or a low one (DC00–DFFF) with
// no high one before it. Such a unit has no UTF-8 form, so it must be escaped.
bool isLoneSurrogate(std::u16string_view text, size_t i) {
  const char16_t c = text[i];
  if (c >= 0xD800 && c <= 0xDBFF) return i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF;
  if (c >= 0xDC00 && c <= 0xDFFF) return i == 0 || text[i - 1] < 0xD800 || text[i - 1] > 0xDBFF;
  return false;
}

// Plain runs are copied as UTF-8. Each NUL, tab, CR, LF, "<" and lone surrogate becomes four
// uppercase hex digits, so "a<b" gives "a<U+003C>b".
std::string escaped(std::u16string_view text) {
  std::string out;
  size_t plain = 0;  // start of the run not yet written
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'\0' && c != u'\t' && c != u'\r' && c != u'\n' && c != u'<' && !isLoneSurrogate(text, i)) continue;
    appendUtf16AsUtf8(text.substr(plain, i - plain), out);
    // A char16_t never needs more than four hex digits, so the eight characters and the
    // terminating NUL always fit.
    char escape[10];
    std::snprintf(escape, sizeof escape, "<U+%04X>", static_cast<unsigned>(c));
    out += escape;
    plain = i + 1;
  }
  appendUtf16AsUtf8(text.substr(plain), out);
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A "<" that does not begin an escape stands for itself: a hand-written line need not escape it.
std::u16string unescaped(std::string_view text) {
  std::u16string out;
  size_t plain = 0;
  // An escape is exactly eight bytes, so scanning stops once fewer remain. "a<U+003C>b" gives
  // u"a<b", while "<U+12G4>" stays as text.
  for (size_t i = 0; i + 8 <= text.size(); ++i) {
    if (text.compare(i, 3, "<U+") != 0 || text[i + 7] != '>') continue;
    int value = 0;
    bool hex = true;
    for (size_t k = 3; k < 7 && hex; ++k) {
      const int d = hexDigit(text[i + k]);
      hex = d >= 0;
      value = value * 16 + d;
    }
    if (!hex) continue;
    out += utf8ToUtf16(text.substr(plain, i - plain));
    out.push_back(static_cast<char16_t>(value));
    plain = i + 8;
    // Together with the loop's ++i, this resumes scanning just past the ">".
    i += 7;
  }
  out += utf8ToUtf16(text.substr(plain));
  return out;
}

}  // namespace

// The backslash and key path are written only for a non-empty path. A root's own value is
// therefore the root name, a tab and the name.
std::string IgnoreList::lineOf(const ValueIdentity& id) {
  std::string line = GetRootKeyName(id.root);
  if (!id.keyPath.empty()) line += "\\" + escaped(id.keyPath);
  line += '\t';
  line += escaped(id.valueName);
  return line;
}

std::optional<ValueIdentity> IgnoreList::parseLine(std::string_view line) {
  // Only the first tab splits the line: any later raw tab stays in the value name.
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  const std::string_view where = line.substr(0, tab);
  const size_t slash = where.find('\\');
  const RootKey root = RootKeyFromName(where.substr(0, slash));
  if (root == 0) return std::nullopt;
  ValueIdentity id;
  id.root = root;
  if (slash != std::string_view::npos) {
    id.keyPath = unescaped(where.substr(slash + 1));
    // A key path has no empty part: "HKEY_CURRENT_USER\" or "a\\b" names no key.
    if (id.keyPath.empty() || id.keyPath.front() == u'\\' || id.keyPath.back() == u'\\' ||
        id.keyPath.find(u"\\\\") != std::u16string::npos) {
      return std::nullopt;
    }
  }
  id.valueName = unescaped(line.substr(tab + 1));
  return id;
}

std::string IgnoreList::textOf(const std::vector<ValueIdentity>& entries) {
  std::string text(kHeader);
  for (const ValueIdentity& id : entries) text += lineOf(id) + "\r\n";
  return text;
}

std::vector<ValueIdentity> IgnoreList::parseText(std::string_view text, size_t* malformed) {
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  std::vector<ValueIdentity> entries;
  size_t bad = 0;
  for (const std::string& line : splitLines(text)) {
    if (line.empty() || line.front() == '#' || trimSpaces(line).empty()) continue;
    if (std::optional<ValueIdentity> id = parseLine(line)) {
      // A repeat that sameValue matches keeps only its first line and is not counted as malformed,
      // so a later save writes each value once.
      if (std::none_of(entries.begin(), entries.end(), [&](const ValueIdentity& e) { return sameValue(e, *id); })) {
        entries.push_back(std::move(*id));
      }
    } else {
      ++bad;
    }
  }
  if (malformed) *malformed = bad;
  return entries;
}

std::string IgnoreList::shownText(const ValueIdentity& id) {
  std::string text = GetRootKeyName(id.root);
  if (!id.keyPath.empty()) text += "\\" + displayText(id.keyPath);
  text += "  ";
  text += id.valueName.empty() ? std::string("(默认)") : displayText(id.valueName);
  return text;
}

IgnoreList::Loaded IgnoreList::load(Ports& ports) {
  Loaded loaded;
  entries_.clear();
  std::string bytes;
  // Any status but Ok, NotFound included, leaves entries_ empty and malformedLines at zero.
  loaded.status = ports.files.readFile(appFilePath(ports.system, kIgnoreFileName), bytes);
  if (loaded.status == FileStatus::Ok) entries_ = parseText(bytes, &loaded.malformedLines);
  return loaded;
}

namespace {

// A name of its own for every save: two writers (the window and the command line) sharing one
// new file could each rename the other's half-written one into place.
std::string freshName(const std::string& path) {
  // Seeded once per process from two random_device draws and then counted up on each call, so
  // saves in one process get distinct names of the form "ignore.txt.<16 hex digits>.new".
  static std::atomic<uint64_t> next{(static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}()};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%016llx.new", static_cast<unsigned long long>(next++));
  return path + suffix;
}

}  // namespace

FileStatus IgnoreList::save(Ports& ports) const {
  const std::string path = appFilePath(ports.system, kIgnoreFileName);
  const std::string fresh = freshName(path);
  FileStatus status = ports.files.writeFile(fresh, textOf(entries_));
  // A reader holds the file for a moment (the window or the command line loading it; under Wine
  // any open handle stops a replace): the rename is tried again for up to about 100 ms.
  if (status == FileStatus::Ok) {
    status = ports.files.replaceFile(fresh, path);
    for (int retry = 0; status == FileStatus::AccessDenied && retry < 20; ++retry) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      status = ports.files.replaceFile(fresh, path);
    }
  }
  // Whether the write or the replace failed, the fresh file is deleted so that no .new file stays
  // beside the list.
  if (status != FileStatus::Ok) ports.files.deleteFile(fresh);
  return status;
}

bool IgnoreList::contains(const ValueIdentity& id) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const ValueIdentity& e) { return sameValue(e, id); });
}

bool IgnoreList::add(const ValueIdentity& id) {
  // Refusing a repeat keeps entries_ free of duplicates, so remove can stop at the first match.
  if (contains(id)) return false;
  entries_.push_back(id);
  return true;
}

bool IgnoreList::remove(const ValueIdentity& id) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const ValueIdentity& e) { return sameValue(e, id); });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

bool IgnoreList::removeAt(size_t index) {
  if (index >= entries_.size()) return false;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

}  // namespace tarnwick
