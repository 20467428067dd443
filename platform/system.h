#pragma once
// Facts about the running system that the program reads, behind a port so that tests can fix them.
#include <string>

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

}  // namespace tarnwick
