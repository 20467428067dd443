// Painting cost of the command button on the GDI surface under the real platform: a full
// repaint of a 153 x 25 control in each style, best of several rounds, printed in microseconds.
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "platform/win32/win32_platform.h"
#include "controls/command.h"
#include "platform/memory/memory_button_host.h"
#include "controls/win32/button_window_win.h"
#include "platform/win32/gdi_surface_win.h"

using namespace tarnwick;

int wmain() {
  const auto clock = tarnwick::makeWin32SystemInfo();
  struct Style {
    int buttonType, xpType;
  };
  const Style styles[] = {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {3, 1}, {4, 1}, {5, 1}};
  Win32SystemColors colors;
  constexpr int kPaints = 2000;
  for (const Style& s : styles) {
    GdiSurface surface;
    MemoryButtonHost host;
    Command command(surface, host, colors);
    PropertyBag bag;
    bag.set("ButtonType", int64_t{s.buttonType});
    bag.set("XpType", int64_t{s.xpType});
    bag.set("Caption", std::string("立刻扫描"));
    command.load(bag);
    if (s.buttonType == 4) command.setButtonType(4);
    host.area = {0, 0, 153, 25};
    command.resize(153, 25);
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
      double start = clock->monotonicSeconds();
      for (int i = 0; i < kPaints; ++i) command.paint(kStateUp, true);
      GdiFlush();
      best = std::min(best, (clock->monotonicSeconds() - start) / kPaints);
    }
    std::printf("full repaint 153x25 ButtonType %d XpType %d: %.1f us\n", s.buttonType, s.xpType, best * 1e6);
  }
  return 0;
}
