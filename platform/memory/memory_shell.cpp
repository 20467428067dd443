#include "platform/memory/memory_shell.h"


namespace tarnwick {
namespace {

std::string extensionOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('\\');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

}  // namespace

bool MemoryShell::hasOpenHandler(std::string_view extension) {
  return handlers.count(extensionOf(std::string(extension))) != 0;
}

ShellOpenStatus MemoryShell::open(const std::string& path) {
  if (handlers.count(extensionOf(path)) == 0) return ShellOpenStatus::NoHandler;
  opened.push_back(path);
  if (handler) handler(path);
  return ShellOpenStatus::Started;
}

}  // namespace tarnwick
