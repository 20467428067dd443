/*
 * Runs the repair-side commands of the command line: repair, backups, settings and records. A
 * repair parses its options, reads any --from file whole, scans with a progress line and the
 * ignore list, picks the rows, prints them, asks, and then hands the list to Repair. It maps the
 * report to one exit code. The backups command builds a BackupManager with a shell that opens
 * nothing. It finds the named file by exact name first and letter-case-blind second, then deletes
 * or restores it. Every message of the repair side goes through CliMessages, which answers yes/no
 * questions from standard input unless --yes is given.
 */
#include <array>

#include "app/cli.h"
#include "app/cli_commands.h"
#include "app/cli_keys.h"
#include "app/cli_output.h"
#include "app/cli_rows.h"
#include "platform/text.h"
#include "repair/backup_manager.h"
#include "repair/messages.h"
#include "repair/repair.h"
#include "repair/settings_pages.h"
#include "repair/settings_store.h"
#include "repair/ignore_list.h"
#include "scan/scan_session.h"

namespace tarnwick {
namespace {

// The text that repairCommandsUsage returns for the help output, one entry per command and option.
constexpr const char* kRepairUsage =
    "  repair [--yes] [--backup | --no-backup] [--from FILE] [--exclude ROOT\\KEY[\\*]]...\n"
    "                  scan, list the findings, ask, back up (as `settings` says unless an\n"
    "                  option says otherwise), then delete each listed value and log it in\n"
    "                  history.log; --yes does not ask. --from: only the findings that FILE\n"
    "                  names (lines of `scan --json`, any of them left out); --exclude: leave\n"
    "                  out the values in that key (with \\*: and in every key below it)\n"
    "  backups [list] [--json]          the backup files in RegBackups\n"
    "  backups restore NAME [--yes]     import a backup file back into the registry\n"
    "  backups delete NAME [--yes]      delete a backup file\n"
    "  settings [backup on|off]         show or change whether a repair backs up first\n"
    "  records [--json]                 last scan time, error count and fixed count\n";

// A question on standard output, answered by a line of standard input; anything but a yes (and
// the end of input) is a no.
bool askYes(Console& console, const std::string& question) {
  // consoleText ends the text with one line end, so pop_back removes exactly that and keeps the
  // prompt and the typed answer on the same line.
  std::string prompt = consoleText(question);
  prompt.pop_back();
  console.out(prompt + " [y/N] ");
  const std::optional<std::string> line = console.readLine();
  // At the end of input nothing was typed, so a line end is printed to let later output start on a
  // fresh line, and the question counts as a no.
  if (!line) {
    console.out("\n");
    return false;
  }
  // Spaces around the answer are trimmed, so " Yes " counts as yes, and so does the program's own
  // yes text.
  const std::string answer = trimSpaces(*line);
  return equalsIgnoreCase(answer, "y") || equalsIgnoreCase(answer, "yes") || answer == text::kYes;
}

// Messages of the repair side as the command line shows them: results on standard output,
// failures on standard error, questions answered from standard input unless --yes.
class CliMessages {
 public:
  CliMessages(Console& console, bool assumeYes) : console_(console), assumeYes_(assumeYes) {}
  // A yes/no question under --yes is only printed and answered Yes, so nothing is read from
  // standard input. Every other message is printed, to standard error when it reports a failure
  // and to standard output otherwise, and is answered Ok.
  MessageAnswer show(const Message& m) {
    if (m.buttons == MessageButtons::YesNo) {
      if (assumeYes_) {
        console_.out(consoleText(m.text));
        return MessageAnswer::Yes;
      }
      return askYes(console_, m.text) ? MessageAnswer::Yes : MessageAnswer::No;
    }
    if (m.failure) {
      console_.err(consoleText(m.text));
    } else {
      console_.out(consoleText(m.text));
    }
    return MessageAnswer::Ok;
  }

 private:
  Console& console_;
  bool assumeYes_;
};

// Messages go through CliMessages, so --yes also covers the questions the repair asks itself; each
// status text becomes its own line on standard error.
class CliRepairObserver final : public RepairObserver {
 public:
  explicit CliRepairObserver(CliMessages& messages, Console& console)
      : messages_(messages), console_(console) {}
  MessageAnswer showMessage(const Message& m) override { return messages_.show(m); }
  void statusTextSet(const std::string& text) override { console_.err(text + "\n"); }

