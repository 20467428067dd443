#include "app/cli.h"

#include <algorithm>
#include <cstdio>

#include "app/cli_commands.h"
#include "platform/text.h"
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
    "scan prints one finding per line in four columns: error type, root, key and data;\n"
    "with --json one JSON object per finding. Progress goes to standard error.\n"
    "\n"
    "exit codes: 0 the scan completed (with or without findings), 2 bad command line,\n"
    "3 the scan failed, 4 the system drive could not be determined.\n";

std::string usage() {
  const std::string text = kUsage;
  // The repair commands list themselves after the scan command.
  const size_t at = text.find("  --help");
  return text.substr(0, at) + repairCommandsUsage() + text.substr(at);
}

class CliScanObserver final : public ScanObserver {
 public:
  CliScanObserver(Console& console, SystemInfo& system)
      : console_(console), system_(system), terminal_(console.errIsTerminal()) {}

  void currentKeyChanged(const std::string& fullKeyName) override {
    if (terminal_) {
      // Redrawn in place: carriage return, the new line, blanks over what the old one left.
      std::string key = fullKeyName;
      if (key.size() > 60) {
        size_t from = key.size() - 57;
        while (from < key.size() && (static_cast<unsigned char>(key[from]) & 0xC0) == 0x80) ++from;
        key = "..." + key.substr(from);  // the end of a key path says most
      }
      const std::string line =
          std::to_string(session_ ? session_->keysWalked() : 0) + " keys  " + key;
      const size_t width = displayWidth(line);
      console_.err("\r" + line + std::string(drawnWidth_ > width ? drawnWidth_ - width : 0, ' '));
      drawnWidth_ = width;
    } else if (system_.monotonicSeconds() >= nextLine_) {
      // A pipe or a file gets a whole line now and then rather than a flood.
      nextLine_ = system_.monotonicSeconds() + 2.0;
      console_.err("scanning " + fullKeyName + "\n");
    }
  }
  // The announcements are throttled; the session counts every key.
  void attach(const ScanSession* session) { session_ = session; }
  void clear() {
    if (terminal_ && drawnWidth_ > 0) console_.err("\r" + std::string(drawnWidth_, ' ') + "\r");
  }

 private:
  Console& console_;
  SystemInfo& system_;
  bool terminal_;
  size_t drawnWidth_ = 0;
  const ScanSession* session_ = nullptr;
  double nextLine_ = 0;
};

std::string padRight(const std::string& text, size_t width) {
  const size_t w = displayWidth(text);
  return w >= width ? text : text + std::string(width - w, ' ');
}

void printFindings(const std::vector<Finding>& findings, bool json, Console& console) {
  if (json) {
    for (const auto& f : findings) {
      console.out("{\"type\":" + jsonString(f.errorType) + ",\"root\":" + jsonString(f.root) +
                  ",\"key\":" + jsonString(f.key) + ",\"data\":" + jsonString(f.value) + "}\n");
    }
    return;
  }
  size_t w0 = displayWidth("错误类型"), w1 = displayWidth("错误源"), w2 = displayWidth("错误项目");
  for (const auto& f : findings) {
    w0 = std::max(w0, displayWidth(f.errorType));
    w1 = std::max(w1, displayWidth(f.root));
    w2 = std::max(w2, displayWidth(f.key));
  }
  w2 = std::min<size_t>(w2, 70);  // a very long key pushes only its own row's data further
  auto row = [&](const std::string& a, const std::string& b, const std::string& c,
                 const std::string& d) {
    console.out(padRight(a, w0) + "  " + padRight(b, w1) + "  " + padRight(c, w2) + "  " + d + "\n");
  };
  row("错误类型", "错误源", "错误项目", "错误数据");
  for (const auto& f : findings) row(f.errorType, f.root, f.key, f.value);
}

int runScan(const std::vector<std::string>& options, Ports& ports, Console& console) {
  bool json = false;
  for (const auto& o : options) {
    if (o == "--json") {
      json = true;
    } else {
      console.err("tarnwick-cli: unknown option for scan: " + o + "\n");
      return kExitUsage;
    }
  }
  CliScanObserver display(console, ports.system);
  ScanSession session(ports, display);
  display.attach(&session);
  session.loadHistory();
  const double started = ports.system.monotonicSeconds();
  const ScanStart s = session.start();
  display.clear();
  if (s == ScanStart::NoSystemDrive) {
    console.err("tarnwick-cli: the system drive could not be determined; nothing was scanned.\n");
    return kExitNoSystemDrive;
  }
  const int32_t reason = session.lastReason();
  if (reason != kReasonCompleted && reason != kReasonStopped) {
    console.err("tarnwick-cli: the scan failed (code " + std::to_string(reason) +
                "); the findings so far are not printed.\n");
    return kExitScanFailed;
  }
  printFindings(session.findings(), json, console);
  char summary[160];
  std::snprintf(summary, sizeof summary, "%s %zu 个错误。 (%llu keys, %.1f s)\n", "扫描结束。",
                session.findings().size(), static_cast<unsigned long long>(session.keysWalked()),
                ports.system.monotonicSeconds() - started);
  console.err(summary);
  return kExitOk;
}

}  // namespace

size_t displayWidth(std::string_view text) {
  size_t width = 0;
  const std::u16string w = utf8ToUtf16(text);
  for (char16_t c : w) {
    if (c >= 0xDC00 && c <= 0xDFFF) continue;
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6);
    width += wide ? 2 : 1;
  }
  return width;
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(ch);
        }
    }
  }
  return out + "\"";
}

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
  console.err("tarnwick-cli: unknown command: " + command + " (try --help)\n");
  return kExitUsage;
}

}  // namespace tarnwick
