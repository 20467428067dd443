#include "repair/repair.h"

#include "platform/text.h"
#include "repair/messages.h"
#include "repair/settings_store.h"
#include "scan/reg_search.h"

namespace tarnwick {
namespace {

std::string backupFailureText(const BackupResult& backup) {
  const char* reason = text::kBackupCheckFailed;
  if (backup.status == BackupStatus::FolderFailed) reason = text::kBackupFolderFailed;
  if (backup.status == BackupStatus::WriteFailed) reason = text::kBackupWriteFailed;
  return std::string(text::kBackupFailed) + text::kLineBreak + reason + backup.path;
}

std::string summaryText(const RepairReport& r, const ErrorList& list) {
  std::string s = std::to_string(r.repaired) + text::kErrorsRepaired;
  if (r.failed != 0) s += text::kLineBreak + std::to_string(r.failed) + text::kErrorsFailed;
  if (r.skipped != 0) s += text::kLineBreak + std::to_string(r.skipped) + text::kErrorsSkipped;
  if (r.leftOut != 0) s += text::kLineBreak + std::to_string(r.leftOut) + text::kErrorsLeftOut;
  if (!r.notBackedUp.empty()) {
    s += text::kLineBreak + std::to_string(r.notBackedUp.size()) + text::kErrorsNotBackedUp;
    // Named, so the user can find them; a long list is cut, the count stays whole.
    constexpr size_t kNamed = 10;
    for (size_t k = 0; k < r.notBackedUp.size() && k < kNamed; ++k) {
      const Finding& row = list.row(r.notBackedUp[k]);
      s += text::kLineBreak + row.root + "\\" + row.key;
    }
    if (r.notBackedUp.size() > kNamed) s += std::string(text::kLineBreak) + "...";
  }
  if (r.notLogged != 0) s += text::kLineBreak + std::to_string(r.notLogged) + text::kRowsNotLogged;
  if (r.historyFailed) s += std::string(text::kLineBreak) + text::kHistoryNotWritten;
  return s;
}

// Whether the first line appended to the log must start on a new line: a log that does not
// end with a line end (cut short, or edited by hand) would glue the new text to its last line,
// and neither would match a data text again.
bool needsLineEndFirst(FileSystem& files, const std::string& path) {
  std::string bytes;
  if (files.readFile(path, bytes) != FileStatus::Ok || bytes.empty()) return false;
  return bytes.back() != '\n' && bytes.back() != '\r';
}

// history.log for one repair. Opening and closing it for every row cost more than the deletion
// itself, so it is opened at the first line and held to the end; each line still reaches the
// file before the next row is deleted, as the stream keeps nothing back. A repair that logs
// nothing neither opens nor creates it.
class HistoryLog {
 public:
  HistoryLog(FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}

  // False when the line may not be in the file whole. An open that failed is tried again at the
  // next line, as the old open per row did: a reader may have held the file for a moment.
  bool append(std::string& line) {
    if (!stream_) {
      lineEndFirst_ = needsLineEndFirst(files_, path_);
      if (files_.openAppend(path_, stream_) != FileStatus::Ok) return false;
    }
    if (lineEndFirst_) line.insert(0, "\r\n");
    // What part of a failed line reached the file is unknown, so the next line starts on a line
    // of its own; at worst that leaves an empty line, which matches no data text.
    lineEndFirst_ = stream_->write(line) != FileStatus::Ok;
    return !lineEndFirst_;
  }
  void close() { stream_.reset(); }

