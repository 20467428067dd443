#include <array>

#include "app/cli.h"
#include "app/cli_commands.h"
#include "app/cli_output.h"
#include "platform/text.h"
#include "repair/backup_manager.h"
#include "repair/messages.h"
#include "repair/repair.h"
#include "repair/settings_pages.h"
#include "repair/settings_store.h"
#include "scan/scan_session.h"

namespace tarnwick {
namespace {

constexpr const char* kRepairUsage =
    "  repair [--yes] [--backup | --no-backup]\n"
    "                  scan, list the findings, ask, back up (as `settings` says unless an\n"
    "                  option says otherwise), then delete each listed value and log it in\n"
    "                  history.log; --yes does not ask\n"
    "  backups [list] [--json]          the backup files in RegBackups\n"
    "  backups restore NAME [--yes]     import a backup file back into the registry\n"
    "  backups delete NAME [--yes]      delete a backup file\n"
    "  settings [backup on|off]         show or change whether a repair backs up first\n"
    "  records [--json]                 last scan time, error count and fixed count\n";

// A question on standard output, answered by a line of standard input; anything but a yes (and
// the end of input) is a no.
bool askYes(Console& console, const std::string& question) {
  std::string prompt = consoleText(question);
  prompt.pop_back();
  console.out(prompt + " [y/N] ");
  const std::optional<std::string> line = console.readLine();
  if (!line) {
    console.out("\n");
    return false;
  }
  const std::string answer = trimSpaces(*line);
  return equalsIgnoreCase(answer, "y") || equalsIgnoreCase(answer, "yes") || answer == text::kYes;
}

// Messages of the repair side as the command line shows them: results on standard output,
// failures on standard error, questions answered from standard input unless --yes.
class CliMessages {
 public:
  CliMessages(Console& console, bool assumeYes) : console_(console), assumeYes_(assumeYes) {}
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

void printRows(const ErrorList& list, Console& console) {
  std::vector<std::array<std::string, 5>> rows;
  for (size_t i = 0; i < list.size(); ++i) {
    const Finding& f = list.row(i);
    rows.push_back({list.errorColumnText(i), f.root, f.key, f.value, f.missingFile});
  }
  printErrorTable(rows, console);
}

int usageError(Console& console, const std::string& what) {
  console.err("tarnwick-cli: " + what + " (try --help)\n");
  return kExitUsage;
}

}  // namespace

std::string repairCommandsUsage() { return kRepairUsage; }

int runRepairCommand(const std::vector<std::string>& args, Ports& ports, Console& console) {
  bool assumeYes = false;
  BackupChoice backup = BackupChoice::FromSettings;
  for (const auto& a : args) {
    if (a == "--yes" || a == "-y") {
      assumeYes = true;
    } else if (a == "--backup" || a == "--no-backup") {
      const BackupChoice choice = a == "--backup" ? BackupChoice::Always : BackupChoice::Never;
      if (backup != BackupChoice::FromSettings && backup != choice) {
        return usageError(console, "--backup and --no-backup exclude each other");
      }
      backup = choice;
    } else {
      return usageError(console, "unknown option for repair: " + a);
    }
  }

  ScanProgress progress(console, ports.system);
  ScanSession session(ports, progress);
  progress.attach(&session);
  session.loadHistory();
  const ScanStart started = session.start();
  progress.clear();
  if (started == ScanStart::NoSystemDrive) {
    console.err("tarnwick-cli: the system drive could not be determined; nothing was scanned.\n");
    return kExitNoSystemDrive;
  }
  if (session.lastReason() != kReasonCompleted) {
    console.err("tarnwick-cli: the scan failed (code " + std::to_string(session.lastReason()) +
                "); nothing was repaired.\n");
    return kExitScanFailed;
  }
  ErrorList list(session.findings());
  if (list.size() == 0) {
    console.out(std::string(text::kNoErrorsFound) + "\n");
    return kExitOk;
  }
  printRows(list, console);
  CliMessages messages(console, assumeYes);
  if (!assumeYes && !askYes(console, text::kConfirmRepairBefore + std::to_string(list.size()) +
                                         text::kConfirmRepairAfter)) {
    console.err(std::string(text::kCancelled) + "\n");
    return kExitDeclined;
  }

  CliRepairObserver observer(messages, console);
  Repair repair(ports, observer);
  const RepairReport report = repair.run(list, backup);
  if (report.outcome == RepairOutcome::BackupFailed) return kExitBackupFailed;
  // The rows that were not deleted, with the reason, so the user can act on them.
  for (size_t i = 0; i < list.size(); ++i) {
    if (list.mark(i) == RowMark::None || list.mark(i) == RowMark::Repaired) continue;
    std::string line = list.errorColumnText(i) + "  " + list.row(i).root + "\\" + list.row(i).key;
    for (const auto& f : report.failures) {
      if (f.row == i) line += std::string("  (") + regStatusText(f.status) + ")";
    }
    console.err(line + "\n");
  }
  // One code for the first step of the work that went wrong: the backup (above), the
  // deletions and history.log, then ro.ini. The repair has shown every failure already.
  if (report.failed != 0 || !report.notBackedUp.empty() || report.historyFailed) {
    return kExitRepairIncomplete;
  }
  return report.recordsFailed ? kExitFileFailed : kExitOk;
}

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
  manager.refresh();
  const auto& rows = manager.rows();

  if (action == "list") {
    for (size_t i = 0; i < rows.size(); ++i) {
      console.out(json ? "{\"name\":" + jsonString(rows[i]) + ",\"path\":" +
                             jsonString(manager.fullPath(i)) + "}\n"
                       : rows[i] + "\n");
    }
    return kExitOk;
  }

  // The name as listed; letter case is ignored as the file system ignores it.
  std::optional<size_t> selected;
  for (size_t i = 0; i < rows.size() && !selected; ++i) {
    if (rows[i] == name) selected = i;
  }
  for (size_t i = 0; i < rows.size() && !selected; ++i) {
    if (equalsIgnoreCase(rows[i], name)) selected = i;
  }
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
    switch (manager.deleteBackup(selected)) {
      case DeleteOutcome::Deleted: return kExitOk;
      case DeleteOutcome::Declined:
        console.err(consoleText(text::kCancelled));
        return kExitDeclined;
      case DeleteOutcome::Refused: return kExitNoSuchBackup;
      default: return kExitFileFailed;
    }
  }

  if (!manager.checkRow(*selected)) return kExitNoSuchBackup;
  const std::string path = manager.fullPath(*selected);
  if (messages.show({MessageIcon::Question, MessageButtons::YesNo,
                     text::kConfirmImport + std::string(text::kLineBreak) + path}) !=
      MessageAnswer::Yes) {
    console.err(consoleText(text::kCancelled));
    return kExitDeclined;
  }
  if (!manager.checkRow(*selected)) return kExitNoSuchBackup;
  const ImportReport report = ImportRegBackup(ports, path);
  messages.show(importResultMessage(report, path));
  return report.status == ImportStatus::Restored ? kExitOk : kExitRestoreFailed;
}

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
  std::string line =
      std::string(text::kBackupBeforeFixCaption) + "：" + (setting.on ? text::kYes : text::kNo);
  if (!setting.valid) line += text::kStoredValueInvalid;
  console.out(line + "\n");
  return kExitOk;
}

int runRecordsCommand(const std::vector<std::string>& args, Ports& ports, Console& console) {
  bool json = false;
  for (const auto& a : args) {
    if (a == "--json") json = true;
    else return usageError(console, "unknown option for records: " + a);
  }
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
