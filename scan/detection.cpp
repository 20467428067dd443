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

std::string ExtractFilePath(std::string_view dataText, std::string_view designator) {
  std::string text = upperUtf8(dataText);
  const size_t at = designator.empty() ? std::string::npos : text.find(designator);
  if (at == std::string::npos) return std::string(designator);
  text.erase(0, at);
  for (const auto suffix : kSuffixes) {
    const size_t pos = text.find(suffix);
    if (pos != std::string::npos) text.resize(pos + suffix.size());
  }
  for (const auto separator : kSeparators) {
    const size_t pos = text.find(separator);
    if (pos != std::string::npos) text.resize(pos);
  }
  // The designator's own colon is the second character and never cuts.
  if (const size_t colon = text.find(':', 2); colon != std::string::npos) text.resize(colon);
  for (size_t pos; (pos = text.find(" %1")) != std::string::npos;) text.erase(pos, 3);
  return text;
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

Verdict BrokenReferenceJudge::judge(const std::string& sValue, const HistoryLines& history) {
  const std::string path = ExtractFilePath(sValue, designator_);
  // The suffix test comes before the existence test: both must fail for a finding and the
  // suffix test costs no file-system call.
  if (!HasProgramFileSuffix(path)) return Verdict::NotBroken;
  auto it = exists_.find(path);
  if (it == exists_.end()) {
    ++lookups_;
    it = exists_.emplace(path, FileExists(files_, path)).first;
  }
  if (it->second) return Verdict::NotBroken;
  return history.count(sValue) != 0 ? Verdict::Skipped : Verdict::Finding;
}

}  // namespace tarnwick
