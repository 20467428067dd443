#pragma once
// The figures the Windows benches print for a set of timings.
#include <algorithm>
#include <vector>

namespace tarnwick::bench {

struct Stats {
  double min = 0, median = 0, max = 0;
};

inline Stats statsOf(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace tarnwick::bench
