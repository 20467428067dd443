/*
 * Rasterises gradients, signed-distance shapes, soft shadows, bevelled tiles and text onto a
 * Surface. Each shape factory returns a pixel bound plus a distance closure, and the combinators
 * wrap those closures with min, max or negation. fillShape walks each row of a shape's bound
 * clipped to the surface and reads distances through BandedRow, which skips evaluations well
 * inside or outside when the slope is unit. It turns each distance into coverage, sends runs of
 * opaque pixels through RowWriter as fills and blends partial pixels one by one against the
 * surface's read-back. dropShadow reuses the same banded reading on a shifted shape, and paintTile
 * layers four fills in a fixed order.
 */
#include "app/skin/skin_draw.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnwick::skin {
namespace {

// Rounds to the nearest integer, halves away from zero: from 0 to 255 at t = 0.5 gives 127.5,
// which becomes 128.
int mixComponent(int from, int to, double t) { return static_cast<int>(std::lround(from + (to - from) * t)); }

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// std::hypot guards against overflow that pixel coordinates never reach, at several times the
// cost; the distances of large shapes evaluate it hundreds of thousands of times.
double lengthOf(double x, double y) { return std::sqrt(x * x + y * y); }

// The pixels a shape reaching from (left, top) to (right, bottom) can touch, with one pixel to
// spare for the blended edge.
Rect boundsOf(double left, double top, double right, double bottom) {
  // Right and bottom are exclusive, as the row loops use them. For example, left 2.3 and right 7.0
  // give floor 2 minus 1 = 1 and ceil 7 plus 1 = 8.
  return {static_cast<int>(std::floor(left)) - 1, static_cast<int>(std::floor(top)) - 1,
          static_cast<int>(std::ceil(right)) + 1, static_cast<int>(std::ceil(bottom)) + 1};
}

// Disjoint rectangles yield left > right or top > bottom, which every loop here treats as no
// pixels.
Rect intersectRects(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// The result spans both inputs, including any gap between them.
Rect unionRects(const Rect& a, const Rect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Projects the point onto the segment with t clamped to 0..1, so beyond an end the distance is to
// that endpoint. A zero-length segment becomes a point. For segment (0,0)-(10,0) and point (13,4),
// t = 1.3 clamps to 1, giving distance 5 to (10,0).
double segmentDistance(double x, double y, double x1, double y1, double x2, double y2) {
  double vx = x2 - x1, vy = y2 - y1;
  double lengthSquared = vx * vx + vy * vy;
  double t = lengthSquared == 0 ? 0 : clamp01(((x - x1) * vx + (y - y1) * vy) / lengthSquared);
  return lengthOf(x - (x1 + t * vx), y - (y1 + t * vy));
}

// Where along the paint's line a point lies, 0 at its start and 1 at its end.
double along(const Paint& paint, double x, double y) {
  // The same projection as segmentDistance. With start (0,10), end (0,30) and a point at y = 15,
  // the result is 5 * 20 / 400 = 0.25.
  double vx = paint.end.x - paint.start.x, vy = paint.end.y - paint.start.y;
  double lengthSquared = vx * vx + vy * vy;
  // Solid paints leave start and end both at the origin, so they land here and take the from
  // values.
  if (lengthSquared == 0) return 0;
  return clamp01(((x - paint.start.x) * vx + (y - paint.start.y) * vy) / lengthSquared);
}

// Consecutive opaque pixels of one colour in a row, sent as one fill.
class RowWriter {
 public:
  RowWriter(Surface& surface, int y) : surface_(surface), y_(y) {}
  // fillShape creates one writer per row, so leaving each row's scope writes out the run still
  // pending.
  ~RowWriter() { flush(); }

  // A pixel extends the pending run only if it has the same colour and directly follows it.
  // Otherwise the old run goes out and this pixel starts a new one.
  void opaque(int x, Color color) {
    if (length_ > 0 && color == color_ && x == start_ + length_) {
      ++length_;
      return;
    }
    flush();
    start_ = x;
    color_ = color;
    length_ = 1;
  }
  // Flushing first writes every pending opaque pixel before this one, so writes stay left to right
  // and no run spans a blended pixel.
  void blended(int x, Color color, double alpha) {
    flush();
    blendPixel(surface_, x, y_, color, alpha);
  }
  // One pixel goes out as setPixel and longer runs as a one-row fillRect. Resetting the length
  // makes a repeated flush do nothing.
  void flush() {
    if (length_ == 1)
      surface_.setPixel(start_, y_, color_);
    else if (length_ > 1)
      surface_.fillRect({start_, y_, start_ + length_, y_ + 1}, color_);
    length_ = 0;
  }

 private:
  Surface& surface_;
  int y_;
  int start_ = 0;
  // Zero means no run is pending.
  int length_ = 0;
  Color color_ = 0;
};

// A shape's distances along one row of pixel centres, for a painting that only tells distances
// of at least `high` from each other, and those of at most `low`. With a unit slope, a distance
// d >= high + 1 holds every pixel up to d - high further on at `high` or more, and likewise
// below `low`: those pixels get the band's end without an evaluation, which leaves only the
// edges of a large shape to compute.
class BandedRow {
 public:
  BandedRow(const Shape& shape, double y, double low, double high) : shape_(shape), y_(y), low_(low), high_(high) {}

  // Pixels are asked in order, left to right, one after the other.
  double at(int x) {
    // Vouched pixels return the band's end, not their true distance. That is exact for callers
    // that clamp to the band, but not for one reading the raw value.
    if (x < vouchedUntil_) return vouched_;
    const double d = shape_.distance(x + 0.5, y_);
    if (shape_.unitSlope) {
      // For example, with high 0.5 and d = 10.2 at x = 20, the margin is 9.7 and vouchedUntil is
      // 21 + 9 = 30. Pixels 21..29 then return 0.5 unevaluated, and pixel 29 is still at least
      // 10.2 - 9 = 1.2 deep.
      if (d >= high_ + 1) vouch(x, d - high_, high_);
      else if (d <= low_ - 1) vouch(x, low_ - d, low_);
    }
    return d;
  }

 private:
  // The 1e6 cap keeps the int conversion in range for huge distances.
  void vouch(int x, double margin, double value) {
    // A hair less than the margin, so that rounding in the distance never vouches one too many.
    vouchedUntil_ = x + 1 + static_cast<int>(std::min(margin * (1 - 1e-9), 1e6));
    vouched_ = value;
  }

  const Shape& shape_;
  double y_, low_, high_;
  // Starting at the smallest int means the first pixel asked is always evaluated.
  int vouchedUntil_ = std::numeric_limits<int>::min();
  double vouched_ = 0;
};

}  // namespace

Color mix(Color from, Color to, double t) {
  // Clamping means a t outside 0..1 returns an end colour instead of extrapolating.
  t = clamp01(t);
  return rgb(mixComponent(colorRed(from), colorRed(to), t), mixComponent(colorGreen(from), colorGreen(to), t),
             mixComponent(colorBlue(from), colorBlue(to), t));
}

// An empty stop list gives colour 0. With stops at 0, 0.5 and 1 and t = 0.75, the loop stops at i
// = 2 and mixes the last two colours half and half.
Color gradientAt(std::span<const GradientStop> stops, double t) {
  if (stops.empty()) return 0;
  if (t <= stops.front().at) return stops.front().color;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].at) {
      double span = stops[i].at - stops[i - 1].at;
      // Two stops at the same position have a span of zero and take the later colour, a hard step.
      return mix(stops[i - 1].color, stops[i].color, span <= 0 ? 1.0 : (t - stops[i - 1].at) / span);
    }
  }
  return stops.back().color;
}

