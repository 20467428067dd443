#pragma once
// Windows icon files (.ico) with 32-bit images. Each image is stored the classic way, a
// BITMAPINFOHEADER, the colours bottom-up in BGRA and the one-bit mask, never as PNG: every
// Windows version and Wine's resource loader read these.
#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick::skin {

struct IconImage {
  int size = 0;                // square, 1 .. 256
  std::vector<uint32_t> argb;  // size x size, 0xAARRGGBB straight alpha, rows from the top
};

// The whole file. Empty when there is no image or an image is not square of 1 .. 256 pixels
// with exactly its size x size pixels.
std::vector<uint8_t> encodeIco(std::span<const IconImage> images);

}  // namespace tarnwick::skin
