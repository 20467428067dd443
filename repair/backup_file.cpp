#include "repair/backup_file.h"

namespace tarnwick {

std::string BackupFileName(std::string_view stamp, int n) {
  std::string name = "Backup (";
  name.append(stamp);
  name += ")";
  if (n > 1) name += " (" + std::to_string(n) + ")";
  return name + ".reg";
}

BackupFileResult WriteNewBackupFile(Ports& ports, const std::string& folder,
                                    std::string_view stamp, std::string_view bytes) {
  BackupFileResult result;
  for (int n = 1; n <= kMaxBackupFileNumber; ++n) {
    result.path = joinPath(folder, BackupFileName(stamp, n));
    // Create-new is the test and the claim in one step: a repair started at the same moment
    // cannot take the name between a look and the write.
    result.fileStatus = ports.files.writeNewFile(result.path, bytes);
    if (result.fileStatus == FileStatus::Ok) return result;
    if (result.fileStatus != FileStatus::AlreadyExists) {
      result.status = BackupFileStatus::WriteFailed;
      return result;
    }
  }
  result.status = BackupFileStatus::NoFreeName;
  return result;
}

}  // namespace tarnwick
