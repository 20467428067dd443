#pragma once
// A shell for tests: a settable set of extensions with an "open" handler, a record of every
// file handed to it, and an optional action standing in for the handler.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace tarnwick {

class MemoryShell final : public Shell {
 public:
  bool hasOpenHandler(std::string_view extension) override;
  ShellOpenStatus open(const std::string& path) override;
  // Opens as open() does and says it went through the desktop shell when `desktopShell`.
  ShellOpenStatus openAsDesktopUser(const std::string& address, ShellRoute* route = nullptr) override;
  bool waitForLastOpen(uint32_t) override { return !opened.empty(); }

  std::set<std::string> handlers;  // extensions, lower case (".reg"); "http:" for http:// addresses
  std::vector<std::string> opened;
  std::vector<std::string> openedAsDesktopUser;  // the addresses of openAsDesktopUser, also in `opened`
  bool desktopShell = true;
  std::function<void(const std::string&)> handler;  // runs on each successful open
};

}  // namespace tarnwick