 private:
  CliMessages& messages_;
  Console& console_;
};

// The backup page logic needs only messages, so the same CliMessages, with its --yes setting,
// answers its delete question.
class CliBackupObserver final : public BackupPageObserver {
 public:
  explicit CliBackupObserver(CliMessages& messages) : messages_(messages) {}
  MessageAnswer showMessage(const Message& m) override { return messages_.show(m); }

 private:
  CliMessages& messages_;
};

// The command line restores with its own importer (it reports what it wrote and waits for it),
// so the page logic gets a shell that has no handler and is never asked to open anything.
class NoShell final : public Shell {
 public:
  bool hasOpenHandler(std::string_view) override { return false; }
  ShellOpenStatus open(const std::string&) override { return ShellOpenStatus::NoHandler; }
  ShellOpenStatus openAsDesktopUser(const std::string&, ShellRoute*) override { return ShellOpenStatus::NoHandler; }
  bool waitForLastOpen(uint32_t) override { return false; }
};

// The first column is the list's error text for the row rather than f.errorType, so a row marked
// as left out shows that mark in the printed table.
void printRows(const ErrorList& list, Console& console) {
  std::vector<std::array<std::string, 5>> rows;
  for (size_t i = 0; i < list.size(); ++i) {
    const Finding& f = list.row(i);
    rows.push_back({list.errorColumnText(i), f.root, f.key, f.value, f.missingFile});
  }
  printErrorTable(rows, console);
}

// Prints the problem with a hint to --help and returns kExitUsage, so each caller can return the
// result directly.
int usageError(Console& console, const std::string& what) {
  console.err("tarnwick-cli: " + what + " (try --help)\n");
  return kExitUsage;
}

// Example: n = 1 gives "1 row of F is" and n = 3 gives "3 rows of F are"; the caller appends " no
// longer found:".
std::string rowsOf(size_t n, const std::string& what) {
  return std::to_string(n) + (n == 1 ? " row of " : " rows of ") + what + (n == 1 ? " is" : " are");
}

// The findings a repair works on. With --from only those of the scan that the file names (in
// the scan's order): the rest of the scan is no part of this repair, so it is neither listed nor
// counted. --exclude leaves rows in the list, marked as left out, so the user sees what stays.
struct ChosenRows {
  ErrorList list;
  size_t notInFile = 0;                       // rows of the scan the file does not name
  std::vector<ValueIdentity> noLongerFound;  // rows of the file the scan did not find
};

// Walks the findings in scan order. With a file, each finding is compared with every entry of the
// file. Example: the file names A and B, and the scan finds A and C. The result is the list [A],
// notInFile 1 and noLongerFound [B]. The entries that are never matched are collected afterwards,
// in the order of the file.
ChosenRows chooseRows(const std::vector<Finding>& findings, const std::optional<std::vector<ValueIdentity>>& fromFile,
                      const std::vector<KeyPattern>& excluded) {
  ChosenRows chosen;
  // Without a file this vector is empty, so the last loop never dereferences fromFile.
  std::vector<bool> found(fromFile ? fromFile->size() : 0, false);
  for (const Finding& f : findings) {
    if (fromFile) {
      bool named = false;
      for (size_t k = 0; k < fromFile->size(); ++k) {
        // There is no break, so a value named twice in the file marks both entries as found, while
        // the finding is still added only once.
        if (sameValue(f.id, (*fromFile)[k])) named = found[k] = true;
      }
      if (!named) {
        ++chosen.notInFile;
        continue;
      }
    }
    chosen.list.add(f);
    for (const KeyPattern& pattern : excluded) {
      // The row just added is the last one; several patterns that cover it only set the same mark
      // again.
      if (patternCovers(pattern, f.id)) chosen.list.setLeftOut(chosen.list.size() - 1, true);
    }
  }
  for (size_t k = 0; k < found.size(); ++k) {
    if (!found[k]) chosen.noLongerFound.push_back((*fromFile)[k]);
  }
  return chosen;
}

}  // namespace

std::string repairCommandsUsage() { return kRepairUsage; }

// Parses options, reads the --from file, scans, picks rows, asks, and repairs, returning one exit
// code for the first thing that went wrong.
int runRepairCommand(const std::vector<std::string>& args, Ports& ports, Console& console) {
  bool assumeYes = false;
  BackupChoice backup = BackupChoice::FromSettings;
  std::optional<std::string> fromPath;
  std::vector<KeyPattern> excluded;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--from" || a == "--exclude") {
      // An option given last has no operand.
      if (i + 1 == args.size()) return usageError(console, a + " needs " + (a == "--from" ? "a file" : "a key"));
      const std::string& operand = args[++i];
      if (a == "--from") {
        // --from is allowed once, while --exclude may be repeated and each pattern is kept.
        if (fromPath) return usageError(console, "--from may be given once");
        fromPath = operand;
        continue;
      }
      std::string whyNot;
      const std::optional<KeyPattern> pattern = parseKeyPattern(operand, whyNot);
      if (!pattern) return usageError(console, "--exclude " + operand + ": " + whyNot);
      excluded.push_back(*pattern);
    } else if (a == "--yes" || a == "-y") {
      assumeYes = true;
    } else if (a == "--backup" || a == "--no-backup") {
      const BackupChoice choice = a == "--backup" ? BackupChoice::Always : BackupChoice::Never;
      // Repeating the same option is accepted; only --backup together with --no-backup is refused.
      if (backup != BackupChoice::FromSettings && backup != choice) {
        return usageError(console, "--backup and --no-backup exclude each other");
      }
      backup = choice;
    } else {
      return usageError(console, "unknown option for repair: " + a);
    }
  }

  // The file is read whole before the scan: a file that is no list of rows repairs nothing.
  std::optional<std::vector<ValueIdentity>> fromFile;
  if (fromPath) {
    std::string bytes;
    // A file that cannot be read ends the command with a usage error before any scan.
    const FileStatus read = ports.files.readFile(*fromPath, bytes);
    if (read != FileStatus::Ok) {
      console.err("tarnwick-cli: " + *fromPath + " cannot be read (" + fileStatusText(read) +
                  "); nothing was repaired.\n");
      return kExitUsage;
    }
    ScanRowsFile rows = parseScanRowsFile(bytes);
    // badLine is 1-based and points at the first bad line; parseScanRowsFile keeps no rows in that
    // case, so one bad line rejects the whole file.
    if (rows.badLine != 0) {
      console.err("tarnwick-cli: " + *fromPath + ", line " + std::to_string(rows.badLine) +
                  ": not a row as `scan --json` prints it: " + rows.whyNot + "; nothing was repaired.\n");
      return kExitUsage;
    }
    // An empty file is not an error: it ends with kExitOk without scanning.
    if (rows.rows.empty()) {
      console.err("tarnwick-cli: " + *fromPath + " names no rows; nothing was repaired.\n");
      return kExitOk;
    }
    fromFile = std::move(rows.rows);
  }

  // The session reports to the progress line, and attach gives the progress line the session back,
  // before start begins the walk.
  ScanProgress progress(console, ports.system);
  ScanSession session(ports, progress);
  progress.attach(&session);
  session.loadHistory();
  // What the user told the program never to list stays unlisted here too.
  IgnoreList ignored;
  ignored.load(ports);
  // The session asks the ignore list about each value through this reference, so the list has to
  // stay alive until start returns.
  session.setIgnored([&ignored](const ValueIdentity& id) { return ignored.contains(id); });
  // start returns only after the walk has ended; clear then blanks the redrawn line before any
  // message or table is printed.
  const ScanStart started = session.start();
  progress.clear();
  if (started == ScanStart::NoSystemDrive) {
    console.err("tarnwick-cli: the system drive could not be determined; nothing was scanned.\n");
    return kExitNoSystemDrive;
  }
  // A stopped or failed scan repairs nothing at all, even the rows it had already found.
  if (session.lastReason() != kReasonCompleted) {
    console.err("tarnwick-cli: the scan failed (code " + std::to_string(session.lastReason()) +
                "); nothing was repaired.\n");
    return kExitScanFailed;
  }
  ChosenRows chosen = chooseRows(session.findings(), fromFile, excluded);
  ErrorList& list = chosen.list;
  if (fromFile) {
    // A row repaired, changed or deleted since the file was written is simply not there now.
    if (!chosen.noLongerFound.empty()) {
      // Each value named in the file but missing from this scan is printed on its own line, using
      // the ignore list's display form.
      console.err("tarnwick-cli: " + rowsOf(chosen.noLongerFound.size(), *fromPath) + " no longer found:\n");
      for (const ValueIdentity& id : chosen.noLongerFound) console.err("  " + IgnoreList::shownText(id) + "\n");
    }
    if (chosen.notInFile != 0) {
      console.err("tarnwick-cli: " + std::to_string(chosen.notInFile) + " other findings of this scan are not in " +
                  *fromPath + " and are not listed.\n");
    }
  }
  // Without a file, an empty scan is the normal no-errors result on standard output; with a file,
  // "nothing to repair" goes to standard error. Both end with kExitOk.
  if (list.size() == 0) {
    if (fromFile) {
      console.err("tarnwick-cli: nothing to repair.\n");
    } else {
      console.out(std::string(text::kNoErrorsFound) + "\n");
    }
    return kExitOk;
  }
  printRows(list, console);
  // Rows left out by --exclude are listed but not counted. Example: 5 rows with 2 left out give a
  // question about 3.
  const size_t toRepair = list.size() - list.leftOutCount();
  if (toRepair == 0) {
    console.err("tarnwick-cli: every finding is left out by --exclude; nothing was repaired.\n");
    return kExitOk;
  }
  CliMessages messages(console, assumeYes);
  // With --yes there is no question; any answer other than yes ends the command with kExitDeclined
  // before any backup or deletion.
  if (!assumeYes && !askYes(console, text::kConfirmRepairBefore + std::to_string(toRepair) +
                                         text::kConfirmRepairAfter)) {
    console.err(std::string(text::kCancelled) + "\n");
    return kExitDeclined;
  }

  CliRepairObserver observer(messages, console);
  Repair repair(ports, observer);
  // FromSettings leaves the backup decision to the stored setting, while --backup and --no-backup
  // override it.
  const RepairReport report = repair.run(list, backup);
  // A failed backup ends the command before any row is listed, and the repair has already reported
  // it.
  if (report.outcome == RepairOutcome::BackupFailed) return kExitBackupFailed;
  // The rows that were not deleted, with the reason, so the user can act on them.
  for (size_t i = 0; i < list.size(); ++i) {
    // Rows that were never marked, and rows that were repaired, are skipped, so only rows that
    // were tried and not deleted are printed.
    if (list.mark(i) == RowMark::None || list.mark(i) == RowMark::Repaired) continue;
    std::string line = list.errorColumnText(i) + "  " + list.row(i).root + "\\" + list.row(i).key;
    for (const auto& f : report.failures) {
      // Every failure recorded for the row adds its registry status in parentheses.
      if (f.row == i) line += std::string("  (") + regStatusText(f.status) + ")";
    }
    console.err(line + "\n");
  }
  // One code for the first step of the work that went wrong: the backup (above), the
  // deletions and history.log, then ro.ini. The repair has shown every failure already.
  if (report.failed != 0 || !report.notBackedUp.empty() || report.historyFailed) {
    return kExitRepairIncomplete;
  }
  // Failing to write ro.ini is checked last, so it sets the exit code only when everything before
  // it succeeded.
  return report.recordsFailed ? kExitFileFailed : kExitOk;
}

