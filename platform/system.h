#pragma once
// Facts about the running system that the program reads, behind a port so that tests can fix them.
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.h"

namespace tarnwick {

// The machine-wide folders that expandable registry strings name (%SystemRoot%,
// %ProgramFiles% ...), as the system records them for every program. Not this process's
// environment: a 32-bit build sees its own Program Files there, and a user's settings may
// differ from the machine's. A folder the system does not tell is empty.
struct MachineFolders {
  std::string windows;          // SystemRoot, windir
  std::string programFiles;     // ProgramFiles as 64-bit programs see it (32-bit Windows: the only one)
  std::string programFilesX86;  // the 32-bit programs' Program Files; empty on 32-bit Windows
  std::string programW6432;     // ProgramW6432; empty on 32-bit Windows
  std::string commonFiles;      // CommonProgramFiles, the same way
  std::string commonFilesX86;
  std::string commonW6432;
  std::string programData;      // ProgramData, ALLUSERSPROFILE
};

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // The system folder ("C:\windows\system32"); empty when the platform cannot tell.
  virtual std::string systemDirectory() = 0;
  // The folder that holds the running program; every file of the program is rebuilt from it.
  virtual std::string applicationFolder() = 0;
  // The general date-time text: the user's short date, one space, the user's long time; a time
  // of exactly 00:00:00 gives the date alone.
  virtual std::string generalDateTimeText() = 0;
  // A steadily rising clock in seconds, for throttling displays.
  virtual double monotonicSeconds() = 0;
  virtual MachineFolders machineFolders() = 0;
};

// The real system with the program's folder somewhere else: tests and benchmarks keep
// history.log, ro.ini and RegBackups out of the folder of the program that runs them.
class RelocatedSystemInfo final : public SystemInfo {
 public:
  RelocatedSystemInfo(SystemInfo& real, std::string folder)
      : real_(real), folder_(std::move(folder)) {}
  std::string systemDirectory() override { return real_.systemDirectory(); }
  std::string applicationFolder() override { return folder_; }
  std::string generalDateTimeText() override { return real_.generalDateTimeText(); }
  double monotonicSeconds() override { return real_.monotonicSeconds(); }
  MachineFolders machineFolders() override { return real_.machineFolders(); }

 private:
  SystemInfo& real_;
  std::string folder_;
};

// The path of a file of the program: the application folder, a backslash, the name.
inline std::string appFilePath(SystemInfo& system, std::string_view name) {
  return joinPath(system.applicationFolder(), name);
}

}  // namespace tarnwick
