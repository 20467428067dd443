#pragma once
// WriteRegBackup: exports the values the error list names to a new registry file in the
// RegBackups folder, before a repair deletes them. A row whose value is an ordinary string is
// written as the quoted data text, the rest in the form that restores their type and bytes; the
// file is REGEDIT4 in the narrow code page unless some row holds text that code page cannot
// carry, which makes the whole file the Unicode form. The file is read back and checked before
// the writer reports success: a repair deletes nothing unless this says Written.
#include <string>

#include "platform/ports.h"
#include "platform/reg_file.h"
#include "repair/error_list.h"

namespace tarnwick {

inline constexpr const char* kBackupFolderName = "RegBackups";

// The general date-time text with "/" made "-" and ":" made ";", fit for a file name.
std::string BackupStamp(std::string_view generalDateTime);
// "<application folder>\RegBackups"
std::string BackupFolderPath(SystemInfo& system);

enum class BackupStatus {
  Written,
  FolderFailed,  // the RegBackups folder is missing and cannot be made (or a file is in its place)
  WriteFailed,   // the file could not be created or written
  CheckFailed,   // the file read back does not hold the rows
};

struct BackupResult {
  BackupStatus status = BackupStatus::Written;
  std::string path;  // the file; for FolderFailed the folder
  RegFileForm form = RegFileForm::Regedit4;
  // Rows exported, and rows left out because their value could not be read (already gone, or
  // not readable): the repair cannot delete those, so there is nothing of theirs to restore.
  size_t rowsWritten = 0;
  size_t rowsUnreadable = 0;
};

BackupResult WriteRegBackup(Ports& ports, const ErrorList& list);

}  // namespace tarnwick
