// Painting cost of the command button on the raster surface: a full repaint of a 153 x 25
// control in each style, and the unforced paint of an unchanged state (a mouse move with the
// button held), which must cost next to nothing.
#include <benchmark/benchmark.h>

#include "controls/command.h"
#include "platform/memory/memory_button_host.h"
#include "platform/memory/raster_surface.h"

using namespace tarnwick;

namespace {

struct Bench {
  Bench(int buttonType, int xpType) : command(surface, host, colors) {
    PropertyBag bag;
    bag.set("ButtonType", int64_t{buttonType});
    bag.set("XpType", int64_t{xpType});
    bag.set("Caption", std::string("立刻扫描"));
    command.load(bag);
    if (buttonType == 4) command.setButtonType(4);
    host.area = {0, 0, 153, 25};
    command.resize(153, 25);
  }
  RasterSurface surface;
  MemoryButtonHost host;
  FixedSystemColors colors;
  Command command;
};

void FullRepaint(benchmark::State& state) {
  Bench b(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    b.command.paint(kStateUp, true);
    benchmark::DoNotOptimize(b.surface.pixels().data());
  }
}
BENCHMARK(FullRepaint)
    ->ArgNames({"ButtonType", "XpType"})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 3})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Args({4, 1})
    ->Args({5, 1});

void UnforcedPaintOfUnchangedState(benchmark::State& state) {
  Bench b(1, 2);
  b.command.mouseDown(kLeftButton, 0, 5, 5);
  const int paintsBefore = b.host.imageChanges;
  for (auto _ : state) {
    b.command.mouseMove(kLeftButton, 0, 6, 6);
    benchmark::DoNotOptimize(b.command.model().ButtonState);
  }
  state.counters["repaints"] = static_cast<double>(b.host.imageChanges - paintsBefore);
}
BENCHMARK(UnforcedPaintOfUnchangedState);

}  // namespace

BENCHMARK_MAIN();
