#pragma once
// The new file in RegBackups that holds one backup. Two backups never share a file: the stamp
// holds seconds only when the user's time format does, so two repairs in one minute, or two
// started together, ask for the same name, and the later one takes the next free name instead
// of replacing the earlier backup.
#include <string>
#include <string_view>

#include "platform/ports.h"

namespace tarnwick {

// "Backup (stamp).reg", then "Backup (stamp) (2).reg" up to this number.
inline constexpr int kMaxBackupFileNumber = 1000;

enum class BackupFileStatus {
  Written,     // `path` holds all the bytes
  NoFreeName,  // every name up to kMaxBackupFileNumber is taken: nothing written
  WriteFailed, // the file could not be created or written (see `fileStatus`): nothing left behind
};

struct BackupFileResult {
  BackupFileStatus status = BackupFileStatus::Written;
  // The file written; on failure the last name tried.
  std::string path;
  FileStatus fileStatus = FileStatus::Ok;
};

// The file name for the n-th try (n from 1): the plain name first, then " (n)" before ".reg".
std::string BackupFileName(std::string_view stamp, int n);

// Creates the first free name of the sequence in `folder` (which must exist) and writes `bytes`
// to it; an existing file is never replaced, and a write that fails part-way leaves no file.
BackupFileResult WriteNewBackupFile(Ports& ports, const std::string& folder,
                                    std::string_view stamp, std::string_view bytes);

}  // namespace tarnwick
