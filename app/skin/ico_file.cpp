#include "app/skin/ico_file.h"

namespace tarnwick::skin {
namespace {

constexpr size_t kDirectorySize = 6;
constexpr size_t kEntrySize = 16;
constexpr size_t kBitmapHeaderSize = 40;

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Mask rows are padded to whole 32-bit words.
size_t maskRowBytes(int size) { return (static_cast<size_t>(size) + 31) / 32 * 4; }

size_t imageBytes(int size) {
  return kBitmapHeaderSize + static_cast<size_t>(size) * size * 4 + maskRowBytes(size) * size;
}

void putImage(std::vector<uint8_t>& out, const IconImage& image) {
  const int n = image.size;
  put32(out, kBitmapHeaderSize);
  put32(out, static_cast<uint32_t>(n));
  put32(out, static_cast<uint32_t>(2 * n));  // the colours and the mask, one above the other
  put16(out, 1);                             // planes
  put16(out, 32);                            // bits per pixel
  put32(out, 0);                             // BI_RGB
  put32(out, static_cast<uint32_t>(imageBytes(n) - kBitmapHeaderSize));
  for (int i = 0; i < 4; ++i) put32(out, 0);  // resolution and palette: unused
  for (int y = n - 1; y >= 0; --y)
    for (int x = 0; x < n; ++x) put32(out, image.argb[static_cast<size_t>(y) * n + x]);  // B, G, R, A in memory
  // The mask, for whoever draws without alpha: a pixel less than half opaque is left out.
  const size_t rowBytes = maskRowBytes(n);
  for (int y = n - 1; y >= 0; --y) {
    std::vector<uint8_t> row(rowBytes, 0);
    for (int x = 0; x < n; ++x)
      if ((image.argb[static_cast<size_t>(y) * n + x] >> 24) < 128) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
}

}  // namespace

std::vector<uint8_t> encodeIco(std::span<const IconImage> images) {
  if (images.empty() || images.size() > 0xFFFF) return {};
  for (const IconImage& image : images)
    if (image.size < 1 || image.size > 256 || image.argb.size() != static_cast<size_t>(image.size) * image.size)
      return {};

  std::vector<uint8_t> out;
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon, not a cursor
  put16(out, static_cast<uint32_t>(images.size()));
  size_t offset = kDirectorySize + kEntrySize * images.size();
  for (const IconImage& image : images) {
    out.push_back(static_cast<uint8_t>(image.size == 256 ? 0 : image.size));  // 0 stands for 256
    out.push_back(static_cast<uint8_t>(image.size == 256 ? 0 : image.size));
    out.push_back(0);  // no palette
    out.push_back(0);  // reserved
    put16(out, 1);     // planes
    put16(out, 32);    // bits per pixel
    put32(out, static_cast<uint32_t>(imageBytes(image.size)));
    put32(out, static_cast<uint32_t>(offset));
    offset += imageBytes(image.size);
  }
  for (const IconImage& image : images) putImage(out, image);
  return out;
}

}  // namespace tarnwick::skin
