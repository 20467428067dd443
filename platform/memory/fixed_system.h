#pragma once
// System facts fixed by a test or a benchmark: a system folder, an application folder, a clock,
// the machine's folders.
#include <string>

#include "platform/system.h"

namespace tarnwick {

struct LocalDateTime {
  int year = 2026, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Formats like a Chinese-locale Windows: short date "yyyy/M/d", long time "H:mm:ss"; midnight
// exactly gives the date alone.
std::string formatGeneralDateTime(const LocalDateTime& t);

class FixedSystemInfo final : public SystemInfo {
 public:
  std::string systemDirectory() override { return systemDirectory_; }
  std::string applicationFolder() override { return applicationFolder_; }
  std::string generalDateTimeText() override { return formatGeneralDateTime(now_); }
  double monotonicSeconds() override { return seconds_; }
  MachineFolders machineFolders() override { return folders_; }

  std::string systemDirectory_ = "C:\\windows\\system32";
  std::string applicationFolder_ = "C:\\Tarnwick";
  LocalDateTime now_{2026, 12, 13, 9, 5, 7};
  double seconds_ = 1000.0;
  // A 64-bit Windows on drive C:, named as a fresh installation names its folders.
  MachineFolders folders_{"C:\\windows",
                          "C:\\Program Files",
                          "C:\\Program Files (x86)",
                          "C:\\Program Files",
                          "C:\\Program Files\\Common Files",
                          "C:\\Program Files (x86)\\Common Files",
                          "C:\\Program Files\\Common Files",
                          "C:\\ProgramData"};
};

}  // namespace tarnwick
