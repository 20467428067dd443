#pragma once
// Display scale. Window definitions, the command button's saved settings and the skin's
// geometry are in pixels at 96 dots per inch; a window on a display of another scale is laid
// out and painted at `dpi`. Edges are scaled, not sizes, so two controls that share an edge at
// 96 still share it at any scale, and a control's width is the distance between its scaled
// edges.
#include "platform/surface.h"

namespace tarnwick {

inline constexpr int kBaseDpi = 96;

// A 96-DPI coordinate at `dpi`, rounded half away from zero (exact in integers).
constexpr int scaleToDpi(int value, int dpi) {
  const long long scaled = static_cast<long long>(value) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + kBaseDpi / 2) / kBaseDpi : -((-scaled + kBaseDpi / 2) / kBaseDpi));
}

// A device coordinate back to 96 DPI (pointer positions), rounded the same way.
constexpr int unscaleFromDpi(int value, int dpi) {
  if (dpi <= 0) return value;
  const long long base = static_cast<long long>(value) * kBaseDpi;
  return static_cast<int>(base >= 0 ? (base + dpi / 2) / dpi : -((-base + dpi / 2) / dpi));
}

constexpr Rect scaleToDpi(const Rect& r, int dpi) {
  return Rect{scaleToDpi(r.left, dpi), scaleToDpi(r.top, dpi), scaleToDpi(r.right, dpi), scaleToDpi(r.bottom, dpi)};
}

constexpr Point unscaleFromDpi(Point p, int dpi) { return Point{unscaleFromDpi(p.x, dpi), unscaleFromDpi(p.y, dpi)}; }

// A control's place in its container at `dpi`, in the container's client pixels: the edges are
// scaled from the window's origin (`origin`: where the container's client area starts in the
// window's 96-DPI pixels), so controls in different panels that line up at 96 still line up.
constexpr Rect placeAtDpi(const Rect& place, Point origin, int dpi) {
  const Rect scaled = scaleToDpi(
      Rect{origin.x + place.left, origin.y + place.top, origin.x + place.right, origin.y + place.bottom}, dpi);
  const int ox = scaleToDpi(origin.x, dpi), oy = scaleToDpi(origin.y, dpi);
  return Rect{scaled.left - ox, scaled.top - oy, scaled.right - ox, scaled.bottom - oy};
}

// The inverse for scales of 96 DPI or more, which spread whole pixels at least one apart, so
// rounding back gives the place that was scaled.
constexpr Rect placeFromDpi(const Rect& device, Point origin, int dpi) {
  const int ox = scaleToDpi(origin.x, dpi), oy = scaleToDpi(origin.y, dpi);
  return Rect{unscaleFromDpi(device.left + ox, dpi) - origin.x, unscaleFromDpi(device.top + oy, dpi) - origin.y,
              unscaleFromDpi(device.right + ox, dpi) - origin.x, unscaleFromDpi(device.bottom + oy, dpi) - origin.y};
}

// A font of the definitions (points at 96 DPI) as the same point size on a display of `dpi`:
// the surfaces and the toolkit make fonts as if at 96, so the size carries the scale.
inline FontSpec fontAtDpi(FontSpec font, int dpi) {
  font.size = font.size * dpi / kBaseDpi;
  return font;
}

}  // namespace tarnwick