void fillVerticalGradient(Surface& surface, const Rect& rect, Color top, Color bottom) {
  const GradientStop stops[] = {{0.0, top}, {1.0, bottom}};
  fillVerticalGradient(surface, rect, stops);
}

void fillVerticalGradient(Surface& surface, const Rect& rect, std::span<const GradientStop> stops) {
  const int rows = rect.bottom - rect.top;
  if (rows <= 0 || rect.right <= rect.left) return;
  auto rowColor = [&](int y) {
    // The first row maps to 0 and the last to 1, so the ends are exact. Five rows give 0, 0.25,
    // 0.5, 0.75, 1, and a single row uses the first stop.
    return gradientAt(stops, rows == 1 ? 0.0 : static_cast<double>(y - rect.top) / (rows - 1));
  };
  // Rows of equal colour go out together: long gentle gradients repeat colours.
  for (int y = rect.top; y < rect.bottom;) {
    const Color c = rowColor(y);
    int end = y + 1;
    while (end < rect.bottom && rowColor(end) == c) ++end;
    surface.fillRect({rect.left, y, rect.right, end}, c);
    y = end;
  }
}

void fillHorizontalGradient(Surface& surface, const Rect& rect, Color left, Color right) {
  const GradientStop stops[] = {{0.0, left}, {1.0, right}};
  fillHorizontalGradient(surface, rect, stops);
}

