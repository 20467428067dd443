/*
 * Implements GdiSurface by drawing through GDI into a 32-bit DIB section that is selected into a
 * memory DC made at construction. resize replaces that bitmap, and every drawing call does nothing
 * while no bitmap exists. The DC's original bitmap and font are recorded when ours are first
 * selected, so that they can be put back before our handles are deleted. copyTo then blits the
 * finished image onto another DC.
 */
#include "platform/win32/gdi_surface_win.h"

#include <cmath>

#include "platform/win32/colorref_win.h"
#include "platform/win32/wide_win.h"

namespace tarnwick {
namespace {

RECT toRect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

UniqueHfont createFont(const FontSpec& font, bool underline) {
  LOGFONTW lf{};
  // Points become pixels at 96 per inch: 9 points gives lround(12) = 12, stored as -12. The
  // negative sign makes GDI match the character height, not the cell height.
  lf.lfHeight = -static_cast<LONG>(std::lround(font.size * 96.0 / 72.0));
  lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = font.italic ? TRUE : FALSE;
  lf.lfUnderline = underline ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  std::wstring name = toWide(font.name);
  // lstrcpynW cuts a face name that is longer than the buffer and always ends it with a
  // terminator.
  lstrcpynW(lf.lfFaceName, name.c_str(), LF_FACESIZE);
  return UniqueHfont(CreateFontIndirectW(&lf));
}

GdiSurface::GdiSurface() : dc_(CreateCompatibleDC(nullptr)) {
  // Selects the default-constructed font_ so that text calls have a font before any setFont; if
  // creation fails, the DC keeps the font it started with.
  setFont(font_);
}

GdiSurface::~GdiSurface() {
  // Put back the objects the DC was created with before ours are deleted.
  if (originalBitmap_) SelectObject(dc_.get(), originalBitmap_);
  if (originalFont_) SelectObject(dc_.get(), originalFont_);
}

void GdiSurface::resize(int width, int height) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  // The old bitmap goes back into the DC first, so that the reset below deletes a bitmap that is
  // no longer selected.
  if (originalBitmap_) {
    SelectObject(dc_.get(), originalBitmap_);
    originalBitmap_ = nullptr;
  }
  bitmap_.reset();
  // A zero or negative size leaves no bitmap, and every drawing call below then returns at once.
  if (width_ == 0 || height_ == 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width_;
  info.bmiHeader.biHeight = -height_;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  // A failed allocation makes the surface report 0 x 0, which is how a caller can tell that the
  // size was not granted.
  if (!bitmap_) {
    width_ = height_ = 0;
    return;
  }
  originalBitmap_ = SelectObject(dc_.get(), bitmap_.get());
}

void GdiSurface::clear(Color color) { fillRect({0, 0, width_, height_}, color); }

void GdiSurface::fillRect(const Rect& rect, Color color) {
  if (!bitmap_) return;
  // Each call makes its own brush, which is deleted when the wrapper leaves scope; FillRect takes
  // it without selecting it.
  UniqueHbrush brush(CreateSolidBrush(colorref(color)));
  RECT r = toRect(rect);
  FillRect(dc_.get(), &r, brush.get());
}

void GdiSurface::frameRect(const Rect& rect, Color color) {
  if (!bitmap_) return;
  UniqueHbrush brush(CreateSolidBrush(colorref(color)));
  RECT r = toRect(rect);
  FrameRect(dc_.get(), &r, brush.get());
}

void GdiSurface::drawLine(int x1, int y1, int x2, int y2, Color color) {
  if (!bitmap_) return;
  UniqueHpen pen(CreatePen(PS_SOLID, 1, colorref(color)));
  // The guard is destroyed before the pen declared above it, so the old pen is back in the DC
  // before this one is deleted.
  SelectGuard select(dc_.get(), pen.get());
  MoveToEx(dc_.get(), x1, y1, nullptr);
  LineTo(dc_.get(), x2, y2);
}

void GdiSurface::setPixel(int x, int y, Color color) {
  if (bitmap_) SetPixelV(dc_.get(), x, y, colorref(color));
}

int64_t GdiSurface::getPixel(int x, int y) const {
  // Returns -1 when there is no bitmap, when the point is out of range or when GDI fails; a real
  // COLORREF widened to 64 bits is never negative.
  if (!bitmap_ || x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  COLORREF c = GetPixel(dc_.get(), x, y);
  return c == CLR_INVALID ? -1 : static_cast<int64_t>(c);
}

void GdiSurface::drawFocusRect(const Rect& rect) {
  if (!bitmap_) return;
  RECT r = toRect(rect);
  DrawFocusRect(dc_.get(), &r);
}

void GdiSurface::setFont(const FontSpec& font) {
  UniqueHfont created = createFont(font);
  if (!created) return;  // keep drawing in the font held so far
  font_ = font;
  HGDIOBJ previous = SelectObject(dc_.get(), created.get());
  // Only the first selection that succeeds records the DC's own font, so the destructor restores
  // that font and never one of ours.
  if (!originalFont_) originalFont_ = previous;
  // The move deletes the previous font only after the new one has replaced it in the DC.
  hfont_ = std::move(created);
}

TextExtent GdiSurface::measureText(std::string_view utf8) {
  std::wstring text = toWide(utf8);
  SIZE size{};
  if (!GetTextExtentPoint32W(dc_.get(), text.c_str(), static_cast<int>(text.size()), &size)) return {};
  // Empty text measures with no height, so the line height is taken from the font's metrics
  // instead.
  if (text.empty()) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_.get(), &tm);
    size.cy = tm.tmHeight;
  }
  return {size.cx, size.cy};
}

void GdiSurface::drawText(std::string_view utf8, const Rect& rect, unsigned format, Color color) {
  if (!bitmap_) return;
  std::wstring text = toWide(utf8);
  RECT r = toRect(rect);
  SetTextColor(dc_.get(), colorref(color));
  // The background behind the glyphs keeps what is already painted there.
  SetBkMode(dc_.get(), TRANSPARENT);
  // A count of -1 makes DrawTextW find the length at the string's terminator.
  DrawTextW(dc_.get(), text.c_str(), -1, &r, format);
}

void GdiSurface::copyTo(HDC target, int x, int y) const {
  if (bitmap_) BitBlt(target, x, y, width_, height_, dc_.get(), 0, 0, SRCCOPY);
}

}  // namespace tarnwick
