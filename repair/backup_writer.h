#pragma once
// WriteRegBackup: exports the values the error list names to a new registry file in the
// RegBackups folder, before a repair deletes them. A row whose value is an ordinary string is
// written as the quoted data text, the rest in the form that restores their type and bytes; the
// file is REGEDIT4 in the narrow code page unless some row holds text that code page cannot
// carry, which makes the whole file the Unicode form. Each value is first tried alone (written,
// parsed, compared); one the format cannot carry exactly is left out and named, not allowed to
// spoil the others. The whole file is read back and checked before the writer reports success:
// a repair deletes nothing unless this says Written, and then only the rows it saved.
#include <string>
#include <vector>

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
  FolderFailed,   // the RegBackups folder is missing and cannot be made (or a file is in its place)
  WriteFailed,    // the file could not be created or written
  CheckFailed,    // the file read back does not hold the rows
};

// What the backup holds of one row of the error list.
enum class BackupRowState {
  Saved,          // the verified file holds the value: `saved` is its type and bytes
  Gone,           // the value did not exist: nothing to save, nothing a repair could delete
  Unreadable,     // the value exists but could not be read: a repair must leave it
  Unexpressible,  // the file format cannot carry its key path, name or data exactly
  Unaddressable,  // the row names no value the program can address exactly
  LeftOut,        // the user left the row out of the repair: not read, not saved
};

struct BackupRow {
  BackupRowState state = BackupRowState::Unaddressable;
  RegValue saved;
};

struct BackupResult {
  BackupStatus status = BackupStatus::Written;
  std::string path;  // the file; for FolderFailed the folder
  RegFileForm form = RegFileForm::Regedit4;
  // One entry per row of the list, in list order. Only a Saved row may be deleted after this
  // backup, and only while its value still holds the saved type and bytes.
  std::vector<BackupRow> rows;
  size_t rowsWritten = 0;
  size_t rowsNotSaved = 0;  // Unreadable, Unexpressible and Unaddressable rows
};

// Writes the backup of every row to a new file (never over an existing one) and reads it back.
// Rows that cannot be saved do not stop the others: they are marked in `rows`.
BackupResult WriteRegBackup(Ports& ports, const ErrorList& list);

}  // namespace tarnwick