void fillHorizontalGradient(Surface& surface, const Rect& rect, std::span<const GradientStop> stops) {
  const int columns = rect.right - rect.left;
  if (columns <= 0 || rect.bottom <= rect.top) return;
  auto columnColor = [&](int x) {
    // Maps columns the same way rows are mapped in the vertical fill.
    return gradientAt(stops, columns == 1 ? 0.0 : static_cast<double>(x - rect.left) / (columns - 1));
  };
  for (int x = rect.left; x < rect.right;) {
    const Color c = columnColor(x);
    int end = x + 1;
    while (end < rect.right && columnColor(end) == c) ++end;
    surface.fillRect({x, rect.top, end, rect.bottom}, c);
    x = end;
  }
}

void blendPixel(Surface& surface, int x, int y, Color color, double alpha) {
  // Zero or negative alpha changes nothing. At alpha 1 or above the colour is written without
  // mixing.
  if (alpha <= 0) return;
  int64_t under = surface.getPixel(x, y);
  // A negative read-back leaves the pixel untouched.
  if (under < 0) return;
  surface.setPixel(x, y, alpha >= 1 ? color : mix(static_cast<Color>(under), color, alpha));
}

Shape circle(double cx, double cy, double radius) {
  return {boundsOf(cx - radius, cy - radius, cx + radius, cy + radius),
          [=](double x, double y) { return radius - lengthOf(x - cx, y - cy); }};
}

Shape ellipse(double cx, double cy, double rx, double ry) {
  return {boundsOf(cx - rx, cy - ry, cx + rx, cy + ry), [=](double x, double y) {
            double ux = (x - cx) / rx, uy = (y - cy) / ry;
            double k = lengthOf(ux, uy);
            // At the centre k is zero and the slope would divide by it, so the smaller semi-axis
            // stands in.
            if (k == 0) return std::min(rx, ry);
            // The level value divided by its slope: near the edge this is the distance in pixels.
            double slope = lengthOf(ux / rx, uy / ry) / k;
            // On an axis this is exact. For rx 10, ry 5 and a point 5 right of the centre, k = 0.5
            // and slope = 0.1, giving 5. Elsewhere it only approximates, hence unitSlope false.
            return (1 - k) / slope;
          },
          false};
}

Shape ring(double cx, double cy, double radius, double width) {
  double outer = radius + width / 2;
  return {boundsOf(cx - outer, cy - outer, cx + outer, cy + outer),
          [=](double x, double y) { return width / 2 - std::abs(lengthOf(x - cx, y - cy) - radius); }};
}

