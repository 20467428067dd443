#include "app/skin/hand_cursor.h"

#include <string_view>

namespace tarnwick::skin {
namespace {

// The hand pixel by pixel: '#' black, 'o' white, '.' the screen. A two-colour pointer is pixel
// art at heart, so it is drawn as such: every white pixel has black or white on all four sides,
// which keeps the hand readable on any background.
constexpr std::string_view kHand[CursorMasks::kSize] = {
    "................................",  //  0
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",  //  5
    "................................",
    "................................",
    "................................",
    "................................",
    ".........###....................",  // 10: the fingertip, the hot spot in its middle
    "........#ooo#...................",
    "........#ooo#...................",
    "........#ooo#...................",
    "........#ooo#...................",
    "........#ooo####................",  // 15
    "........#ooo#ooo####............",
    "........#ooo#ooo#ooo####........",
    "........#ooo#ooo#ooo#ooo#.......",
    "...###..#ooo#ooo#ooo#ooo#.......",
    "..#ooo#.#ooooooooooooooo#.......",  // 20
    "..#oooo##ooooooooooooooo#.......",
    "...#oooooooooooooooooooo#.......",
    "...#oooooooooooooooooooo#.......",
    "....#ooooooooooooooooooo#.......",
    ".....#oooooooooooooooooo#.......",  // 25
    "......#ooooooooooooooooo#.......",
    ".......#oooooooooooooooo#.......",
    "........#ooooooooooooooo#.......",
    "........#ooooooooooooooo#.......",
    "........#################.......",  // 30
    "................................",
};
constexpr Point kFingertip{10, 10};

}  // namespace

CursorMasks handCursorMasks() {
  CursorMasks cursor;
  cursor.hotSpot = kFingertip;
  for (int y = 0; y < CursorMasks::kSize; ++y) {
    for (int x = 0; x < CursorMasks::kSize; ++x) {
      const size_t byte = static_cast<size_t>(y) * CursorMasks::kRowBytes + x / 8;
      const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
      switch (kHand[y][x]) {
        case '.': cursor.andMask[byte] |= bit; break;
        case 'o': cursor.xorMask[byte] |= bit; break;
        default: break;  // black: both bits clear
      }
    }
  }
  return cursor;
}

CursorPixel cursorPixel(const CursorMasks& cursor, int x, int y) {
  const size_t byte = static_cast<size_t>(y) * CursorMasks::kRowBytes + x / 8;
  const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
  const bool screen = cursor.andMask[byte] & bit, flip = cursor.xorMask[byte] & bit;
  if (screen) return flip ? CursorPixel::Inverted : CursorPixel::Screen;
  return flip ? CursorPixel::White : CursorPixel::Black;
}

}  // namespace tarnwick::skin
