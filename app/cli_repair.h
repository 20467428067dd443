#pragma once
// Exit codes of the repair-side commands, after those of app/cli.h.
namespace tarnwick {

inline constexpr int kExitDeclined = 5;          // the user answered no: nothing changed
inline constexpr int kExitBackupFailed = 6;      // the backup failed: nothing deleted
inline constexpr int kExitRepairIncomplete = 7;  // some values not deleted, or history.log not written
inline constexpr int kExitNoSuchBackup = 8;      // the named backup file is not in the list
inline constexpr int kExitRestoreFailed = 9;     // the backup file was not (fully) restored
inline constexpr int kExitFileFailed = 10;       // ro.ini or a backup file could not be written or deleted

}  // namespace tarnwick
