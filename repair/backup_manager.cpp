#include "repair/backup_manager.h"

#include "platform/text.h"
#include "repair/backup_writer.h"
#include "repair/messages.h"

namespace tarnwick {

ImportReport ImportRegBackup(Ports& ports, const std::string& path) {
  ImportReport report;
  std::string bytes;
  if (ports.files.readFile(path, bytes) != FileStatus::Ok) {
    report.status = ImportStatus::Unreadable;
    return report;
  }
  const std::optional<RegFile> file = parseRegFile(bytes, ports.codePage, &report.error);
  if (!file) {
    report.status = ImportStatus::Malformed;
    return report;
  }
  for (const auto& key : file->keys) {
    bool removes = key.remove;
    for (const auto& value : key.values) removes = removes || value.remove;
    if (removes) {
      report.status = ImportStatus::NotABackup;
      return report;
    }
  }
  const RegApplyResult applied = applyRegFile(*file, ports.registry);
  report.valuesRestored = applied.valuesSet;
  report.failures = applied.failures;
  report.firstFailure = applied.firstFailure;
  return report;
}

Message importResultMessage(const ImportReport& report, const std::string& path) {
  Message m{MessageIcon::Warning, MessageButtons::Ok, {}, true};
  switch (report.status) {
    case ImportStatus::Restored:
      m.text = text::kRestoredBefore + std::to_string(report.valuesRestored) + text::kRestoredAfter;
      if (report.failures != 0) {
        m.text += text::kLineBreak + std::to_string(report.failures) + text::kRestoreFailedValues +
                  report.firstFailure;
      } else {
        m.icon = MessageIcon::Information;
        m.failure = false;
      }
      break;
    case ImportStatus::Unreadable:
      m.text = text::kBackupUnreadable + path;
      break;
    case ImportStatus::Malformed:
      m.text = text::kBackupMalformed + path + text::kLineNumberBefore +
               std::to_string(report.error.line) + text::kLineNumberAfter;
      break;
    case ImportStatus::NotABackup:
      m.text = text::kBackupNotOurs + path;
      break;
  }
  return m;
}

void BackupManager::refresh() {
  rows_.clear();
  std::vector<std::string> names;
  ports_.files.listFiles(BackupFolderPath(ports_.system), "*.reg", names);
  for (auto& name : names) {
    if (!trimSpaces(name).empty()) rows_.push_back(std::move(name));
  }
  observer_.listRefreshed(rows_);
}

std::string BackupManager::fullPath(size_t row) const {
  return joinPath(BackupFolderPath(ports_.system), rows_[row]);
}

DeleteOutcome BackupManager::deleteBackup(std::optional<size_t> selected) {
  DeleteOutcome outcome = DeleteOutcome::Declined;
  if (rows_.empty()) {
    observer_.showMessage({MessageIcon::Warning, MessageButtons::Ok, text::kNothingToDelete});
    outcome = DeleteOutcome::NothingToDelete;
  } else if (!validSelection(selected)) {
    observer_.showMessage({MessageIcon::Warning, MessageButtons::Ok, text::kSelectBackupFirst});
    outcome = DeleteOutcome::NoSelection;
  } else {
    const std::string path = fullPath(*selected);
    const MessageAnswer answer = observer_.showMessage(
        {MessageIcon::Question, MessageButtons::YesNo,
         text::kConfirmDeleteBefore + path + text::kConfirmDeleteAfter});
    if (answer == MessageAnswer::Yes) {
      // A file that is already gone is what the user asked for.
      const FileStatus s = ports_.files.deleteFile(path);
      if (s == FileStatus::Ok || s == FileStatus::NotFound) {
        outcome = DeleteOutcome::Deleted;
      } else {
        outcome = DeleteOutcome::Failed;
        observer_.showMessage(
            {MessageIcon::Warning, MessageButtons::Ok, text::kDeleteFailed + path, true});
      }
    }
  }
  refresh();
  return outcome;
}

RestoreOutcome BackupManager::restoreBackup(std::optional<size_t> selected, ImportReport* import) {
  if (rows_.empty()) {
    observer_.showMessage({MessageIcon::Warning, MessageButtons::Ok, text::kNothingToRestore});
    return RestoreOutcome::NothingToRestore;
  }
  if (!validSelection(selected)) {
    observer_.showMessage({MessageIcon::Warning, MessageButtons::Ok, text::kSelectBackupFirst});
    return RestoreOutcome::NoSelection;
  }
  const std::string path = fullPath(*selected);
  if (shell_.hasOpenHandler(".reg")) {
    const ShellOpenStatus s = shell_.open(path);
    if (s == ShellOpenStatus::Started) return RestoreOutcome::HandedToShell;
    if (s == ShellOpenStatus::Failed) return RestoreOutcome::ShellFailed;
  }
  const MessageAnswer answer = observer_.showMessage(
      {MessageIcon::Question, MessageButtons::YesNo,
       text::kNoRegHandler + std::string(text::kLineBreak) + path});
  if (answer != MessageAnswer::Yes) return RestoreOutcome::Declined;
  const ImportReport report = ImportRegBackup(ports_, path);
  if (import != nullptr) *import = report;
  observer_.showMessage(importResultMessage(report, path));
  return report.status == ImportStatus::Restored && report.failures == 0
             ? RestoreOutcome::Imported
             : RestoreOutcome::ImportFailed;
}

}  // namespace tarnwick
