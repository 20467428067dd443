#pragma once
// The restore page: the list of backup files in RegBackups, Delete (after a confirmation) and
// Restore (through the shell's handler for registry files, or, where the system has none,
// through the program's own importer once the user agrees).
#include <optional>
#include <string>
#include <vector>

#include "platform/ports.h"
#include "platform/reg_file.h"
#include "platform/shell.h"
#include "repair/message_box.h"

namespace tarnwick {

class BackupPageObserver : public MessageSink {
 public:
  // `ListBackups` now holds these rows, and no selection.
  virtual void listRefreshed(const std::vector<std::string>& rows) {}
};

enum class ImportStatus {
  Restored,    // parsed; values written (see failures)
  Unreadable,  // the file could not be read
  Malformed,   // the file does not parse: nothing was written
  NotABackup,  // it deletes keys or values, which no backup does: nothing was written
};

struct ImportReport {
  ImportStatus status = ImportStatus::Restored;
  size_t valuesRestored = 0;
  size_t failures = 0;
  std::string firstFailure;
  RegParseError error;
};

// Reads, parses and checks the whole file before the first registry write, then writes every
// value it holds, creating keys as needed.
ImportReport ImportRegBackup(Ports& ports, const std::string& path);

enum class DeleteOutcome { NothingToDelete, NoSelection, Declined, Deleted, Failed };
enum class RestoreOutcome {
  NothingToRestore,
  NoSelection,
  HandedToShell,  // the shell took it; what the handler does is not observed
  ShellFailed,    // the shell refused for a reason other than a missing handler
  Declined,       // no handler, and the user did not want the program to import it
  Imported,
  ImportFailed,
};

class BackupManager {
 public:
  BackupManager(Ports& ports, Shell& shell, BackupPageObserver& observer)
      : ports_(ports), shell_(shell), observer_(observer) {}

  // Rebuilds the list from the folder (a missing folder gives an empty list).
  void refresh();
  const std::vector<std::string>& rows() const { return rows_; }
  // "<application folder>\RegBackups\<row text>", rebuilt at every use.
  std::string fullPath(size_t row) const;

  // `selected` is the list's selected row, if any. Delete always ends with a refresh, whatever
  // happened; Restore leaves the list as it is.
  DeleteOutcome deleteBackup(std::optional<size_t> selected);
  RestoreOutcome restoreBackup(std::optional<size_t> selected, ImportReport* import = nullptr);

 private:
  bool validSelection(std::optional<size_t> selected) const {
    return selected.has_value() && *selected < rows_.size();
  }

  Ports& ports_;
  Shell& shell_;
  BackupPageObserver& observer_;
  std::vector<std::string> rows_;
};

// The message that reports an import's result (shared by the page and the command line).
Message importResultMessage(const ImportReport& report, const std::string& path);

}  // namespace tarnwick
