#pragma once
// The hand pointer of the link labels: 32 x 32 in two colours, a white hand outlined in black
// with the index finger pointing up, its hot spot on the fingertip. Given as the two one-bit
// planes a monochrome cursor is made of (CreateCursor takes them as they are): rows from the
// top, four bytes a row, the leftmost pixel in the highest bit.
#include <array>
#include <cstdint>

#include "platform/surface.h"

namespace tarnwick::skin {

struct CursorMasks {
  static constexpr int kSize = 32;
  static constexpr int kRowBytes = kSize / 8;
  Point hotSpot;
  // 1 where the screen shows through.
  std::array<uint8_t, kSize * kRowBytes> andMask{};
  // Where the AND bit is 0: 1 white, 0 black.
  std::array<uint8_t, kSize * kRowBytes> xorMask{};
};

CursorMasks handCursorMasks();

// What a cursor shows at (x, y): the screen, black, white, or the screen inverted.
enum class CursorPixel { Screen, Black, White, Inverted };
CursorPixel cursorPixel(const CursorMasks& cursor, int x, int y);

}  // namespace tarnwick::skin
