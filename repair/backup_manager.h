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
  Restored,     // every value of the file now holds the file's type and bytes
  Unreadable,   // the file could not be read: nothing was written
  Malformed,    // the file does not parse: nothing was written
  NotABackup,   // it deletes keys or values, which no backup does: nothing was written
  NotRestored,  // a value could not be read or written: what was written before it was put back
};

struct ImportReport {
  ImportStatus status = ImportStatus::Restored;
  // Restored: the values of the file, and how many of them already held the file's type and
  // bytes and were left untouched.
  size_t valuesRestored = 0;
  size_t valuesUnchanged = 0;
  // NotRestored: the first failure ("HKEY_CURRENT_USER\X\name: access denied"), the values
  // written before it, and those of them that could not be put back as they were.
  std::string failure;
  size_t valuesWritten = 0;
  size_t valuesNotPutBack = 0;
  std::string firstPutBackFailure;
  // Keys the import had to create. They stay when the import is undone: a key cannot be
  // removed without knowing that nothing else has been put in it meanwhile.
  size_t keysCreated = 0;
  RegParseError error;
};

// Reads, parses and checks the whole file, then reads what every value it names holds now,
// all before the first registry write. Then it writes every value that differs from the file,
// creating keys as needed; if one write fails it puts every value already written back as it
// was (deleting those that did not exist) and reports NotRestored. A value that already holds
// the file's type and bytes is not written, so a key that may not be written to but already
// holds what the file says restores fine.
ImportReport ImportRegBackup(Ports& ports, const std::string& path);

enum class DeleteOutcome {
  NothingToDelete,
  NoSelection,
  Declined,
  Deleted,
  Refused,  // the row is no plain file in RegBackups (see checkRow): nothing deleted
  Failed,
};
enum class RestoreOutcome {
  NothingToRestore,
  NoSelection,
  Refused,        // the row is no plain file in RegBackups (see checkRow): nothing done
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

  // Whether the file of a row may be deleted or restored: only a plain file (not a link, a
  // folder or a name that leads elsewhere) that lies in RegBackups, or nothing at all (already
  // gone). Otherwise shows why not and returns false. Delete and Restore ask it before their
  // question and again before they act, as the question may stay open for any time.
  bool checkRow(size_t row);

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
