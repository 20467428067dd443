#pragma once
// The drawing surface on Windows: GDI on a memory device context over a 32-bit DIB section,
// the persistent image of a control's client area. The window copies it to the screen when it
// paints, and at once when the control asks for it.
#include <windows.h>

#include "platform/surface.h"
#include "platform/win32/gdi_handles_win.h"

namespace tarnwick {

class GdiSurface final : public Surface {
 public:
  GdiSurface();
  ~GdiSurface() override;
  GdiSurface(const GdiSurface&) = delete;
  GdiSurface& operator=(const GdiSurface&) = delete;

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

  void setFont(const FontSpec& font) override;
  const FontSpec& font() const override { return font_; }
  TextExtent measureText(std::string_view utf8) override;
  void drawText(std::string_view utf8, const Rect& rect, unsigned format, Color color) override;

  HDC dc() const { return dc_.get(); }
  // Copies the image to (x, y) of the target.
  void copyTo(HDC target, int x, int y) const;

 private:
  UniqueMemoryDc dc_;
  UniqueHbitmap bitmap_;
  HGDIOBJ originalBitmap_ = nullptr;
  UniqueHfont hfont_;
  HGDIOBJ originalFont_ = nullptr;
  FontSpec font_;
  int width_ = 0;
  int height_ = 0;
};

// A GDI font for a font description at 96 dots per inch; empty if the system refuses it.
UniqueHfont createFont(const FontSpec& font, bool underline = false);

}  // namespace tarnwick
