#pragma once
// Facts about the running system that the program reads, behind a port so that tests can fix them.
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.h"

namespace tarnwick {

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

 private:
  SystemInfo& real_;
  std::string folder_;
};

// The path of a file of the program: the application folder, a backslash, the name.
inline std::string appFilePath(SystemInfo& system, std::string_view name) {
  return joinPath(system.applicationFolder(), name);
}

}  // namespace tarnwick
