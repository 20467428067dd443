#pragma once
// The drawing helpers every skin picture is built from, on top of the Surface port: gradients
// filled a row at a time, anti-aliased shapes described by their signed distance, soft
// shadows, and the rounded bevelled tile of the caption buttons and header bars.
//
// Shapes are measured in pixels with pixel (x, y) covering the square from x to x + 1, so an
// edge on a whole number is a crisp one-pixel step and anything in between is blended into
// what the surface already holds (read back with getPixel). Areas of one colour go out as
// rectangle fills and only the blended edge pixels one by one, which keeps a full window
// picture to a few thousand calls on GDI.
//
// The helpers work in the surface's own pixels. The pictures are designed in pixels at 96 DPI
// and map their geometry through a Scale, so a picture at another display scale is painted
// anew at its real size, its edges anti-aliased against the device pixels.
#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/dpi.h"
#include "platform/surface.h"

namespace tarnwick::skin {

struct PointF {
  double x = 0;
  double y = 0;
};

// A display scale, turning a picture's 96-DPI design into the pixels of a surface at `dpi`.
// A position on a whole design pixel goes where the toolkit puts the same coordinate
// (scaleToDpi), so straight edges stay crisp steps and meet the controls placed on them;
// between two whole pixels it goes in proportion. Lengths (radii, stroke widths, softness)
// are multiplied by dpi / 96. A line of whole pixels stays a whole number of pixels, as thick
// on every side, and no thicker than the pixels one design pixel may round to (at 150 % one or
// two): so where two pictures overlap by a design pixel, as the stacked page selectors do,
// their borders still make one line. At 96 DPI every mapping returns its argument unchanged,
// to the last bit, so the pictures there are the ones designed.
struct Scale {
  int dpi = kBaseDpi;

  double factor() const { return static_cast<double>(dpi) / kBaseDpi; }
  int edge(int v) const { return scaleToDpi(v, dpi); }
  Rect rect(const Rect& r) const { return scaleToDpi(r, dpi); }
  double at(double v) const {
    const double whole = std::floor(v);
    const int low = static_cast<int>(whole);
    return edge(low) + (v - whole) * (edge(low + 1) - edge(low));
  }
  PointF at(double x, double y) const { return {at(x), at(y)}; }
  double len(double v) const { return v * factor(); }
  int line(int pixels) const { return std::max(1, pixels * dpi / kBaseDpi); }
  FontSpec font(const FontSpec& f) const { return fontAtDpi(f, dpi); }
};

// `from` at t = 0, `to` at t = 1; t is clamped.
Color mix(Color from, Color to, double t);

struct GradientStop {
  double at;  // 0 .. 1, rising from stop to stop
  Color color;
};
// The colour at t along the stops; before the first and after the last stop their colours.
Color gradientAt(std::span<const GradientStop> stops, double t);

// Gradients over a rectangle, one fill per row (or column). The first row is exactly `top`
// and the last exactly `bottom`.
void fillVerticalGradient(Surface& surface, const Rect& rect, Color top, Color bottom);
void fillVerticalGradient(Surface& surface, const Rect& rect, std::span<const GradientStop> stops);
void fillHorizontalGradient(Surface& surface, const Rect& rect, Color left, Color right);
void fillHorizontalGradient(Surface& surface, const Rect& rect, std::span<const GradientStop> stops);

// Lays `color` at `alpha` (0 .. 1) over what the surface holds at (x, y).
void blendPixel(Surface& surface, int x, int y, Color color, double alpha);

// A region as its signed distance: positive inside, negative outside, in pixels. `bounds`
// holds every pixel the region can touch. `unitSlope`: the distance changes by at most one per
// pixel moved, so one far from the edge vouches for its neighbours (painting relies on it to
// skip the inside and outside of large shapes); false for a distance that only approximates.
struct Shape {
  Rect bounds;
  std::function<double(double x, double y)> distance;
  bool unitSlope = true;
};

Shape circle(double cx, double cy, double radius);
Shape ellipse(double cx, double cy, double rx, double ry);
// A band `width` wide centred on the circle of `radius`.
Shape ring(double cx, double cy, double radius, double width);
// A stroke from one point to the other, `width` wide, with round ends.
Shape capsule(double x1, double y1, double x2, double y2, double width);
Shape roundedRect(double left, double top, double right, double bottom, double radius);
// A convex polygon, in either winding.
Shape polygon(std::vector<PointF> corners);
// The band just inside the outline of a rounded rectangle, `width` pixels wide.
Shape roundedOutline(double left, double top, double right, double bottom, double radius, double width);
// The shape grown outward by `by` pixels (shrunk for a negative `by`): an outline drawn under
// a shape, or an inset.
Shape grown(Shape shape, double by);
Shape intersection(Shape a, Shape b);
Shape unionOf(Shape a, Shape b);
Shape difference(Shape a, Shape b);

// How a shape is filled: one colour, or a linear gradient of colour and opacity from `start`
// to `end` (points beyond either end take that end's values).
struct Paint {
  Color from = 0;
  Color to = 0;
  double fromAlpha = 1.0;
  double toAlpha = 1.0;
  PointF start;
  PointF end;

  static Paint solid(Color color, double alpha = 1.0);
  static Paint linear(PointF start, Color from, PointF end, Color to);
  static Paint vertical(double top, Color from, double bottom, Color to);
  // One colour fading from one opacity to another along the line.
  static Paint fade(PointF start, double fromAlpha, PointF end, double toAlpha, Color color);
};

// Fills the shape, its edge anti-aliased against what lies beneath.
void fillShape(Surface& surface, const Shape& shape, const Paint& paint);
// A shadow of the shape moved by (dx, dy) whose edge fades out over `softness` pixels, at
// `alpha` where it is fully under the shape; nothing outside `within` is touched. In white it
// is a soft glow.
constexpr Rect kEverywhere{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};
void dropShadow(Surface& surface, const Shape& shape, double dx, double dy, double softness, Color color,
                double alpha, const Rect& within = kEverywhere);
// An anti-aliased line with round ends.
void strokeLine(Surface& surface, PointF from, PointF to, double width, Color color, double alpha = 1.0);

// A rounded bevelled tile on `rect` of the surface: a vertical gradient body, a soft gloss over
// its upper half, a light inner line along the top and a crisp one-pixel border (lines and
// radius at `scale`). Corners outside the radius keep what the surface held.
struct TileLook {
  Color top;
  Color bottom;
  Color border;
  Color highlight;
  double radius = 3.0;
  double gloss = 0.22;  // opacity of the white gloss over the upper half
};
void paintTile(Surface& surface, const Rect& rect, const TileLook& look, const Scale& scale = {});

// One line of text with its top-left corner at `at` of the surface, in the font given (already
// at the surface's scale), optionally over a copy of itself one pixel lower (at `scale`) in
// `shadow` for lift. Text goes through the surface, so it is the real font on GDI and the
// built-in one elsewhere.
void drawTextLine(Surface& surface, std::string_view utf8, Point at, const FontSpec& font, Color color);
void drawTextLine(Surface& surface, std::string_view utf8, Point at, const FontSpec& font, Color color,
                  Color shadow, const Scale& scale = {});

}  // namespace tarnwick::skin
