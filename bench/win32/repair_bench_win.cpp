// The cost of a repair on the real registry: 10,000 rows (100 keys of 100 values, each naming
// its own missing program file) repaired without a backup, against opening each key and
// deleting each value bare, in the same run. Best of several rounds of each; the ratio is what
// the re-check, the marks and the history.log line add per row.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"
#include "repair/repair.h"

using namespace tarnwick;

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

}  // namespace

int wmain() {
  Win32Platform platform;
  Ports& real = platform.ports();
  const std::string base = "Software\\TarnwickBench\\Repair" + std::to_string(GetCurrentProcessId());
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  const std::string folder = fromWide(temp) + "TarnwickRepairBench" + std::to_string(GetCurrentProcessId());
  std::filesystem::create_directories(std::filesystem::path(toWide(folder)));
  RelocatedSystemInfo system(real.system, folder);
  Ports ports{real.registry, real.files, real.profile, system, real.codePage};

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

  double bestRepair = 1e9, bestBare = 1e9, bestBackup = 1e9;
  double bestReread = 1e9, bestExists = 1e9, bestAppend = 1e9;
  bool allRepaired = true;
  for (int round = 0; round < 3; ++round) {
    createValues(real.registry, base);
    ErrorList list(rows);
    Quiet quiet;
    Repair repair(ports, quiet);
    double start = real.system.monotonicSeconds();
    const RepairReport report = repair.run(list, BackupChoice::Never);
    bestRepair = std::min(bestRepair, real.system.monotonicSeconds() - start);
    allRepaired = allRepaired && report.repaired == rows.size();
    DeleteFileW(toWide(folder + "\\history.log").c_str());

    createValues(real.registry, base);
    start = real.system.monotonicSeconds();
    for (const auto& f : rows) {
      RegKey key;
      if (real.registry.openKey(kHkeyCurrentUser, f.id.keyPath, RegAccess::Write, key) == RegStatus::Ok) {
        real.registry.deleteValue(key, f.id.valueName);
      }
    }
    bestBare = std::min(bestBare, real.system.monotonicSeconds() - start);

    // The parts of a row's cost on their own: re-reading the value, asking whether its file
    // exists, appending its line to history.log.
    createValues(real.registry, base);
    start = real.system.monotonicSeconds();
    for (const auto& f : rows) {
      RegKey key;
      RegValue value;
      if (real.registry.openKey(kHkeyCurrentUser, f.id.keyPath, RegAccess::Write, key) == RegStatus::Ok) {
        real.registry.queryValue(key, f.id.valueName, value);
      }
    }
    bestReread = std::min(bestReread, real.system.monotonicSeconds() - start);
    start = real.system.monotonicSeconds();
    for (const auto& f : rows) real.files.pathState(ExtractFilePath(f.value, "C:"));
    bestExists = std::min(bestExists, real.system.monotonicSeconds() - start);
    start = real.system.monotonicSeconds();
    for (const auto& f : rows) real.files.appendFile(folder + "\\history.log", f.value + "\r\n");
    bestAppend = std::min(bestAppend, real.system.monotonicSeconds() - start);
    DeleteFileW(toWide(folder + "\\history.log").c_str());

    ErrorList again(rows);
    start = real.system.monotonicSeconds();
    repair.run(again, BackupChoice::Always);
    bestBackup = std::min(bestBackup, real.system.monotonicSeconds() - start);
    DeleteFileW(toWide(folder + "\\history.log").c_str());
  }
  real.registry.deleteKeyTree(kHkeyCurrentUser, utf8ToUtf16(base));
  std::filesystem::remove_all(std::filesystem::path(toWide(folder)));

  const double n = static_cast<double>(rows.size());
  std::printf("repair of %zu rows, no backup: %.0f ms (%.1f us a row)%s\n", rows.size(), bestRepair * 1e3,
              bestRepair / n * 1e6, allRepaired ? "" : "  [not every row repaired!]");
  std::printf("bare open and delete of the same values: %.0f ms (%.1f us a value)\n", bestBare * 1e3,
              bestBare / n * 1e6);
  std::printf("ratio: %.2f\n", bestRepair / bestBare);
  std::printf("parts alone: open and re-read %.1f us, file existence %.1f us, history.log line %.1f us a row\n",
              bestReread / n * 1e6, bestExists / n * 1e6, bestAppend / n * 1e6);
  std::printf("repair with backup (written, read back, checked): %.0f ms\n", bestBackup * 1e3);
  return allRepaired ? 0 : 1;
}
