#include "app/skin/program_icon.h"

#include <algorithm>
#include <cmath>

#include "app/skin/skin_icons.h"

namespace tarnwick::skin {
namespace {

std::vector<Color> pixelsOf(const Surface& s) {
  std::vector<Color> pixels;
  pixels.reserve(static_cast<size_t>(s.width()) * s.height());
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) pixels.push_back(static_cast<Color>(std::max<int64_t>(s.getPixel(x, y), 0)));
  return pixels;
}

}  // namespace

void paintProgramIcon(Surface& s, int size, Color ground) {
  s.resize(size, size);
  s.clear(ground);
  // The tool icon's drawing reaches a little past its square on the right (the magnifier's
  // grip) and leaves room at the left; moved left it sits centred in the icon's square.
  const double unit = size / 64.0;
  paintToolIcon(s, -3.2 * unit, 0, size, false);
}

std::vector<uint32_t> programIconArgb(Surface& scratch, int size) {
  paintProgramIcon(scratch, size, rgb(0, 0, 0));
  const std::vector<Color> onBlack = pixelsOf(scratch);
  paintProgramIcon(scratch, size, rgb(255, 255, 255));
  const std::vector<Color> onWhite = pixelsOf(scratch);

  std::vector<uint32_t> argb(onBlack.size());
  for (size_t i = 0; i < argb.size(); ++i) {
    const Color b = onBlack[i], w = onWhite[i];
    // Over ground g a pixel shows c * a + g * (1 - a): white minus black is 255 * (1 - a) in
    // every channel, and on black the colour is c * a.
    const int spread = (colorRed(w) - colorRed(b)) + (colorGreen(w) - colorGreen(b)) + (colorBlue(w) - colorBlue(b));
    const int alpha = std::clamp(255 - static_cast<int>(std::lround(spread / 3.0)), 0, 255);
    if (alpha == 0) continue;
    auto straight = [alpha](int premultiplied) {
      return static_cast<uint32_t>(std::clamp(static_cast<int>(std::lround(premultiplied * 255.0 / alpha)), 0, 255));
    };
    argb[i] = (static_cast<uint32_t>(alpha) << 24) | (straight(colorRed(b)) << 16) | (straight(colorGreen(b)) << 8) |
              straight(colorBlue(b));
  }
  return argb;
}

}  // namespace tarnwick::skin
