// The cost of a repair on the real registry: 10,000 rows (100 keys of 100 values, each naming
// its own missing program file) repaired without a backup and with one, against opening each
// key and deleting each value bare, all in the same run. Each round puts the values back before
// each of the three and changes their order from round to round, so drift on a shared machine
// falls on all of them; best, median and worst of the rounds are printed. Now and then one
// round of one side stalls for seconds on the shared machine: best and median are the figures.
//
// The ratios are what the repair adds to the deletions: the re-check (read the value again, ask
// whether its file still is missing), the marks and yields, and the history.log line. The
// backup's share is the part of the repair with backup that the repair without it does not
// spend: writing the REGEDIT4 file, reading it back and checking it.
//
// Usage: repair_bench_win [rounds]   (5 by default)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/win32/stats.h"
#include "platform/text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"
#include "repair/repair.h"

using namespace tarnwick;
using bench::Stats;
using bench::statsOf;

namespace {

constexpr int kKeys = 100;
constexpr int kValuesPerKey = 100;

class Quiet final : public RepairObserver {
 public:
  MessageAnswer showMessage(const Message&) override { return MessageAnswer::Ok; }
};

std::string keyPath(const std::string& base, int k) { return base + "\\K" + std::to_string(k); }
std::string valueName(int v) { return "value " + std::to_string(v); }
std::string dataText(int k, int v) {
  return "\"C:\\TarnwickMissing\\app" + std::to_string(k) + "\\tool" + std::to_string(v) + ".exe\" /run";
}

void createValues(Registry& registry, const std::string& base) {
  for (int k = 0; k < kKeys; ++k) {
    RegKey key;
    registry.createKey(kHkeyCurrentUser, utf8ToUtf16(keyPath(base, k)), key);
    for (int v = 0; v < kValuesPerKey; ++v) {
      const std::vector<uint8_t> data = textToUtf16leBytes(utf8ToUtf16(dataText(k, v)), true);
      registry.setValue(key, utf8ToUtf16(valueName(v)), kRegSz, data);
    }
  }
}

void printRun(const char* what, const Stats& s, double rows) {
  std::printf("%-50s best %6.0f ms (%5.1f us a row), median %6.0f ms, worst %6.0f ms\n", what,
              s.min * 1e3, s.min / rows * 1e6, s.median * 1e3, s.max * 1e3);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 5;
  Win32Platform platform;
  Ports& real = platform.ports();
  const std::string base = "Software\\TarnwickBench\\Repair" + std::to_string(GetCurrentProcessId());
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  const std::string folder = fromWide(temp) + "TarnwickRepairBench" + std::to_string(GetCurrentProcessId());
  const std::string history = folder + "\\history.log";
  std::filesystem::create_directories(std::filesystem::path(toWide(folder)));
  RelocatedSystemInfo system(real.system, folder);
  Ports ports{real.registry, real.files, real.profile, system, real.codePage};
  auto clearFolder = [&] {
    std::filesystem::remove_all(std::filesystem::path(toWide(folder)));
    std::filesystem::create_directories(std::filesystem::path(toWide(folder)));
  };

  std::vector<Finding> rows;
  for (int k = 0; k < kKeys; ++k) {
    for (int v = 0; v < kValuesPerKey; ++v) {
      Finding f;
      f.errorType = "VALUE VALUE";
      f.root = "HKEY_CURRENT_USER";
      f.key = keyPath(base, k) + "\\" + valueName(v);
      f.value = dataText(k, v);
      f.id = {kHkeyCurrentUser, utf8ToUtf16(keyPath(base, k)), utf8ToUtf16(valueName(v))};
      f.type = kRegSz;
      f.lFound = 2;
      rows.push_back(std::move(f));
    }
  }

  enum Side { kRepairOff, kRepairOn, kBare, kSides };
  std::vector<double> seconds[kSides];
  bool allRepaired = true;
  // Each side starts from the same registry and an empty folder (no history.log to read first).
  auto runSide = [&](int side) {
    createValues(real.registry, base);
    clearFolder();
    const double start = real.system.monotonicSeconds();
    if (side == kBare) {
      for (const auto& f : rows) {
        RegKey key;
        if (real.registry.openKey(kHkeyCurrentUser, f.id.keyPath, RegAccess::Write, key) == RegStatus::Ok) {
          real.registry.deleteValue(key, f.id.valueName);
        }
      }
    } else {
      ErrorList list(rows);
      Quiet quiet;
      Repair repair(ports, quiet);
      const RepairReport report =
          repair.run(list, side == kRepairOn ? BackupChoice::Always : BackupChoice::Never);
      allRepaired = allRepaired && report.repaired == rows.size() && !report.historyFailed;
    }
    seconds[side].push_back(real.system.monotonicSeconds() - start);
  };
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < kSides; ++i) runSide((round + i) % kSides);
  }

  // The parts of a row's cost on their own, best of the rounds: re-reading the value, asking
  // whether its file exists, and its history.log line, written through one open handle as the
  // repair does and, for comparison, opened, written and closed for every row.
  double reread = 1e9, exists = 1e9, heldLine = 1e9, reopenedLine = 1e9;
  createValues(real.registry, base);
  for (int round = 0; round < rounds; ++round) {
    double start = real.system.monotonicSeconds();
    for (const auto& f : rows) {
      RegKey key;
      RegValue value;
      if (real.registry.openKey(kHkeyCurrentUser, f.id.keyPath, RegAccess::Write, key) == RegStatus::Ok) {
        real.registry.queryValue(key, f.id.valueName, value);
      }
    }
    reread = std::min(reread, real.system.monotonicSeconds() - start);
    start = real.system.monotonicSeconds();
    for (const auto& f : rows) real.files.pathState(ExtractFilePath(f.value, "C:"));
    exists = std::min(exists, real.system.monotonicSeconds() - start);
    clearFolder();
    start = real.system.monotonicSeconds();
    {
      std::unique_ptr<AppendStream> log;
      if (real.files.openAppend(history, log) == FileStatus::Ok) {
        for (const auto& f : rows) log->write(f.value + "\r\n");
      }
    }
    heldLine = std::min(heldLine, real.system.monotonicSeconds() - start);
    clearFolder();
    start = real.system.monotonicSeconds();
    for (const auto& f : rows) real.files.appendFile(history, f.value + "\r\n");
    reopenedLine = std::min(reopenedLine, real.system.monotonicSeconds() - start);
  }
  real.registry.deleteKeyTree(kHkeyCurrentUser, utf8ToUtf16(base));
  std::filesystem::remove_all(std::filesystem::path(toWide(folder)));

  const double n = static_cast<double>(rows.size());
  const Stats off = statsOf(seconds[kRepairOff]), on = statsOf(seconds[kRepairOn]),
              bare = statsOf(seconds[kBare]);
  std::printf("%s build, %zu rows, %d rounds%s\n", sizeof(void*) == 8 ? "64-bit" : "32-bit", rows.size(),
              rounds, allRepaired ? "" : "  [not every row repaired and logged!]");
  printRun("repair, backup off:", off, n);
  printRun("repair, backup on (written, read back, checked):", on, n);
  printRun("bare open and delete of the same values:", bare, n);
  std::printf("ratio to the bare deletions, backup off: %.2f best, %.2f median (goal 2.5)\n",
              off.min / bare.min, off.median / bare.median);
  std::printf("ratio to the bare deletions, backup on:  %.2f best, %.2f median\n", on.min / bare.min,
              on.median / bare.median);
  std::printf("the backup's share of the repair with backup: %.0f %% best, %.0f %% median (%.0f ms)\n",
              (on.min - off.min) / on.min * 100, (on.median - off.median) / on.median * 100,
              (on.median - off.median) * 1e3);
  std::printf("parts alone, a row: open and re-read %.1f us, file existence %.1f us, history.log line "
              "%.1f us held open (%.1f us opened and closed each time)\n",
              reread / n * 1e6, exists / n * 1e6, heldLine / n * 1e6, reopenedLine / n * 1e6);
  return allRepaired ? 0 : 1;
}
