#pragma once
// The repair: for every row of the error list, delete the value it names, mark the row, count
// it and append its data text to history.log; before that, when the backup setting is on, export
// every row with WriteRegBackup. Also the Return decision of the scan window.
//
// The window owns the error list and shows what the observer reports; the repair never closes,
// clears or reorders anything. It yields to the window once per row, so it refuses to be
// started again from inside one of those yields.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ports.h"
#include "repair/backup_writer.h"
#include "repair/error_list.h"
#include "repair/message_box.h"

namespace tarnwick {

class RepairObserver : public MessageSink {
 public:
  virtual void rowMarked(size_t row, RowMark mark) {}
  // The `RepairCount` caption: the number of rows repaired by this run.
  virtual void repairCountSet(size_t count) {}
  // The status line.
  virtual void statusTextSet(const std::string& text) {}
  // Let the window process pending events once.
  virtual void doEvents() {}
};

// Whether to back up first: as `Settings`/`BackupBeforeFix` says, or forced by the caller (the
// command line's --backup and --no-backup).
enum class BackupChoice { FromSettings, Always, Never };

enum class RepairOutcome {
  Finished,
  AlreadyRunning,  // called from inside a running repair's yield: nothing was done
  BackupFailed,    // the backup was on and could not be written and checked: nothing deleted
};

struct RowFailure {
  size_t row = 0;
  RegStatus status = RegStatus::Failed;
};

struct RepairReport {
  RepairOutcome outcome = RepairOutcome::Finished;
  size_t repaired = 0;
  size_t failed = 0;
  size_t skipped = 0;
  size_t leftOut = 0;  // rows the user left out of this repair
  // Left in place because the backup does not hold them (unreadable, or a name or data the file
  // format cannot carry exactly); their rows, in list order.
  std::vector<size_t> notBackedUp;
  // Repaired rows whose data text history.log cannot carry as itself (a line break, text the
  // code page cannot hold, an escaped character): not logged, so a later scan lists such a
  // value again rather than skipping some other value by a fragment of it.
  size_t notLogged = 0;
  bool historyFailed = false;
  bool recordsFailed = false;  // `FixedCount` could not be written to ro.ini
  bool backedUp = false;
  BackupResult backup;  // meaningful when a backup was attempted
  std::vector<RowFailure> failures;
};

class Repair {
 public:
  Repair(Ports& ports, RepairObserver& observer) : ports_(ports), observer_(observer) {}
  Repair(const Repair&) = delete;
  Repair& operator=(const Repair&) = delete;

  RepairReport run(ErrorList& list, BackupChoice backup = BackupChoice::FromSettings);
  // True while run() is on the stack (its loop yields to the window once per row).
  bool running() const { return running_; }

 private:
  enum class RowResult { Repaired, Failed, Skipped, NotBackedUp };
  // `backup` is the row's entry of the verified backup, or null when there is no backup.
  RowResult repairRow(const Finding& row, const BackupRow* backup, RegStatus& status);
  // The history line of a repaired row, or false when the log cannot carry its text as itself.
  bool historyLine(const Finding& row, std::string& line) const;

  Ports& ports_;
  RepairObserver& observer_;
  bool running_ = false;
  // The re-check asks the scan's own question, with existence answers kept for one run.
  std::unique_ptr<BrokenReferenceJudge> judge_;
};

// The scan window's Return (and its guarded close): true when the window may close. Refused,
// with a message, while a scan runs or while a repair is in its loop.
bool MayCloseScanWindow(bool scanRunning, bool repairRunning, MessageSink& messages);

}  // namespace tarnwick
