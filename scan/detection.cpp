#include "scan/detection.h"

#include "platform/text.h"

namespace tarnwick {
namespace {

// In the order the cuts apply them: an earlier cut can remove what a later one would find.
constexpr std::string_view kSuffixes[] = {".EXE", ".SYS", ".DLL", ".OCX", ".OCA", ".VXD", ".AX",
                                          ".COM", ".CPL", ".TLB", ".SCR", ".BAT", ".DRV"};
constexpr std::string_view kSeparators[] = {"/", "*", "?", "\"", "<", ">", "|", ",", "(", ";"};

}  // namespace

std::string GetSystemDrive(SystemInfo& system) {
  const std::string dir = system.systemDirectory();
  if (dir.size() < 2) return {};
  return upperUtf8(dir.substr(0, 2));
}

namespace {

// The cuts, found in the upper-cased text. Upper-casing keeps every character's UTF-8 length
// (simpleUpper maps within ranges of one length), so `asWritten`, when given, takes the same
// cuts at the same places and keeps the text's own letters.
std::string cutFilePath(std::string_view dataText, std::string_view designator,
                        std::string* asWritten) {
  std::string text = upperUtf8(dataText);
  std::string original;
  const bool mirror = asWritten != nullptr && text.size() == dataText.size();
  if (mirror) original.assign(dataText);
  auto erase = [&](size_t at, size_t n) {
    text.erase(at, n);
    if (mirror) original.erase(at, n);
  };
  auto cut = [&](size_t at) {
    text.resize(at);
    if (mirror) original.resize(at);
  };
  const size_t at = designator.empty() ? std::string::npos : text.find(designator);
  if (at == std::string::npos) {
    if (asWritten != nullptr) *asWritten = designator;
    return std::string(designator);
  }
  erase(0, at);
  for (const auto suffix : kSuffixes) {
    const size_t pos = text.find(suffix);
    if (pos != std::string::npos) cut(pos + suffix.size());
  }
  for (const auto separator : kSeparators) {
    const size_t pos = text.find(separator);
    if (pos != std::string::npos) cut(pos);
  }
  // The designator's own colon is the second character and never cuts.
  if (const size_t colon = text.find(':', 2); colon != std::string::npos) cut(colon);
  for (size_t pos; (pos = text.find(" %1")) != std::string::npos;) erase(pos, 3);
  if (asWritten != nullptr) *asWritten = mirror ? std::move(original) : text;
  return text;
}

}  // namespace

std::string ExtractFilePath(std::string_view dataText, std::string_view designator) {
  return cutFilePath(dataText, designator, nullptr);
}

std::string ExtractFilePathAsWritten(std::string_view dataText, std::string_view designator) {
  std::string asWritten;
  cutFilePath(dataText, designator, &asWritten);
  return asWritten;
}

bool HasProgramFileSuffix(std::string_view path) {
  const std::string upper = upperUtf8(path);
  for (const auto suffix : kSuffixes) {
    if (upper.size() >= suffix.size() &&
        upper.compare(upper.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return true;
    }
  }
  return false;
}

std::string ErrorTypeText(int32_t lFound) {
  switch (lFound) {
    case 0: return "KEY_NAME";
    case 1: return "VALUE NAME";
    case 2: return "VALUE VALUE";
    default: return {};
  }
}

bool FileExists(FileSystem& files, const std::string& path) {
  return files.pathState(path) != PathState::Missing;
}

Verdict BrokenReferenceJudge::judge(const std::string& sValue, uint32_t type,
                                    std::u16string_view keyPath, const HistoryLines& history,
                                    std::string* missingFile) {
  std::optional<std::string> expanded;
  if (type == kRegExpandSz) {
    expanded = expansion_.expand(sValue, viewOfKeyPath(keyPath));
    if (!expanded) return Verdict::NotBroken;
  }
  const std::string& text = expanded ? *expanded : sValue;
  const std::string path = ExtractFilePath(text, designator_);
  // The suffix test comes before the existence test: both must fail for a finding and the
  // suffix test costs no file-system call.
  if (!HasProgramFileSuffix(path)) return Verdict::NotBroken;
  auto it = exists_.find(path);
  std::string asWritten;
  if (it == exists_.end()) {
    ++lookups_;
    // Asked in the letters the data writes, which are usually the file's own: the answer is the
    // same on a file system that ignores case, and where names are matched case-blind above
    // one that does not (Wine over a Unix folder) a name spelt as on disk is found at once,
    // while an upper-cased one has every folder on the way read and compared name by name.
    asWritten = ExtractFilePathAsWritten(text, designator_);
    it = exists_.emplace(path, FileExists(files_, asWritten)).first;
  }
  if (it->second) return Verdict::NotBroken;
  if (history.count(sValue) != 0) return Verdict::Skipped;
  if (missingFile != nullptr) {
    *missingFile = asWritten.empty() ? ExtractFilePathAsWritten(text, designator_) : std::move(asWritten);
  }
  return Verdict::Finding;
}

}  // namespace tarnwick
