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

class Shell {
 public:
  virtual ~Shell() = default;
  // Whether some program is registered for the "open" verb of this extension (".reg").
  virtual bool hasOpenHandler(std::string_view extension) = 0;
  virtual ShellOpenStatus open(const std::string& path) = 0;
  // Waits for the handler started by the last successful open to end; false on timeout or
  // when there is nothing to wait for. The program never waits; tests do.
  virtual bool waitForLastOpen(uint32_t timeoutMs) = 0;
};

// The Windows shell (ShellExecuteEx); defined in the Windows builds only.
std::unique_ptr<Shell> makeWin32Shell();

}  // namespace tarnwick