// An option may stand anywhere. Any argument that starts with "--" and is not a known option is
// refused, and every other argument is taken as a word: the action, then the name.
int runBackupsCommand(const std::vector<std::string>& args, Ports& ports, Console& console) {
  std::string action = "list";
  std::string name;
  bool json = false;
  bool assumeYes = false;
  std::vector<std::string> words;
  for (const auto& a : args) {
    if (a == "--json") json = true;
    else if (a == "--yes" || a == "-y") assumeYes = true;
    else if (a.size() > 1 && a[0] == '-' && a[1] == '-') return usageError(console, "unknown option for backups: " + a);
    else words.push_back(a);
  }
  if (!words.empty()) action = words[0];
  // list takes no name and no --yes. restore and delete take exactly one name and no --json.
  if (action == "list") {
    if (words.size() > 1 || assumeYes) return usageError(console, "backups list takes only --json");
  } else if (action == "restore" || action == "delete") {
    if (words.size() != 2 || json) return usageError(console, "backups " + action + " takes one file name");
    name = words[1];
  } else {
    return usageError(console, "unknown backups action: " + action);
  }

  CliMessages messages(console, assumeYes);
  CliBackupObserver observer(messages);
  NoShell shell;
  BackupManager manager(ports, shell, observer);
  // refresh fills the rows that the lookups below and fullPath work from.
  manager.refresh();
  const auto& rows = manager.rows();

  if (action == "list") {
    for (size_t i = 0; i < rows.size(); ++i) {
      // With --json, each backup is one line with a "name" field and a "path" field, both as JSON
      // strings.
      console.out(json ? "{\"name\":" + jsonString(rows[i]) + ",\"path\":" +
                             jsonString(manager.fullPath(i)) + "}\n"
                       : rows[i] + "\n");
    }
    return kExitOk;
  }

  // The name as listed; letter case is ignored as the file system ignores it.
  std::optional<size_t> selected;
  // The exact pass runs first, so with "A.reg" and "a.reg" both listed, the name "a.reg" picks the
  // second file and not the first case-blind match.
  for (size_t i = 0; i < rows.size() && !selected; ++i) {
    if (rows[i] == name) selected = i;
  }
  for (size_t i = 0; i < rows.size() && !selected; ++i) {
    if (equalsIgnoreCase(rows[i], name)) selected = i;
  }
  // An empty folder gets its own message, chosen by the action, instead of the not-found message.
  if (rows.empty()) {
    console.err(consoleText(action == "delete" ? text::kNothingToDelete : text::kNothingToRestore));
    return kExitNoSuchBackup;
  }
  if (!selected) {
    console.err(consoleText(text::kBackupNotFound + name));
    return kExitNoSuchBackup;
  }

  // A listed name that is a link, a folder or a file elsewhere names no backup file.
  if (action == "delete") {
    // The optional index is passed as it is. Any outcome other than deleted, declined or refused
    // ends with kExitFileFailed.
    switch (manager.deleteBackup(selected)) {
      case DeleteOutcome::Deleted: return kExitOk;
      case DeleteOutcome::Declined:
        console.err(consoleText(text::kCancelled));
        return kExitDeclined;
      case DeleteOutcome::Refused: return kExitNoSuchBackup;
      default: return kExitFileFailed;
    }
  }

  // The row is checked before the question and again after it, since the file can change while the
  // question waits for an answer.
  if (!manager.checkRow(*selected)) return kExitNoSuchBackup;
  const std::string path = manager.fullPath(*selected);
  // The question goes through CliMessages, so --yes answers it and the path is printed under it.
  if (messages.show({MessageIcon::Question, MessageButtons::YesNo,
                     text::kConfirmImport + std::string(text::kLineBreak) + path}) !=
      MessageAnswer::Yes) {
    console.err(consoleText(text::kCancelled));
    return kExitDeclined;
  }
  if (!manager.checkRow(*selected)) return kExitNoSuchBackup;
  // The command line imports with its own importer and reports the result through the same
  // messages; only Restored exits with kExitOk.
  const ImportReport report = ImportRegBackup(ports, path);
  messages.show(importResultMessage(report, path));
  return report.status == ImportStatus::Restored ? kExitOk : kExitRestoreFailed;
}

