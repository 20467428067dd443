#pragma once
// A surface in 96-DPI pixels over a surface in device pixels at a display scale: a control that
// paints in the pixels of its saved settings (the command button) is drawn sharp at any scale.
// Rectangles, lines and single pixels become fills of their scaled edges, so a one-pixel border
// is as many device pixels wide as one pixel is at that scale and neighbouring fills neither
// overlap nor leave gaps; text is real text in the font at the scale. At 96 DPI every call goes
// through unchanged.
#include "platform/dpi.h"
#include "platform/surface.h"

namespace tarnwick {

class ScaledSurface final : public Surface {
 public:
  explicit ScaledSurface(Surface& device) : device_(device) {}

  int dpi() const { return dpi_; }
  // Sizes the device surface for the new scale (discarding its image); the owner repaints.
  void setDpi(int dpi);
  Surface& device() { return device_; }

  int width() const override { return width_; }
  int height() const override { return height_; }
  void resize(int width, int height) override;

  void clear(Color color) override { device_.clear(color); }
  void fillRect(const Rect& rect, Color color) override;
  void frameRect(const Rect& rect, Color color) override;
  void drawLine(int x1, int y1, int x2, int y2, Color color) override;
  void setPixel(int x, int y, Color color) override;
  // The colour of the device pixel at the scaled corner of the pixel.
  int64_t getPixel(int x, int y) const override;
  void drawFocusRect(const Rect& rect) override { device_.drawFocusRect(scaleToDpi(rect, dpi_)); }

  void setFont(const FontSpec& font) override;
  const FontSpec& font() const override { return font_; }
  TextExtent measureText(std::string_view utf8) override;
  void drawText(std::string_view utf8, const Rect& rect, unsigned format, Color color) override;

 private:
  Surface& device_;
  int dpi_ = kBaseDpi;
  int width_ = 0;
  int height_ = 0;
  FontSpec font_;
};

}  // namespace tarnwick
