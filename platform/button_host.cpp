/*
 * Answers whether a client pixel lies inside a WindowShape: within its rectangle and not removed.
 */
#include "platform/button_host.h"

#include <algorithm>

namespace tarnwick {

bool WindowShape::contains(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  return std::find(removedPixels.begin(), removedPixels.end(), Point{x, y}) == removedPixels.end();
}

}  // namespace tarnwick
