/*
 * Maps each call in 96-DPI pixels onto the device surface, scaling coordinates with scaleToDpi.
 * Frames, lines and single pixels become scaled fills, so their edges land exactly where the
 * neighbouring fills end. The logical size and font are kept here, and the device receives their
 * scaled forms. setDpi applies both again at the new scale.
 */
#include "platform/scaled_surface.h"

#include <cstdlib>

namespace tarnwick {

void ScaledSurface::setDpi(int dpi) {
  // A DPI below kBaseDpi is raised to it; resize then sizes the device for the logical size
  // already kept.
  dpi_ = dpi < kBaseDpi ? kBaseDpi : dpi;
  device_.setFont(fontAtDpi(font_, dpi_));
  resize(width_, height_);
}

void ScaledSurface::resize(int width, int height) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  device_.resize(scaleToDpi(width_, dpi_), scaleToDpi(height_, dpi_));
}

void ScaledSurface::fillRect(const Rect& rect, Color color) { device_.fillRect(scaleToDpi(rect, dpi_), color); }

void ScaledSurface::frameRect(const Rect& r, Color color) {
  // At base DPI the device draws the frame itself. Otherwise an empty or inverted rectangle draws
  // nothing, and four single-pixel fills make the frame.
  if (dpi_ == kBaseDpi) return device_.frameRect(r, color);
  if (r.right <= r.left || r.bottom <= r.top) return;
  // The four sides as the one-pixel rows and columns they cover, each scaled at its edges.
  fillRect(Rect{r.left, r.top, r.right, r.top + 1}, color);
  fillRect(Rect{r.left, r.bottom - 1, r.right, r.bottom}, color);
  fillRect(Rect{r.left, r.top + 1, r.left + 1, r.bottom - 1}, color);
  fillRect(Rect{r.right - 1, r.top + 1, r.right, r.bottom - 1}, color);
}

void ScaledSurface::drawLine(int x1, int y1, int x2, int y2, Color color) {
  if (dpi_ == kBaseDpi) return device_.drawLine(x1, y1, x2, y2, color);
  if (y1 == y2) {
    // Painting starts at the first point and excludes the end point. From (5,2) to (1,2) this
    // fills Rect{2,2,6,3}, x 2..5.
    if (x1 != x2) fillRect(x1 < x2 ? Rect{x1, y1, x2, y1 + 1} : Rect{x2 + 1, y1, x1 + 1, y1 + 1}, color);
    return;
  }
  if (x1 == x2) {
    fillRect(y1 < y2 ? Rect{x1, y1, x1 + 1, y2} : Rect{x1, y2 + 1, x1 + 1, y1 + 1}, color);
    return;
  }
  // The pixels a one-pixel line covers at 96 DPI, end point excluded, as GDI draws it.
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  // Bresenham's error term: each step moves x, y or both, and the loop stops on reaching (x2, y2)
  // before painting it.
  int err = dx + dy;
  for (int x = x1, y = y1; x != x2 || y != y2;) {
    setPixel(x, y, color);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void ScaledSurface::setPixel(int x, int y, Color color) {
  if (dpi_ == kBaseDpi) return device_.setPixel(x, y, color);
  fillRect(Rect{x, y, x + 1, y + 1}, color);
}

int64_t ScaledSurface::getPixel(int x, int y) const {
  // A point outside the logical size answers -1 without asking the device.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  return device_.getPixel(scaleToDpi(x, dpi_), scaleToDpi(y, dpi_));
}

void ScaledSurface::setFont(const FontSpec& font) {
  font_ = font;
  device_.setFont(fontAtDpi(font, dpi_));
}

TextExtent ScaledSurface::measureText(std::string_view utf8) {
  const TextExtent e = device_.measureText(utf8);
  if (dpi_ == kBaseDpi) return e;
  return TextExtent{unscaleFromDpi(e.width, dpi_), unscaleFromDpi(e.height, dpi_)};
}

void ScaledSurface::drawText(std::string_view utf8, const Rect& rect, unsigned format, Color color) {
  device_.drawText(utf8, scaleToDpi(rect, dpi_), format, color);
}

}  // namespace tarnwick