Shape capsule(double x1, double y1, double x2, double y2, double width) {
  double h = width / 2;
  return {boundsOf(std::min(x1, x2) - h, std::min(y1, y2) - h, std::max(x1, x2) + h, std::max(y1, y2) + h),
          [=](double x, double y) { return h - segmentDistance(x, y, x1, y1, x2, y2); }};
}

Shape roundedRect(double left, double top, double right, double bottom, double radius) {
  double cx = (left + right) / 2, cy = (top + bottom) / 2;
  double hx = (right - left) / 2, hy = (bottom - top) / 2;
  // The radius is capped at half the shorter side, so opposite corners never overlap.
  radius = std::clamp(radius, 0.0, std::min(hx, hy));
  return {boundsOf(left, top, right, bottom), [=](double x, double y) {
            double qx = std::abs(x - cx) - (hx - radius), qy = std::abs(y - cy) - (hy - radius);
            // For 0..20 by 0..10 with radius 3 at the centre, qx = -7 and qy = -2, so outside = -2
            // and the distance is 5, the gap to the top edge.
            double outside = lengthOf(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0);
            return radius - outside;
          }};
}

Shape polygon(std::vector<PointF> corners) {
  double left = std::numeric_limits<double>::max(), top = left, right = -left, bottom = -left;
  double area = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    const PointF& a = corners[i];
    const PointF& b = corners[(i + 1) % corners.size()];
    // Accumulates twice the signed area; only its sign is used, to learn the winding.
    area += a.x * b.y - b.x * a.y;
    left = std::min(left, a.x);
    right = std::max(right, a.x);
    top = std::min(top, a.y);
    bottom = std::max(bottom, a.y);
  }
  // With fewer than three corners the shape is empty: no bounds and always outside.
  if (corners.size() < 3) return {{0, 0, 0, 0}, [](double, double) { return -1.0; }};
  // The sign makes the inside positive whatever the winding.
  double sign = area >= 0 ? 1.0 : -1.0;
  struct Edge {
    PointF from;
    double ex, ey, length;
  };
  std::vector<Edge> edges;
  for (size_t i = 0; i < corners.size(); ++i) {
    const PointF& a = corners[i];
    const PointF& b = corners[(i + 1) % corners.size()];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double length = lengthOf(ex, ey);
    // Repeated corners make zero-length edges, which are dropped so the distance never divides by
    // zero.
    if (length != 0) edges.push_back({a, ex, ey, length});
  }
  return {boundsOf(left, top, right, bottom), [edges = std::move(edges), sign](double x, double y) {
            // Inside a convex polygon the nearest edge line gives the distance; just outside,
            // near a corner, this is a little short, which only softens the corner's tip.
            double d = std::numeric_limits<double>::max();
            for (const Edge& e : edges)
              d = std::min(d, sign * (e.ex * (y - e.from.y) - e.ey * (x - e.from.x)) / e.length);
            return d;
          }};
}

Shape roundedOutline(double left, double top, double right, double bottom, double radius, double width) {
  // The inner rectangle is inset by width with its radius shrunk by width, so the band stays even
  // around the corners.
  return difference(roundedRect(left, top, right, bottom, radius),
                    roundedRect(left + width, top + width, right - width, bottom - width, std::max(radius - width, 0.0)));
}

Shape grown(Shape shape, double by) {
  // Only growth widens the bounds; a shrunk shape keeps its old ones. Adding a constant keeps the
  // slope, so unitSlope carries over.
  const int reach = static_cast<int>(std::ceil(std::max(by, 0.0)));
  Rect bounds{shape.bounds.left - reach, shape.bounds.top - reach, shape.bounds.right + reach,
              shape.bounds.bottom + reach};
  return {bounds, [d = std::move(shape.distance), by](double x, double y) { return d(x, y) + by; }, shape.unitSlope};
}

