#pragma once
// The drawing port every self-painted control paints through. It offers exactly the primitives
// the button styles are built from, in pixel coordinates of the control's client area, so the
// same painting code runs on GDI and on the portable raster surface that the pixel tests read.
//
// The surface keeps no drawing state a caller must remember: every primitive takes its colour,
// and text is always drawn with a transparent background in the font last given to setFont.
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick {

// 0x00BBGGRR: red in the lowest byte, as the window definitions store colours.
using Color = uint32_t;

constexpr int colorRed(Color c) { return static_cast<int>(c & 0xFF); }
constexpr int colorGreen(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int colorBlue(Color c) { return static_cast<int>((c >> 16) & 0xFF); }

// Components outside 0..255 are clamped rather than spilling into the next byte: the gradients
// overshoot at small sizes and must still compose a valid colour.
constexpr Color rgb(int r, int g, int b) {
  auto clamp = [](int v) { return static_cast<Color>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
  return clamp(r) | (clamp(g) << 8) | (clamp(b) << 16);
}

// Right and bottom are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const Rect&) const = default;
};

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct TextExtent {
  int width = 0;
  int height = 0;
};

// A font as the window definitions describe it. Size is in points at 96 dots per inch.
struct FontSpec {
  std::string name = "Tahoma";
  double size = 8.0;
  bool bold = false;
  bool italic = false;
  bool operator==(const FontSpec&) const = default;
};

// Text layout flags; the values are those of the platform's DrawText so that a flag set can be
// handed straight through on Windows.
enum TextFormat : unsigned {
  kTextCenter = 0x01,
  kTextVCenter = 0x04,
  kTextWordBreak = 0x10,
  kTextSingleLine = 0x20,
  kTextExpandTabs = 0x40,
};
constexpr unsigned kTextSingleLineCentred = kTextCenter | kTextVCenter | kTextSingleLine | kTextExpandTabs;
constexpr unsigned kTextWrapped = kTextCenter | kTextWordBreak;

class Surface {
 public:
  virtual ~Surface() = default;

  virtual int width() const = 0;
  virtual int height() const = 0;
  // Resizing discards the image; the owner repaints after it.
  virtual void resize(int width, int height) = 0;

  virtual void clear(Color color) = 0;
  // An empty or inverted rectangle paints nothing.
  virtual void fillRect(const Rect& rect, Color color) = 0;
  // A one-pixel border just inside the rectangle.
  virtual void frameRect(const Rect& rect, Color color) = 0;
  // One-pixel line from (x1, y1) toward (x2, y2); the end point itself is not painted.
  virtual void drawLine(int x1, int y1, int x2, int y2, Color color) = 0;
  virtual void setPixel(int x, int y, Color color) = 0;
  // The colour at (x, y), or -1 for a point outside the surface.
  virtual int64_t getPixel(int x, int y) const = 0;
  // The platform's dotted focus rectangle; it inverts what lies under its dots, so drawing it
  // twice removes it.
  virtual void drawFocusRect(const Rect& rect) = 0;

  virtual void setFont(const FontSpec& font) = 0;
  virtual const FontSpec& font() const = 0;
  // Extent of the text as given, ampersands included (no prefix processing).
  virtual TextExtent measureText(std::string_view utf8) = 0;
  // Draws with prefix processing: a single "&" is hidden and underlines the character after
  // it, "&&" shows one "&". Clipped to the rectangle.
  virtual void drawText(std::string_view utf8, const Rect& rect, unsigned format, Color color) = 0;
};

}  // namespace tarnwick
