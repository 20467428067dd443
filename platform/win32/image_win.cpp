#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "platform/win32/gdi_surface_win.h"
#include "platform/win32/toolkit_internal_win.h"

namespace tarnwick::forms {
namespace {

// The surface of a picture: GDI on a DIB section, whose fills and single pixels (written and
// read back) go straight to the bitmap's bits. A picture is painted once and then only copied
// to the screen, and the skin pictures are painted largely pixel by pixel (a blended edge reads
// each pixel and writes it back): through GDI that is a call per pixel, under Wine each a trip
// into its graphics driver, some 84,000 for the main window's skin and 71,000 for the scan
// window's. Lines, frames, the focus rectangle and text still go through GDI onto the same
// bitmap, each flushed at once: GDI may hold drawing back in a batch of the calling thread, and
// the bits must be whole for the direct access here and for the thread that shows the image,
// whichever thread painted it. The pixels are the ones GDI paints: a 32-bit DIB holds blue,
// green and red in the low three bytes of each pixel.
class ImageSurface final : public Surface {
 public:
  const GdiSurface& gdi() const { return gdi_; }

  int width() const override { return gdi_.width(); }
  int height() const override { return gdi_.height(); }
  void resize(int width, int height) override {
    gdi_.resize(width, height);
    bits_ = nullptr;
    DIBSECTION section{};
    HGDIOBJ bitmap = GetCurrentObject(gdi_.dc(), OBJ_BITMAP);
    if (gdi_.width() > 0 && gdi_.height() > 0 && GetObjectW(bitmap, sizeof section, &section) == sizeof section &&
        section.dsBm.bmBitsPixel == 32 && section.dsBm.bmWidthBytes == gdi_.width() * 4)
      bits_ = static_cast<uint32_t*>(section.dsBm.bmBits);
  }

  void clear(Color color) override { fillRect({0, 0, width(), height()}, color); }
  void fillRect(const Rect& rect, Color color) override {
    if (!bits_) return gdi_.fillRect(rect, color);
    const int left = std::max(rect.left, 0), right = std::min(rect.right, width());
    const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, height());
    if (left >= right || top >= bottom) return;
    const uint32_t pixel = pixelOf(color);
    for (int y = top; y < bottom; ++y) std::fill(row(y) + left, row(y) + right, pixel);
  }
  void setPixel(int x, int y, Color color) override {
    if (!bits_) return gdi_.setPixel(x, y, color);
    if (!inside(x, y)) return;
    row(y)[x] = pixelOf(color);
  }
  int64_t getPixel(int x, int y) const override {
    if (!bits_) return gdi_.getPixel(x, y);
    if (!inside(x, y)) return -1;
    const uint32_t p = row(y)[x];
    return static_cast<int64_t>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
  }

  void frameRect(const Rect& rect, Color color) override {
    gdi_.frameRect(rect, color);
    GdiFlush();
  }
  void drawLine(int x1, int y1, int x2, int y2, Color color) override {
    gdi_.drawLine(x1, y1, x2, y2, color);
    GdiFlush();
  }
  void drawFocusRect(const Rect& rect) override {
    gdi_.drawFocusRect(rect);
    GdiFlush();
  }
  void drawText(std::string_view utf8, const Rect& rect, unsigned format, Color color) override {
    gdi_.drawText(utf8, rect, format, color);
    GdiFlush();
  }
  void setFont(const FontSpec& font) override { gdi_.setFont(font); }
  const FontSpec& font() const override { return gdi_.font(); }
  TextExtent measureText(std::string_view utf8) override { return gdi_.measureText(utf8); }

 private:
  static uint32_t pixelOf(Color c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }
  uint32_t* row(int y) const { return bits_ + static_cast<size_t>(y) * static_cast<size_t>(width()); }

  GdiSurface gdi_;
  uint32_t* bits_ = nullptr;
};

class Win32Image final : public Image {
 public:
  Surface& surface() override { return surface_; }
  const Surface& surface() const override { return surface_; }
  const GdiSurface& gdi() const { return surface_.gdi(); }

 private:
  ImageSurface surface_;
};

}  // namespace

ImagePtr createWin32Image(int width, int height) {
  auto image = std::make_shared<Win32Image>();
  image->surface().resize(width, height);
  if (image->width() != width || image->height() != height)
    throw std::runtime_error("an image of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels could not be made");
  return image;
}

void paintImage(HDC dc, const ImagePtr& image, int x, int y, const RECT& clip) {
  if (!image) return;
  int saved = SaveDC(dc);
  IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  static_cast<const Win32Image&>(*image).gdi().copyTo(dc, x, y);
  RestoreDC(dc, saved);
}

void checkWin32Image(const ImagePtr& image, const std::string& who) {
  if (image && !dynamic_cast<const Win32Image*>(image.get()))
    throw std::invalid_argument(who + " was given an image of another toolkit");
}

}  // namespace tarnwick::forms
