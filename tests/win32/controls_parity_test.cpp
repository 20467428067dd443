// The same control painted on the raster surface and on GDI must give the same pixels, except
// where the two fonts draw the caption and where the platform's focus dots fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/command.h"
#include "platform/memory/memory_button_host.h"
#include "platform/memory/raster_surface.h"
#include "platform/win32/gdi_surface_win.h"

namespace tarnwick {
namespace {

struct Variant {
  int buttonType;
  int xpType;
};

enum Look { kUp, kHover, kDown, kFocused, kFocusedDown, kDefault, kDisabled };
const char* const kLookNames[] = {"up", "hover", "down", "focused", "focused down", "default", "disabled"};

// Paints one look of one control on `surface` and reads every pixel back through the port.
std::vector<int64_t> paintLook(Surface& surface, const Variant& v, int scheme, Look look, int w, int h,
                               int percent, const std::string& caption) {
  FixedSystemColors colors;
  MemoryButtonHost host;
  Command c(surface, host, colors);
  PropertyBag bag;
  bag.set("ButtonType", int64_t{v.buttonType});
  bag.set("XpType", int64_t{v.xpType});
  bag.set("ColorScheme", int64_t{scheme});
  bag.set("Caption", caption);
  bag.set("Percent", int64_t{percent});
  bag.set("BackColor", int64_t{0x8FB0D0});
  bag.set("Font", FontSpec{"Tahoma", 8, false, false});
  c.load(bag);
  if (v.buttonType == 4) c.setButtonType(4);
  host.area = {0, 0, static_cast<double>(w), static_cast<double>(h)};
  c.resize(w, h);
  switch (look) {
    case kHover: c.mouseMove(0, 0, 0, 0); break;
    case kDown: c.mouseDown(1, 0, 0, 0); break;
    case kFocused: c.gotFocus(); break;
    case kFocusedDown:
      c.gotFocus();
      c.mouseDown(1, 0, 0, 0);
      break;
    case kDefault:
      host.defaultButton = true;
      c.ambientChanged();
      break;
    case kDisabled: c.setEnabled(false); break;
    default: break;
  }
  std::vector<int64_t> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(surface.getPixel(x, y));
  return out;
}

TEST(ControlsParityTest, RasterAndGdiPaintTheSamePixels) {
  const Variant variants[] = {{1, 1}, {1, 2}, {1, 3}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {7, 1}};
  struct Size {
    int w, h, percent;
  };
  // Besides the program's 97 x 25 and the benchmark's 153 x 25: the heights where the fade and
  // the band steps divide by zero, the widths where the top-edge rows do, and tiny controls.
  const Size sizes[] = {{97, 25, 16}, {153, 25, 53}, {10, 25, 16}, {8, 9, 16}, {30, 5, 16}, {60, 6, 16},
                        {60, 25, 4},  {60, 10, 60},  {3, 3, 16},   {2, 2, 16}, {1, 1, 16}, {40, 25, 101}};
  const char* const captions[] = {"A&pply", "wrapped caption &text"};
  int compared = 0;
  for (const Variant& v : variants)
    for (int scheme = 1; scheme <= 3; ++scheme)
      for (const Size& size : sizes)
        for (int look = kUp; look <= kDisabled; ++look) {
          const char* caption = captions[(v.buttonType + look + size.w) % 2];
          SCOPED_TRACE("ButtonType " + std::to_string(v.buttonType) + " XpType " + std::to_string(v.xpType) +
                       " scheme " + std::to_string(scheme) + " " + std::to_string(size.w) + " x " +
                       std::to_string(size.h) + " percent " + std::to_string(size.percent) + " " +
                       kLookNames[look]);
          RasterSurface raster;
          GdiSurface gdi;
          auto paint = [&](Surface& s, const std::string& text) {
            return paintLook(s, v, scheme, static_cast<Look>(look), size.w, size.h, size.percent, text);
          };
          std::vector<int64_t> rasterBare = paint(raster, ""), gdiBare = paint(gdi, "");
          std::vector<int64_t> rasterText = paint(raster, caption), gdiText = paint(gdi, caption);
          bool focusDots = look == kFocused || look == kFocusedDown || look == kDefault;
          // The focus rectangle 2, 2, w - 2, h - 2, taken as the platform takes it when the
          // control is so small that it turns inside out.
          const int l = std::min(2, size.w - 2), r = std::max(2, size.w - 2);
          const int t = std::min(2, size.h - 2), b = std::max(2, size.h - 2);
          int differing = 0;
          std::string first;
          for (int y = 0; y < size.h; ++y)
            for (int x = 0; x < size.w; ++x) {
              size_t i = static_cast<size_t>(y) * size.w + x;
              bool caption = rasterBare[i] != rasterText[i] || gdiBare[i] != gdiText[i];
              bool dot = focusDots && (((x == l || x == r - 1) && y >= t && y < b) ||
                                       ((y == t || y == b - 1) && x >= l && x < r));
              if (caption || dot) continue;
              ++compared;
              if (rasterText[i] != gdiText[i] && differing++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): raster " +
                        std::to_string(rasterText[i]) + ", GDI " + std::to_string(gdiText[i]);
            }
          EXPECT_EQ(differing, 0) << "first at " << first;
        }
  // Captions and focus dots are a small part of the roughly 1.9 million pixels painted.
  EXPECT_GT(compared, 1500000);
}

}  // namespace
}  // namespace tarnwick
