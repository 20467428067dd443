#include "scan/expand.h"

#include "platform/text.h"

namespace tarnwick {
namespace {

// "X:\..." with an ASCII drive letter: a folder on a local drive, named the one way the
// designator rule can find.
bool isPlainLocalFolder(std::string_view folder) {
  const auto letter = static_cast<unsigned char>(folder.empty() ? 0 : folder[0]);
  return folder.size() >= 3 && ((letter | 0x20) >= 'a' && (letter | 0x20) <= 'z') &&
         folder[1] == ':' && folder[2] == '\\' && folder.find('%') == std::string_view::npos;
}

// Whether the text between two "%" can be a variable's name. Windows only forbids "=", but
// names with a space, a quote or a path character do not occur, and taking them for names would
// leave every shell command with "%1" "%2" unjudged.
bool canBeVariableName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view(" \"\\/:,;=<>|*?").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace

ValueView viewOfKeyPath(std::u16string_view keyPath) {
  constexpr std::u16string_view kWow = u"WOW6432NODE";
  size_t start = 0;
  while (start <= keyPath.size()) {
    size_t end = keyPath.find(u'\\', start);
    if (end == std::u16string_view::npos) end = keyPath.size();
    if (end - start == kWow.size()) {
      bool same = true;
      for (size_t i = 0; i < kWow.size() && same; ++i) {
        same = static_cast<char16_t>(simpleUpper(keyPath[start + i])) == kWow[i];
      }
      if (same) return ValueView::Wow32;
    }
    start = end + 1;
  }
  return ValueView::Native;
}

std::optional<std::string> MachineExpansion::folderOf(std::string_view name, ValueView view) const {
  const bool wow = view == ValueView::Wow32;
  const MachineFolders& f = folders_;
  // A 32-bit program on 32-bit Windows has one Program Files, the only one the system records.
  const std::string& programFiles32 = f.programFilesX86.empty() ? f.programFiles : f.programFilesX86;
  const std::string& commonFiles32 = f.commonFilesX86.empty() ? f.commonFiles : f.commonFilesX86;
  const struct {
    std::string_view name;
    const std::string& folder;
  } table[] = {
      {"SYSTEMROOT", f.windows},
      {"WINDIR", f.windows},
      {"PROGRAMFILES", wow ? programFiles32 : f.programFiles},
      {"PROGRAMFILES(X86)", f.programFilesX86},
      {"PROGRAMW6432", f.programW6432},
      {"COMMONPROGRAMFILES", wow ? commonFiles32 : f.commonFiles},
      {"COMMONPROGRAMFILES(X86)", f.commonFilesX86},
      {"COMMONPROGRAMW6432", f.commonW6432},
      {"PROGRAMDATA", f.programData},
      {"ALLUSERSPROFILE", f.programData},
  };
  const std::string upper = upperUtf8(name);
  if (upper == "SYSTEMDRIVE") {
    return isPlainLocalFolder(f.windows) ? f.windows.substr(0, 2) : std::string();
  }
  for (const auto& entry : table) {
    if (entry.name == upper) return isPlainLocalFolder(entry.folder) ? entry.folder : std::string();
  }
  return std::nullopt;
}

std::optional<std::string> MachineExpansion::expand(std::string_view text, ValueView view) const {
  std::string out;
  out.reserve(text.size() + 32);
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find('%', i);
    if (open == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, open - i));
    const size_t close = text.find('%', open + 1);
    const std::string_view name =
        close == std::string_view::npos ? std::string_view() : text.substr(open + 1, close - open - 1);
    if (!canBeVariableName(name)) {
      out.push_back('%');
      i = open + 1;
      continue;
    }
    const std::optional<std::string> folder = folderOf(name, view);
    if (!folder || folder->empty()) return std::nullopt;
    out.append(*folder);
    i = close + 1;
  }
  return out;
}

}  // namespace tarnwick