Shape intersection(Shape a, Shape b) {
  Rect bounds = intersectRects(a.bounds, b.bounds);
  // A min of two unit-slope distances stays unit-slope, and so does a max.
  const bool unitSlope = a.unitSlope && b.unitSlope;
  return {bounds,
          [a = std::move(a.distance), b = std::move(b.distance)](double x, double y) { return std::min(a(x, y), b(x, y)); },
          unitSlope};
}

Shape unionOf(Shape a, Shape b) {
  Rect bounds = unionRects(a.bounds, b.bounds);
  const bool unitSlope = a.unitSlope && b.unitSlope;
  return {bounds,
          [a = std::move(a.distance), b = std::move(b.distance)](double x, double y) { return std::max(a(x, y), b(x, y)); },
          unitSlope};
}

Shape difference(Shape a, Shape b) {
  // The result lies within a, so a's bounds suffice.
  Rect bounds = a.bounds;
  const bool unitSlope = a.unitSlope && b.unitSlope;
  return {bounds,
          [a = std::move(a.distance), b = std::move(b.distance)](double x, double y) { return std::min(a(x, y), -b(x, y)); },
          unitSlope};
}

Paint Paint::solid(Color color, double alpha) { return {color, color, alpha, alpha, {}, {}}; }

Paint Paint::linear(PointF start, Color from, PointF end, Color to) { return {from, to, 1.0, 1.0, start, end}; }

Paint Paint::vertical(double top, Color from, double bottom, Color to) {
  // Both points have x = 0, so only the y of a pixel matters.
  return {from, to, 1.0, 1.0, {0, top}, {0, bottom}};
}

Paint Paint::fade(PointF start, double fromAlpha, PointF end, double toAlpha, Color color) {
  return {color, color, fromAlpha, toAlpha, start, end};
}

void fillShape(Surface& surface, const Shape& shape, const Paint& paint) {
  // Clips to the surface, so no pixel outside it is asked for.
  Rect area = intersectRects(shape.bounds, {0, 0, surface.width(), surface.height()});
  // A uniform paint skips the projection for every pixel.
  const bool uniform = paint.from == paint.to && paint.fromAlpha == paint.toAlpha;
  for (int y = area.top; y < area.bottom; ++y) {
    RowWriter row(surface, y);
    // Coverage saturates at distance 0.5 and reaches zero at -0.5, which is exactly the band
    // handed to BandedRow.
    BandedRow distances(shape, y + 0.5, -0.5, 0.5);
    for (int x = area.left; x < area.right; ++x) {
      double px = x + 0.5, py = y + 0.5;
      // A pixel centre on the edge gets coverage 0.5, and a distance of 0.5 or more covers it
      // fully.
      double coverage = clamp01(distances.at(x) + 0.5);
      if (coverage <= 0) {
        row.flush();
        continue;
      }
      double t = uniform ? 0.0 : along(paint, px, py);
      Color color = uniform ? paint.from : mix(paint.from, paint.to, t);
      // Opacity follows the same t as colour. Any paint alpha below 1 sends every pixel down the
      // blended path, never into runs.
      double alpha = coverage * (paint.fromAlpha + (paint.toAlpha - paint.fromAlpha) * t);
      if (alpha >= 1.0)
        row.opaque(x, color);
      else
        row.blended(x, color, alpha);
    }
  }
}

