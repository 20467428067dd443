#pragma once
// tarnwick-cli: the program's work from the command line, on the same core and the same files
// as the windows. Portable, so its behaviour is tested natively on the in-memory platform.
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/ports.h"

namespace tarnwick {

// Exit codes; each failure has its own.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitScanFailed = 3;
inline constexpr int kExitNoSystemDrive = 4;
inline constexpr int kExitDeclined = 5;          // the user answered no: nothing changed
inline constexpr int kExitBackupFailed = 6;      // the backup failed: nothing deleted
inline constexpr int kExitRepairIncomplete = 7;  // some values not deleted, or history.log not written
inline constexpr int kExitNoSuchBackup = 8;      // the named backup file is not in the list
inline constexpr int kExitRestoreFailed = 9;     // the backup file was not (fully) restored
inline constexpr int kExitFileFailed = 10;       // ro.ini or a backup file could not be written or deleted

int runCli(const std::vector<std::string>& args, Ports& ports, Console& console);

}  // namespace tarnwick
