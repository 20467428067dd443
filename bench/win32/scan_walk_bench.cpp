// A whole scan with detection against a raw single-pass walk of the same registry, in one
// run: the raw walk opens each key once and enumerates its values and subkeys, nothing else.
// Rounds alternate so both see the same caches; the best round of each is compared.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/win32_platform.h"
#include "scan/scan_session.h"

namespace {

struct RawCounts {
  unsigned long long keys = 0, values = 0;
};

// The values of `key` (unless it is a root: the scan never reads a root's own values), then
// each subkey, opened once, recursively.
void rawWalk(HKEY key, bool isRoot, RawCounts& counts, std::vector<wchar_t>& name,
             std::vector<BYTE>& data) {
  for (DWORD i = 0; !isRoot; ++i) {
    DWORD len = static_cast<DWORD>(name.size());
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(data.size());
    if (RegEnumValueW(key, i, name.data(), &len, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) break;
    ++counts.values;
  }
  for (DWORD i = 0;; ++i) {
    DWORD len = static_cast<DWORD>(name.size());
    if (RegEnumKeyExW(key, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    ++counts.keys;
    HKEY child = nullptr;
    if (RegOpenKeyExW(key, name.data(), 0, KEY_READ | KEY_WOW64_64KEY, &child) == ERROR_SUCCESS) {
      rawWalk(child, false, counts, name, data);
      RegCloseKey(child);
    }
  }
}


}  // namespace

int wmain(int argc, wchar_t** argv) {
  const auto clock = tarnwick::makeWin32SystemInfo();
  const int rounds = argc > 1 ? _wtoi(argv[1]) : 3;
  tarnwick::Win32Platform platform;
  std::vector<wchar_t> name(16384);
  std::vector<BYTE> data(64 * 1024);
  double bestRaw = 1e30, bestScan = 1e30;
  RawCounts counts;
  size_t findings = 0;
  unsigned long long lookups = 0, scanKeys = 0, skipped = 0;
  for (int r = 0; r < rounds; ++r) {
    counts = {};
    double t0 = clock->monotonicSeconds();
    static const HKEY kRoots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
                                  HKEY_USERS, HKEY_PERFORMANCE_DATA, HKEY_CURRENT_CONFIG,
                                  HKEY_DYN_DATA};
    for (HKEY root : kRoots) {
      HKEY key = nullptr;
      if (RegOpenKeyExW(root, L"", 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) continue;
      rawWalk(key, true, counts, name, data);
      RegCloseKey(key);
    }
    bestRaw = std::min(bestRaw, clock->monotonicSeconds() - t0);

    tarnwick::ScanObserver quiet;
    tarnwick::ScanSession session(platform.ports(), quiet);
    session.loadHistory();
    t0 = clock->monotonicSeconds();
    session.start();
    bestScan = std::min(bestScan, clock->monotonicSeconds() - t0);
    findings = session.findings().size();
    lookups = session.existenceLookups();
    scanKeys = session.keysWalked();
    skipped = session.keysSkippedAsAliases();
  }
  std::printf("registry: %llu keys, %llu values\n", counts.keys, counts.values);
  std::printf("raw walk: %.3f s   scan with detection: %.3f s   ratio %.3f   (%zu findings, %llu existence lookups, best of %d)\n",
              bestRaw, bestScan, bestScan / bestRaw, findings, lookups, rounds);
  // The raw walk reads every root whole; the scan reads a key that two roots reach once.
  std::printf("keys read: raw walk %llu, scan %llu (%llu skipped as aliases)\n", counts.keys, scanKeys, skipped);
  std::printf("scan rate: %.0f keys+values per second\n", (counts.keys + counts.values) / bestScan);
  return 0;
}
