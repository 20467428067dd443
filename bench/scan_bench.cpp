// A full scan with detection over an in-memory registry of 1,000,000 keys and 2,000,000 values,
// a tenth of the values holding system-drive paths and a few percent of those broken, against
// a raw walk of the same registry through the same port.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>

#include "platform/text.h"
#include "scan/scan_session.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

struct World {
  testing::PortableWorld world;
  uint64_t keys = 0;
  uint64_t values = 0;

  World() {
    // 2,000 program files named by the registry; one in twenty-five is gone.
    for (int f = 0; f < 2000; ++f) {
      if (f % 25 != 0) world.touch(path(f));
    }
    char key[96];
    uint64_t n = 0;
    for (int a = 0; a < 100; ++a) {
      for (int b = 0; b < 100; ++b) {
        for (int c = 0; c < 100; ++c) {
          std::snprintf(key, sizeof key, "Software\\Bench\\Group%03d\\Set%03d\\Item%03d", a, b, c);
          for (int v = 0; v < 2; ++v, ++n) {
            const std::string name = v == 0 ? "Path" : "Setting";
            if (n % 10 == 0) {
              world.registry.setString(kHkeyLocalMachine, key, name,
                                       "\"" + path(static_cast<int>((n / 10) % 2000)) + "\" /run");
            } else if (n % 3 == 0) {
              world.registry.setRaw(kHkeyLocalMachine, key, name, kRegDword, {1, 2, 3, 4});
            } else {
              world.registry.setString(kHkeyLocalMachine, key, name, "value " + std::to_string(n));
            }
          }
        }
      }
    }
    keys = 1000000 + 10000 + 100 + 2;  // items, sets, groups, Software and Bench
    values = n;
  }

  static std::string path(int f) {
    return "C:\\Program Files\\Vendor" + std::to_string(f % 97) + "\\tool" + std::to_string(f) + ".exe";
  }
};

// Resident memory in MB, to show that a scan adds only what its depth and findings need.
double residentMb() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
  }
  return 0;
}

World& world() {
  static World w;
  return w;
}

void BM_RawWalk(benchmark::State& state) {
  World& w = world();
  Registry& reg = w.world.registry;
  for (auto _ : state) {
    uint64_t items = 0;
    RegValueEntry value;
    std::u16string name;
    auto walk = [&](auto& self, const RegKey& key) -> void {
      for (uint32_t i = 0; reg.enumValue(key, i, value) == RegStatus::Ok; ++i) ++items;
      for (uint32_t i = 0; reg.enumKey(key, i, name) == RegStatus::Ok; ++i) {
        ++items;
        RegKey child;
        if (reg.openSubKey(key, name, RegAccess::Read, child) == RegStatus::Ok) self(self, child);
      }
    };
    for (const auto& root : kRootKeyTable) {
      RegKey key;
      if (reg.openKey(root.handle, u"", RegAccess::Read, key) == RegStatus::Ok) walk(walk, key);
    }
    benchmark::DoNotOptimize(items);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (w.keys + w.values)));
}
BENCHMARK(BM_RawWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FullScanWithDetection(benchmark::State& state) {
  World& w = world();
  const double before = residentMb();
  size_t findings = 0;
  uint64_t lookups = 0;
  for (auto _ : state) {
    ScanObserver quiet;
    ScanSession session(w.world.ports(), quiet);
    session.start();
    findings = session.findings().size();
    lookups = session.existenceLookups();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (w.keys + w.values)));
  state.counters["findings"] = static_cast<double>(findings);
  state.counters["existence_lookups"] = static_cast<double>(lookups);
  state.counters["rss_growth_MB"] = residentMb() - before;
}
BENCHMARK(BM_FullScanWithDetection)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tarnwick

BENCHMARK_MAIN();
