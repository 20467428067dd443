#pragma once
// A raster surface behind a Surface of the test's own: a test's surface derives from it,
// changes the calls it is about and reads the pixels back from `inner`.
#include "platform/memory/raster_surface.h"

namespace tarnwick::testing {

class RasterWrapper : public Surface {
 public:
  int width() const override { return inner.width(); }
  int height() const override { return inner.height(); }
  void resize(int width, int height) override { inner.resize(width, height); }
  void clear(Color color) override { inner.clear(color); }
  void fillRect(const Rect& rect, Color color) override { inner.fillRect(rect, color); }
  void frameRect(const Rect& rect, Color color) override { inner.frameRect(rect, color); }
  void drawLine(int x1, int y1, int x2, int y2, Color color) override { inner.drawLine(x1, y1, x2, y2, color); }
  void setPixel(int x, int y, Color color) override { inner.setPixel(x, y, color); }
  int64_t getPixel(int x, int y) const override { return inner.getPixel(x, y); }
  void drawFocusRect(const Rect& rect) override { inner.drawFocusRect(rect); }
  void setFont(const FontSpec& font) override { inner.setFont(font); }
  const FontSpec& font() const override { return inner.font(); }
  TextExtent measureText(std::string_view utf8) override { return inner.measureText(utf8); }
  void drawText(std::string_view utf8, const Rect& rect, unsigned format, Color color) override {
    inner.drawText(utf8, rect, format, color);
  }

  RasterSurface inner;
};

}  // namespace tarnwick::testing
