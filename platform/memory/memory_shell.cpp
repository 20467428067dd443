#include "platform/memory/memory_shell.h"


namespace tarnwick {
namespace {

std::string extensionOf(const std::string& path) {
  // An address is opened by the handler of its scheme, as the system registers "http" beside
  // ".reg": the scheme with its colon stands for the extension.
  const size_t scheme = path.find("://");
  if (scheme != std::string::npos) {
    std::string key = path.substr(0, scheme + 1);
    for (char& c : key) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
  }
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

ShellOpenStatus MemoryShell::openAsDesktopUser(const std::string& address, ShellRoute* route) {
  if (route) *route = desktopShell ? ShellRoute::DesktopShell : ShellRoute::Direct;
  const ShellOpenStatus status = open(address);
  if (status == ShellOpenStatus::Started) openedAsDesktopUser.push_back(address);
  return status;
}

}  // namespace tarnwick
