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

std::string summaryText(const RepairReport& r) {
  std::string s = std::to_string(r.repaired) + text::kErrorsRepaired;
  if (r.failed != 0) s += text::kLineBreak + std::to_string(r.failed) + text::kErrorsFailed;
  if (r.skipped != 0) s += text::kLineBreak + std::to_string(r.skipped) + text::kErrorsSkipped;
  if (r.historyFailed) s += std::string(text::kLineBreak) + text::kHistoryNotWritten;
  return s;
}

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
      observer_.showMessage(
          {MessageIcon::Warning, MessageButtons::Ok, backupFailureText(report.backup), true});
      return report;
    }
    observer_.showMessage(
        {MessageIcon::Information, MessageButtons::Ok, text::kBackupFile + report.backup.path});
  }

  judge_ = std::make_unique<BrokenReferenceJudge>(ports_.files, GetSystemDrive(ports_.system));
  const std::string historyPath = appFilePath(ports_.system, "history.log");
  const size_t rows = list.size();
  std::string line;
  // The window's own handlers run during the yields; if one of them empties the list under the
  // loop, the loop ends rather than reading rows that are gone.
  for (size_t i = 0; i < rows && i < list.size(); ++i) {
    RegStatus status = RegStatus::Ok;
    const RowResult result = repairRow(list.row(i), status);
    if (result != RowResult::Repaired) {
      const RowMark mark = result == RowResult::Failed ? RowMark::Failed : RowMark::Skipped;
      list.setMark(i, mark);
      observer_.rowMarked(i, mark);
      if (result == RowResult::Failed) {
        ++report.failed;
        report.failures.push_back({i, status});
      } else {
        ++report.skipped;
      }
      observer_.doEvents();
      continue;
    }
    line.clear();
    ports_.codePage.toNarrow(list.row(i).value, line);
    line += "\r\n";
    list.setMark(i, RowMark::Repaired);
    observer_.rowMarked(i, RowMark::Repaired);
    ++report.repaired;
    observer_.doEvents();
    // One append per row, so every repaired row is on disk before the next one starts. A log
    // that cannot be written does not undo the deletion; the user hears about it once.
    if (ports_.files.appendFile(historyPath, line) != FileStatus::Ok) report.historyFailed = true;
  }

  observer_.repairCountSet(report.repaired);
  observer_.showMessage({MessageIcon::Warning, MessageButtons::Ok, summaryText(report),
                         report.failed != 0 || report.historyFailed});
  WriteIniString(ports_.profile, appFilePath(ports_.system, kIniFileName), kSectionRecords,
                 kKeyFixedCount, std::to_string(report.repaired));
  return report;
}

Repair::RowResult Repair::repairRow(const Finding& row, RegStatus& status) {
  static const HistoryLines kNoHistory;
  const RowTarget target = targetOf(row);
  if (!target.valid) {
    status = RegStatus::NotFound;
    return RowResult::Failed;
  }
  // Opened for setting values, never created: a key removed since the scan stays removed, and
  // its value is as gone as a deletion would make it.
  RegKey key;
  status = ports_.registry.openKey(target.root, utf8ToUtf16(target.keyPath), RegAccess::Write, key);
  if (status == RegStatus::NotFound) return RowResult::Repaired;
  if (status != RegStatus::Ok) return RowResult::Failed;

  // Delete only what the user saw: the same data text, still naming a missing program file.
  const std::u16string name = utf8ToUtf16(target.valueName);
  RegValue current;
  status = ports_.registry.queryValue(key, name, current);
  if (status == RegStatus::NotFound) return RowResult::Repaired;
  if (status != RegStatus::Ok) return RowResult::Failed;
  if (TrimAtNull(FormatValueData(current.type, current.data.data(), current.data.size())) !=
          row.value ||
      judge_->judge(row.value, kNoHistory) != Verdict::Finding) {
    return RowResult::Skipped;
  }

  status = ports_.registry.deleteValue(key, name);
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