// Takes either no arguments or exactly "backup on" or "backup off". In both cases it then prints
// the setting as it is read back from ro.ini.
int runSettingsCommand(const std::vector<std::string>& args, Ports& ports, Console& console) {
  if (!args.empty()) {
    if (args.size() != 2 || args[0] != "backup" || (args[1] != "on" && args[1] != "off")) {
      return usageError(console, "settings takes nothing, or: backup on|off");
    }
    if (!ApplySettings(ports, args[1] == "on")) {
      console.err(consoleText(text::kSettingsNotWritten + appFilePath(ports.system, kIniFileName)));
      return kExitFileFailed;
    }
  }
  // The very reading the repair and the check box go by.
  const BackupBeforeFixReading setting =
      ReadBackupBeforeFixSetting(ports.profile, appFilePath(ports.system, kIniFileName));
  // Shows the caption and yes or no; a stored value that cannot be read adds the invalid-value
  // note.
  std::string line =
      std::string(text::kBackupBeforeFixCaption) + "：" + (setting.on ? text::kYes : text::kNo);
  if (!setting.valid) line += text::kStoredValueInvalid;
  console.out(line + "\n");
  return kExitOk;
}

// --json is the only option this command accepts.
int runRecordsCommand(const std::vector<std::string>& args, Ports& ports, Console& console) {
  bool json = false;
  for (const auto& a : args) {
    if (a == "--json") json = true;
    else return usageError(console, "unknown option for records: " + a);
  }
  // Collects the three texts that RefreshRecords sets, and any text that is never set stays empty.
  struct Collect final : RecordsView {
    std::string last, errors, fixed;
    void setLastScanTime(const std::string& t) override { last = t; }
    void setErrorCount(const std::string& t) override { errors = t; }
    void setFixedCount(const std::string& t) override { fixed = t; }
  } view;
  RefreshRecords(ports, view);
  if (json) {
    console.out("{\"lastScanTime\":" + jsonString(view.last) + ",\"errorCount\":" +
                jsonString(view.errors) + ",\"fixedCount\":" + jsonString(view.fixed) + "}\n");
  } else {
    console.out(std::string(text::kLastScanTimeCaption) + view.last + "\n" +
                text::kErrorCountCaption + view.errors + "\n" + text::kFixedCountCaption +
                view.fixed + "\n");
  }
  return kExitOk;
}

}  // namespace tarnwick
