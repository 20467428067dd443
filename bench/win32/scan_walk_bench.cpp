// A whole scan with detection against a raw single-pass walk of the same registry, in one
// run: the raw walk opens each key once and enumerates its values and subkeys, nothing else.
// Rounds alternate so both see the same caches; the best round of each is compared.
//
//   scan_walk_bench [rounds]
//
// The raw walk reads what the registry physically holds, once: HKEY_LOCAL_MACHINE and
// HKEY_USERS, the two roots every other one is a view into, with subkeys opened as themselves
// (a link key is not followed), as the scan reads them. The scan reads the same keys through
// all roots, each once where the first root reaches it, so both read the same number of keys
// (printed: a difference means the comparison is off). The scan's file-existence lookups, which
// the raw walk has no counterpart for, are timed on their own.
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
// each subkey, opened once as itself, recursively.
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
    if (RegOpenKeyExW(key, name.data(), REG_OPTION_OPEN_LINK, KEY_READ | KEY_WOW64_64KEY, &child) ==
        ERROR_SUCCESS) {
      rawWalk(child, false, counts, name, data);
      RegCloseKey(child);
    }
  }
}

// The real file system, with the time spent in existence lookups counted.
class TimedFiles final : public tarnwick::FileSystem {
 public:
  TimedFiles(tarnwick::FileSystem& inner, tarnwick::SystemInfo& clock) : inner_(inner), clock_(clock) {}
  tarnwick::PathState pathState(const std::string& path) override {
    const double t0 = clock_.monotonicSeconds();
    const tarnwick::PathState state = inner_.pathState(path);
    seconds += clock_.monotonicSeconds() - t0;
    ++calls;
    return state;
  }
  bool isDirectory(const std::string& path) override { return inner_.isDirectory(path); }
  tarnwick::FileStatus createDirectory(const std::string& path) override { return inner_.createDirectory(path); }
  tarnwick::FileStatus readFile(const std::string& path, std::string& bytes) override {
    return inner_.readFile(path, bytes);
  }
  tarnwick::FileStatus writeFile(const std::string& path, std::string_view bytes) override {
    return inner_.writeFile(path, bytes);
  }
  tarnwick::FileStatus writeNewFile(const std::string& path, std::string_view bytes) override {
    return inner_.writeNewFile(path, bytes);
  }
  tarnwick::FileStatus openAppend(const std::string& path, std::unique_ptr<tarnwick::AppendStream>& stream) override {
    return inner_.openAppend(path, stream);
  }
  tarnwick::FileStatus deleteFile(const std::string& path) override { return inner_.deleteFile(path); }
  tarnwick::FileStatus replaceFile(const std::string& from, const std::string& to) override {
    return inner_.replaceFile(from, to);
  }
  tarnwick::PlacedFile placeInFolder(const std::string& folder, const std::string& path) override {
    return inner_.placeInFolder(folder, path);
  }
  tarnwick::FileStatus listFiles(const std::string& folder, const std::string& pattern,
                                 std::vector<std::string>& names) override {
    return inner_.listFiles(folder, pattern, names);
  }

  double seconds = 0;
  unsigned long long calls = 0;

 private:
  tarnwick::FileSystem& inner_;
  tarnwick::SystemInfo& clock_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const auto clock = tarnwick::makeWin32SystemInfo();
  const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 3;
  tarnwick::Win32Platform platform;
  tarnwick::Ports& real = platform.ports();
  TimedFiles files(real.files, *clock);
  tarnwick::Ports ports{real.registry, files, real.profile, real.system, real.codePage};
  std::vector<wchar_t> name(16384);
  std::vector<BYTE> data(64 * 1024);
  std::vector<double> raw, scan, lookups;
  RawCounts counts;
  size_t findings = 0;
  unsigned long long lookupCalls = 0, scanKeys = 0, skipped = 0;
  for (int r = 0; r < rounds; ++r) {
    for (int side = 0; side < 2; ++side) {
      if ((side == 0) == (r % 2 == 0)) {
        counts = {};
        const double t0 = clock->monotonicSeconds();
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_USERS}) {
          HKEY key = nullptr;
          if (RegOpenKeyExW(root, L"", 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) continue;
          rawWalk(key, true, counts, name, data);
          RegCloseKey(key);
        }
        raw.push_back(clock->monotonicSeconds() - t0);
        continue;
      }
      tarnwick::ScanObserver quiet;
      tarnwick::ScanSession session(ports, quiet);
      session.loadHistory();
      files.seconds = 0;
      files.calls = 0;
      const double t0 = clock->monotonicSeconds();
      session.start();
      scan.push_back(clock->monotonicSeconds() - t0);
      lookups.push_back(files.seconds);
      lookupCalls = files.calls;
      findings = session.findings().size();
      scanKeys = session.keysWalked();
      skipped = session.keysSkippedAsAliases();
    }
  }
  const size_t best = std::min_element(scan.begin(), scan.end()) - scan.begin();
  const double bestRaw = *std::min_element(raw.begin(), raw.end());
  std::printf("registry: %llu keys, %llu values\n", counts.keys, counts.values);
  std::printf("raw walk: %.3f s   scan with detection: %.3f s   ratio %.3f   (%zu findings, best of %d; goal 1.05)\n",
              bestRaw, scan[best], scan[best] / bestRaw, findings, rounds);
  std::printf("all rounds, raw walk:");
  for (double s : raw) std::printf(" %.2f", s);
  std::printf(" s; scan:");
  for (double s : scan) std::printf(" %.2f", s);
  std::printf(" s\n");
  std::printf("existence lookups: %llu, %.3f s of the best scan (%.1f %%); the scan without them: ratio %.3f\n",
              lookupCalls, lookups[best], 100 * lookups[best] / scan[best], (scan[best] - lookups[best]) / bestRaw);
  std::printf("keys read: raw walk %llu, scan %llu (%llu skipped as aliases)\n", counts.keys, scanKeys, skipped);
  std::printf("scan rate: %.0f keys+values per second\n", (counts.keys + counts.values) / scan[best]);
  return 0;
}
