/*
 * Reads the first word of the command line and passes the rest to the matching command. The scan
 * command runs here. It attaches a progress display to a session, loads the history and the ignore
 * list, walks the registry, and prints the findings on standard output as a padded table or as
 * JSON lines. Its summary goes to standard error, so a pipe of standard output gets only findings.
 * Each outcome returns its own exit code from cli.h.
 */
#include "app/cli.h"

#include <array>
#include <cstdio>

#include "app/cli_commands.h"
#include "app/cli_output.h"
#include "app/cli_rows.h"
#include "platform/text.h"
#include "repair/ignore_list.h"
#include "scan/scan_session.h"

namespace tarnwick {
namespace {

constexpr const char* kUsage =
    "usage: tarnwick-cli <command> [options]\n"
    "\n"
    "commands:\n"
    "  scan [--json]   walk the whole registry and list values that point at program files\n"
    "                  that no longer exist (data texts in history.log are skipped)\n"
    "  --help          this text\n"
    "\n"
    "scan prints one finding per line in five columns: error type, root, key, data and the\n"
    "missing file; with --json one JSON object per finding, which also names the value exactly\n"
    "(keyPath, valueName) for repair --from. Progress goes to standard error.\n"
    "\n"
    "exit codes: 0 done (a scan with or without findings), 2 bad command line, 3 the scan\n"
    "failed, 4 the system drive could not be determined, 5 answered no: nothing changed,\n"
    "6 the backup failed: nothing deleted, 7 some values not repaired or history.log not\n"
    "written, 8 no such backup file (or a link, a folder or a file outside RegBackups),\n"
    "9 the backup not (fully) restored, 10 ro.ini, ignore.txt or a backup file not written or\n"
    "deleted (ignore.txt also: not read).\n";

std::string usage() {
  const std::string text = kUsage;
  // The repair commands list themselves after the scan command.
  const size_t at = text.find("  --help");
  return text.substr(0, at) + repairCommandsUsage() + ignoreCommandUsage() + text.substr(at);
}

void printFindings(const std::vector<Finding>& findings, bool json, Console& console) {
  if (json) {
    for (const auto& f : findings) console.out(scanRowJson(f) + "\n");
    return;
  }
  std::vector<std::array<std::string, 5>> rows;
  // The five fields go to printErrorTable, which pads the first four by display width.
  for (const auto& f : findings) rows.push_back({f.errorType, f.root, f.key, f.value, f.missingFile});
  printErrorTable(rows, console);
}

int runScan(const std::vector<std::string>& options, Ports& ports, Console& console) {
  bool json = false;
  // Every option is checked before anything is scanned, and any word but --json ends with exit 2.
  for (const auto& o : options) {
    if (o == "--json") {
      json = true;
    } else {
      console.err("tarnwick-cli: unknown option for scan: " + o + "\n");
      return kExitUsage;
    }
  }
  ScanProgress display(console, ports.system);
  ScanSession session(ports, display);
  // The display is attached before start so each redraw can show the session's count of keys
  // walked.
  display.attach(&session);
  session.loadHistory();
  // What the user told the program never to list stays unlisted here too.
  IgnoreList ignored;
  ignored.load(ports);
  // The lambda holds `ignored` by reference, and the list lives until runScan returns, which is
  // past the end of the scan.
  session.setIgnored([&ignored](const ValueIdentity& id) { return ignored.contains(id); });
  const double started = ports.system.monotonicSeconds();
  const ScanStart s = session.start();
  // The progress line is wiped before any message reaches standard error, so no message starts in
  // the middle of it.
  display.clear();
  if (s == ScanStart::NoSystemDrive) {
    console.err("tarnwick-cli: the system drive could not be determined; nothing was scanned.\n");
    return kExitNoSystemDrive;
  }
  const int32_t reason = session.lastReason();
  // A stopped scan counts as done and prints its findings. Any other reason but completion prints
  // nothing and gives exit 3.
  if (reason != kReasonCompleted && reason != kReasonStopped) {
    console.err("tarnwick-cli: the scan failed (code " + std::to_string(reason) +
                "); the findings so far are not printed.\n");
    return kExitScanFailed;
  }
  printFindings(session.findings(), json, console);
  char summary[200];
  std::snprintf(summary, sizeof summary, "%s %zu 个错误。 (%llu keys, %llu skipped as aliases, %.1f s)\n",
                "扫描结束。", session.findings().size(), static_cast<unsigned long long>(session.keysWalked()),
                static_cast<unsigned long long>(session.keysSkippedAsAliases()),
                ports.system.monotonicSeconds() - started);
  console.err(summary);
  return kExitOk;
}

}  // namespace

// With no command, the usage goes to standard error with exit 2. Asked for with --help, -h or
// help, it goes to standard output with exit 0.
int runCli(const std::vector<std::string>& args, Ports& ports, Console& console) {
  if (args.empty()) {
    console.err(usage());
    return kExitUsage;
  }
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h" || command == "help") {
    console.out(usage());
    return kExitOk;
  }
  if (command == "scan") return runScan(rest, ports, console);
  if (command == "repair") return runRepairCommand(rest, ports, console);
  if (command == "backups") return runBackupsCommand(rest, ports, console);
  if (command == "settings") return runSettingsCommand(rest, ports, console);
  if (command == "records") return runRecordsCommand(rest, ports, console);
  if (command == "ignore") return runIgnoreCommand(rest, ports, console);
  console.err("tarnwick-cli: unknown command: " + command + " (try --help)\n");
  return kExitUsage;
}

}  // namespace tarnwick