 private:
  FileSystem& files_;
  const std::string path_;
  std::unique_ptr<AppendStream> stream_;
  bool lineEndFirst_ = false;
};

}  // namespace

RepairReport Repair::run(ErrorList& list, BackupChoice backup) {
  RepairReport report;
  if (running_) {
    report.outcome = RepairOutcome::AlreadyRunning;
    return report;
  }
  running_ = true;
  struct Idle {
    bool& flag;
    ~Idle() { flag = false; }
  } idle{running_};

  const bool backUp =
      backup == BackupChoice::Always ||
      (backup == BackupChoice::FromSettings &&
       ReadBackupBeforeFix(ports_.profile, appFilePath(ports_.system, kIniFileName)));
  if (backUp) {
    observer_.statusTextSet(text::kCreatingBackup);
    report.backedUp = true;
    report.backup = WriteRegBackup(ports_, list);
    if (report.backup.status != BackupStatus::Written) {
      report.outcome = RepairOutcome::BackupFailed;
      observer_.statusTextSet(text::kBackupFailed);
      observer_.showMessage(
          {MessageIcon::Warning, MessageButtons::Ok, backupFailureText(report.backup), true});
      return report;
    }
    observer_.showMessage(
        {MessageIcon::Information, MessageButtons::Ok, text::kBackupFile + report.backup.path});
  }

  judge_ = std::make_unique<BrokenReferenceJudge>(ports_.files, GetSystemDrive(ports_.system),
                                                  ports_.system.machineFolders());
  HistoryLog history(ports_.files, appFilePath(ports_.system, "history.log"));
  const size_t rows = list.size();
  std::string line;
  // The window's own handlers run during the yields; if one of them empties the list under the
  // loop, the loop ends rather than reading rows that are gone.
  for (size_t i = 0; i < rows && i < list.size(); ++i) {
    if (list.leftOut(i)) {
      ++report.leftOut;  // the user's choice: neither deleted, logged nor counted
      continue;
    }
    RegStatus status = RegStatus::Ok;
    const BackupRow* saved = backUp ? &report.backup.rows[i] : nullptr;
    const RowResult result = repairRow(list.row(i), saved, status);
    if (result != RowResult::Repaired) {
      RowMark mark = RowMark::Skipped;
      if (result == RowResult::Failed) {
        mark = RowMark::Failed;
        ++report.failed;
        report.failures.push_back({i, status});
      } else if (result == RowResult::NotBackedUp) {
        mark = RowMark::NotBackedUp;
        report.notBackedUp.push_back(i);
      } else {
        ++report.skipped;
      }
      list.setMark(i, mark);
      observer_.rowMarked(i, mark);
      observer_.doEvents();
      continue;
    }
    const bool loggable = historyLine(list.row(i), line);
    list.setMark(i, RowMark::Repaired);
    observer_.rowMarked(i, RowMark::Repaired);
    ++report.repaired;
    observer_.doEvents();
    // Logged before the next row is deleted, so a repair ended at any point leaves no deleted
    // value unlogged but the one in hand. A log that cannot be written does not undo the
    // deletion; the user hears about it once.
    if (!loggable) {
      ++report.notLogged;
    } else if (!history.append(line)) {
      report.historyFailed = true;
    }
  }
  // Not held while the summary waits for the user.
  history.close();

  observer_.statusTextSet(text::kRepairFinished);
  observer_.repairCountSet(report.repaired);
  observer_.showMessage({MessageIcon::Warning, MessageButtons::Ok, summaryText(report, list),
                         report.failed != 0 || !report.notBackedUp.empty() || report.historyFailed});
  report.recordsFailed =
      !WriteIniString(ports_.profile, appFilePath(ports_.system, kIniFileName), kSectionRecords,
                      kKeyFixedCount, std::to_string(report.repaired));
  if (report.recordsFailed) {
    observer_.showMessage({MessageIcon::Warning, MessageButtons::Ok,
                           text::kRecordsNotWritten + appFilePath(ports_.system, kIniFileName), true});
  }
  return report;
}

bool Repair::historyLine(const Finding& row, std::string& line) const {
  line.clear();
  if (!row.valueTextExact || row.value.find_first_of("\r\n") != std::string::npos) return false;
  if (!ports_.codePage.toNarrow(row.value, line) || ports_.codePage.fromNarrow(line) != row.value) {
    return false;
  }
  line += "\r\n";
  return true;
}

Repair::RowResult Repair::repairRow(const Finding& row, const BackupRow* backup, RegStatus& status) {
  static const HistoryLines kNoHistory;
  const RowTarget target = targetOf(row);
  if (!target.valid) {
    status = RegStatus::NotFound;
    return backup != nullptr ? RowResult::NotBackedUp : RowResult::Failed;
  }
  // Opened for setting values, never created: a key removed since the scan stays removed, and
  // its value is as gone as a deletion would make it. "Gone" is always about the exact name.
  RegKey key;
  status = ports_.registry.openKey(target.id.root, target.id.keyPath, RegAccess::Write, key);
  if (status == RegStatus::NotFound) return RowResult::Repaired;
  if (status != RegStatus::Ok) return RowResult::Failed;

  RegValue current;
  status = ports_.registry.queryValue(key, target.id.valueName, current);
  if (status == RegStatus::NotFound) return RowResult::Repaired;
  if (status != RegStatus::Ok) return RowResult::Failed;
  // With a backup, only what the verified file holds may go: the same type and bytes. A value
  // that was gone at backup time and is back now is in no backup.
  if (backup != nullptr) {
    if (backup->state != BackupRowState::Saved) return RowResult::NotBackedUp;
    if (current.type != backup->saved.type || current.data != backup->saved.data) {
      return RowResult::Skipped;
    }
  }
  // And only what the user saw: the same data text, still naming a missing program file.
  if (TrimAtNull(FormatValueData(current.type, current.data.data(), current.data.size())) !=
          row.value ||
      judge_->judge(row.value, current.type, target.id.keyPath, kNoHistory) != Verdict::Finding) {
    return RowResult::Skipped;
  }

  status = ports_.registry.deleteValue(key, target.id.valueName);
  if (status == RegStatus::Ok || status == RegStatus::NotFound) return RowResult::Repaired;
  return RowResult::Failed;
}

bool MayCloseScanWindow(bool scanRunning, bool repairRunning, MessageSink& messages) {
  if (!scanRunning && !repairRunning) return true;
  messages.showMessage({MessageIcon::Warning, MessageButtons::Ok,
                        scanRunning ? text::kStopScanFirst : text::kWaitForRepair});
  return false;
}

}  // namespace tarnwick
