#pragma once
// The portable drawing surface: a plain array of pixels with the built-in fixed-metric font.
// Pixel tests paint on it and read it back; it can be saved as PNG to look at.
#include <string>
#include <vector>

#include "platform/surface.h"

namespace tarnwick {

class RasterSurface final : public Surface {
 public:
  RasterSurface() = default;
  RasterSurface(int width, int height) { resize(width, height); }

  int width() const override { return width_; }
  int height() const override { return height_; }
  void resize(int width, int height) override;

  void clear(Color color) override;
  void fillRect(const Rect& rect, Color color) override;
  void frameRect(const Rect& rect, Color color) override;
  void drawLine(int x1, int y1, int x2, int y2, Color color) override;
  void setPixel(int x, int y, Color color) override;
  int64_t getPixel(int x, int y) const override;
  void drawFocusRect(const Rect& rect) override;

  void setFont(const FontSpec& font) override { font_ = font; }
  const FontSpec& font() const override { return font_; }
  TextExtent measureText(std::string_view utf8) override;
  void drawText(std::string_view utf8, const Rect& rect, unsigned format, Color color) override;

  const std::vector<Color>& pixels() const { return pixels_; }
  bool savePng(const std::string& path) const;

 private:
  void plot(int x, int y, Color color, const Rect& clip);

  int width_ = 0;
  int height_ = 0;
  std::vector<Color> pixels_;
  FontSpec font_;
};

}  // namespace tarnwick
