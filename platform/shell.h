#pragma once
// The system shell: handing a file to the program registered for its type, as a double click
// in Explorer would ("open" verb, no parameters, no working directory, normal window).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tarnwick {

enum class ShellOpenStatus {
  Started,    // the shell accepted the file; what its handler does next is its own business
  NoHandler,  // nothing is registered to open files of this type
  Failed,
};

// How an address reached the user's browser.
enum class ShellRoute {
  DesktopShell,  // the desktop's own shell started it, as the desktop's user
  Direct,        // this process started it (no desktop shell to ask)
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Whether some program is registered for the "open" verb of this extension (".reg").
  virtual bool hasOpenHandler(std::string_view extension) = 0;
  virtual ShellOpenStatus open(const std::string& path) = 0;
  // Opens a web address in the user's browser as the desktop's user: the program runs as
  // administrator, and a browser it started itself would run so too, with every page it then
  // shows. Asks the desktop's shell to open it; where there is no desktop shell to ask, opens it
  // as open() does. `route`, when given, says which way it went.
  virtual ShellOpenStatus openAsDesktopUser(const std::string& address, ShellRoute* route = nullptr) = 0;
  // Waits for the handler started by the last successful open to end; false on timeout or
  // when there is nothing to wait for. The program never waits and its shell keeps nothing to
  // wait for; a shell made for a test keeps the last handler's process.
  virtual bool waitForLastOpen(uint32_t timeoutMs) = 0;
};

// The Windows shell (ShellExecuteEx); defined in the Windows builds only. Only with
// `keepStartedProcess` (tests) does it hold the last started handler's process for
// waitForLastOpen.
std::unique_ptr<Shell> makeWin32Shell(bool keepStartedProcess = false);

}  // namespace tarnwick