void dropShadow(Surface& surface, const Shape& shape, double dx, double dy, double softness, Color color,
                double alpha, const Rect& within) {
  // The margin adds one pixel beyond the fade, matching boundsOf's spare pixel.
  int reach = static_cast<int>(std::ceil(softness)) + 1;
  Rect moved{shape.bounds.left + static_cast<int>(std::floor(dx)) - reach,
             shape.bounds.top + static_cast<int>(std::floor(dy)) - reach,
             shape.bounds.right + static_cast<int>(std::ceil(dx)) + reach,
             shape.bounds.bottom + static_cast<int>(std::ceil(dy)) + reach};
  Rect area = intersectRects(intersectRects(moved, within), {0, 0, surface.width(), surface.height()});
  // The shadow is the shape moved by (dx, dy): a row of it is a row of the shape moved by dx.
  const int shift = static_cast<int>(std::floor(dx));
  const double rest = dx - shift;
  // This wrapper holds the caller's shape by reference, so it must not outlive the call.
  const Shape offset{shape.bounds, [&](double x, double y) { return shape.distance(x - rest, y); }, shape.unitSlope};
  for (int y = area.top; y < area.bottom; ++y) {
    // With softness, t reaches 1 at d >= 0 and 0 at d <= -softness, which are the band's ends.
    // Without softness the band matches fillShape's.
    BandedRow distances(offset, y + 0.5 - dy, softness <= 0 ? -0.5 : -softness, softness <= 0 ? 0.5 : 0.0);
    for (int x = area.left; x < area.right; ++x) {
      double d = distances.at(x - shift);
      // For softness 3 and d = -1.5, t = 0.5, and the smoothstep also gives 0.5, so half of alpha.
      double t = softness <= 0 ? clamp01(d + 0.5) : clamp01((d + softness) / softness);
      // Smooth at both ends, so the shadow has no visible rim.
      blendPixel(surface, x, y, color, alpha * t * t * (3 - 2 * t));
    }
  }
}

void strokeLine(Surface& surface, PointF from, PointF to, double width, Color color, double alpha) {
  fillShape(surface, capsule(from.x, from.y, to.x, to.y, width), Paint::solid(color, alpha));
}

void paintTile(Surface& surface, const Rect& rect, const TileLook& look, const Scale& scale) {
  // Layers blend over earlier ones, so the order is body, gloss, inner highlight, then border.
  double l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  double middle = t + (b - t) / 2;
  // The inner radius follows the border inward, keeping the curves concentric.
  const double line = scale.line(1), radius = scale.len(look.radius), innerRadius = std::max(radius - line, 0.0);
  fillShape(surface, roundedRect(l, t, r, b, radius), Paint::vertical(t + line, look.top, b - line, look.bottom));
  if (look.gloss > 0) {
    Shape upper = intersection(roundedRect(l + line, t + line, r - line, b - line, innerRadius),
                               roundedRect(l, t, r, std::floor(middle), 0));
    fillShape(surface, upper,
              Paint::fade({0, t + line}, look.gloss, {0, middle}, look.gloss * 0.35, rgb(255, 255, 255)));
  }
  // The light line inside the top edge, fading down the sides.
  Shape inner = intersection(roundedOutline(l + line, t + line, r - line, b - line, innerRadius, line),
                             roundedRect(l, t, r, std::floor(middle), 0));
  // Fades from 0.85 at the top to nothing by the middle, so the line dies away down the sides.
  fillShape(surface, inner, Paint::fade({0, t + line}, 0.85, {0, middle}, 0.0, look.highlight));
  // The border comes last, so it sits crisp over the blended edges beneath it.
  fillShape(surface, roundedOutline(l, t, r, b, radius, line), Paint::solid(look.border));
}

void drawTextLine(Surface& surface, std::string_view utf8, Point at, const FontSpec& font, Color color) {
  // The font is set before measuring so the extent matches the text drawn.
  surface.setFont(font);
  TextExtent extent = surface.measureText(utf8);
  surface.drawText(utf8, {at.x, at.y, at.x + extent.width + 2, at.y + extent.height + 2}, kTextSingleLine, color);
}

void drawTextLine(Surface& surface, std::string_view utf8, Point at, const FontSpec& font, Color color,
                  Color shadow, const Scale& scale) {
  // The shadow copy goes first, one scaled line lower, so the text lands over it.
  drawTextLine(surface, utf8, {at.x, at.y + scale.line(1)}, font, shadow);
  drawTextLine(surface, utf8, at, font, color);
}

}  // namespace tarnwick::skin
