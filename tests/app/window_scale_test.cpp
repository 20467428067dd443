// Both windows laid out at the display scales Windows offers: every control's place scaled at its
// edges from the window's origin, so what lines up, touches or stays apart at 100 % does so at
// every scale, and a place scaled and read back is the place written.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/form_repair.h"
#include "app/form_scanner.h"
#include "platform/dpi.h"
#include "platform/form_definition.h"

namespace tarnwick {
namespace {

struct Placed {
  std::string name;
  Rect place;   // 96-DPI pixels of the window
  Rect device;  // at the scale, pixels of the window
};

// Every control with a place, through the panels that hold them, as the toolkit lays them out:
// each one in its container's client pixels, the container's own place added back.
void collect(const FormControl& container, Point origin, Point deviceOrigin, int dpi, std::vector<Placed>& out) {
  for (const FormControl& c : container.children) {
    if (c.kind == "Timer") continue;
    const Rect place{c.left, c.top, c.left + c.width, c.top + c.height};
    const Rect inContainer = placeAtDpi(place, origin, dpi);
    const Rect device{deviceOrigin.x + inContainer.left, deviceOrigin.y + inContainer.top,
                      deviceOrigin.x + inContainer.right, deviceOrigin.y + inContainer.bottom};
    const int64_t index = c.properties.readInteger("index", -1);
    out.push_back({c.name + (index >= 0 ? "(" + std::to_string(index) + ")" : ""),
                   Rect{origin.x + place.left, origin.y + place.top, origin.x + place.right, origin.y + place.bottom},
                   device});
    EXPECT_EQ(placeFromDpi(inContainer, origin, dpi), place) << c.name << " at " << dpi;
    if (!c.children.empty())
      collect(c, Point{origin.x + c.left, origin.y + c.top}, Point{device.left, device.top}, dpi, out);
  }
}

bool overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// Side by side or one above the other with no pixel between them, and facing each other.
bool touch(const Rect& a, const Rect& b) {
  const bool across = a.top < b.bottom && b.top < a.bottom;
  const bool along = a.left < b.right && b.left < a.right;
  return (across && (a.right == b.left || b.right == a.left)) || (along && (a.bottom == b.top || b.bottom == a.top));
}

TEST(WindowScale, ControlsKeepTheirNeighboursAtEveryScale) {
  for (const char* definition : {kFormScannerDefinition, kFormRepairDefinition}) {
    const FormControl root = parseFormDefinition(definition);
    for (int dpi : {96, 120, 144, 168, 192}) {
      std::vector<Placed> placed;
      collect(root, Point{}, Point{}, dpi, placed);
      ASSERT_GT(placed.size(), 20u);
      for (size_t i = 0; i < placed.size(); ++i) {
        const Placed& a = placed[i];
        // Each edge is the scaled edge, so a size is off its exact scaled value by under a pixel.
        EXPECT_EQ(a.device, scaleToDpi(a.place, dpi)) << root.name << "." << a.name << " at " << dpi;
        const double exactWidth = (a.place.right - a.place.left) * dpi / 96.0;
        EXPECT_LT(std::abs((a.device.right - a.device.left) - exactWidth), 1.0) << a.name;
        for (size_t j = i + 1; j < placed.size(); ++j) {
          const Placed& b = placed[j];
          if (!overlap(a.place, b.place))
            EXPECT_FALSE(overlap(a.device, b.device)) << a.name << " and " << b.name << " overlap at " << dpi;
          if (touch(a.place, b.place))
            EXPECT_TRUE(touch(a.device, b.device)) << a.name << " and " << b.name << " part at " << dpi;
        }
      }
    }
  }
}

TEST(WindowScale, PlacesAndPointerPositionsRoundTrip) {
  for (int dpi : {96, 120, 144, 168, 192, 240}) {
    for (int v = -50; v <= 2000; ++v) {
      ASSERT_EQ(unscaleFromDpi(scaleToDpi(v, dpi), dpi), v) << dpi;
    }
    const Point origin{216, 144};
    const Rect place{-3, 7, 553, 377};
    EXPECT_EQ(placeFromDpi(placeAtDpi(place, origin, dpi), origin, dpi), place);
  }
  // Half pixels round away from zero on both sides of it, so a mirrored layout stays mirrored.
  EXPECT_EQ(scaleToDpi(1, 144), 2);
  EXPECT_EQ(scaleToDpi(-1, 144), -2);
  EXPECT_EQ(scaleToDpi(3, 120), 4);
  EXPECT_EQ(fontAtDpi(FontSpec{"SimSun", 9}, 144).size, 13.5);
}

}  // namespace
}  // namespace tarnwick
