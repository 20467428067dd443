#include "app/skin/skin_icons.h"

#include <algorithm>
#include <cmath>

#include "app/skin/palette.h"
#include "app/skin/skin_draw.h"

namespace tarnwick::skin {
namespace {

// The icon is designed on a 64-unit square; Frame turns design units into the surface's
// pixels.
struct Frame {
  double left;
  double top;
  double scale;
  double pixel;  // a 96-DPI pixel in the surface's pixels
  double x(double u) const { return left + u * scale; }
  double y(double v) const { return top + v * scale; }
  double len(double d) const { return d * scale; }
  PointF at(double u, double v) const { return {x(u), y(v)}; }
  // A rim of `d` design units, but at least `floor` 96-DPI pixels wide.
  double rim(double d, double floor) const { return std::max(len(d), floor * pixel); }
};

Frame frameOf(double left, double top, double size, int dpi) {
  const Scale scale{dpi};
  return {scale.at(left), scale.at(top), scale.len(size) / 64.0, scale.factor()};
}

// One registry block: an upright cube seen from above, `(u, v)` the centre of its top face and
// `a` its edge. The whole outline goes down first in the edge colour, so the seams between the
// faces read as fine edges instead of letting the backdrop show through.
void block(Surface& s, const Frame& f, double u, double v, double a) {
  const double c = a * 0.866;
  PointF top = f.at(u, v - a / 2), right = f.at(u + c, v), front = f.at(u, v + a / 2), left = f.at(u - c, v);
  PointF rightLow = f.at(u + c, v + a), frontLow = f.at(u, v + a / 2 + a), leftLow = f.at(u - c, v + a);

  fillShape(s, polygon({top, right, rightLow, frontLow, leftLow, left}), Paint::solid(palette::kBlockEdge));
  const double inset = f.len(0.55);
  auto shrink = [&](PointF p, PointF toward) {
    double dx = toward.x - p.x, dy = toward.y - p.y, d = std::hypot(dx, dy);
    return d == 0 ? p : PointF{p.x + dx / d * inset, p.y + dy / d * inset};
  };
  PointF centreTop = f.at(u, v), centreLeft = f.at(u - c / 2, v + a * 0.75), centreRight = f.at(u + c / 2, v + a * 0.75);
  fillShape(s,
            polygon({shrink(top, centreTop), shrink(right, centreTop), shrink(front, centreTop),
                     shrink(left, centreTop)}),
            Paint::linear(top, palette::kBlockTop, front, mix(palette::kBlockTop, palette::kBlockLeft, 0.35)));
  fillShape(s,
            polygon({shrink(left, centreLeft), shrink(front, centreLeft), shrink(frontLow, centreLeft),
                     shrink(leftLow, centreLeft)}),
            Paint::linear(left, mix(palette::kBlockLeft, palette::kBlockTop, 0.25), frontLow, palette::kBlockLeft));
  fillShape(s,
            polygon({shrink(front, centreRight), shrink(right, centreRight), shrink(rightLow, centreRight),
                     shrink(frontLow, centreRight)}),
            Paint::linear(front, palette::kBlockRight, rightLow, mix(palette::kBlockRight, palette::kBlockEdge, 0.4)));
  // Light catches the two upper front edges.
  strokeLine(s, shrink(left, front), shrink(front, left), f.len(0.9), rgb(255, 255, 255), 0.55);
  strokeLine(s, shrink(front, right), shrink(right, front), f.len(0.9), rgb(255, 255, 255), 0.35);
}

// The magnifier: pale glass in a steel rim, a grip running down to the right. Designed around
// a lens of radius 13 centred at (cx, cy); `r` scales all of it. The glass is `clearGlass`
// (opacity 0.85 at its upper left fading to 0.55, so what lies behind shows through), or a
// solid pale blue for an icon that has no ground of its own. The tool icon shows a green tick
// in the glass: what the tool leaves behind.
void magnifier(Surface& s, const Frame& f, double cx, double cy, double r, bool clearGlass, bool tick) {
  const double k = r / 13;
  dropShadow(s, circle(f.x(cx), f.y(cy), f.len(r + 2.5 * k)), f.len(1 * k), f.len(1.5 * k), f.len(2.5 * k),
             palette::kIconShadow, 0.25);
  fillShape(s, circle(f.x(cx), f.y(cy), f.len(r)),
            clearGlass
                ? Paint::fade(f.at(cx - r, cy - r), 0.85, f.at(cx + r, cy + r), 0.55, palette::kLensGlass)
                : Paint::linear(f.at(cx - r, cy - r), palette::kLensGlass, f.at(cx + r, cy + r), palette::kLensGlassDeep));
  if (tick) {
    strokeLine(s, f.at(cx - 6.5 * k, cy + 0.5 * k), f.at(cx - 2 * k, cy + 5 * k), f.len(3.6 * k), palette::kCheck);
    strokeLine(s, f.at(cx - 2 * k, cy + 5 * k), f.at(cx + 6.5 * k, cy - 5 * k), f.len(3.6 * k), palette::kCheck);
  }
  // Glare across the upper left of the glass.
  fillShape(s,
            intersection(ring(f.x(cx), f.y(cy), f.len(r - 3.6 * k), f.len(2.2 * k)),
                         polygon({f.at(cx - r, cy - r), f.at(cx + 2 * k, cy - r), f.at(cx - r, cy + 2 * k)})),
            Paint::solid(rgb(255, 255, 255), 0.85));

  // The grip first, so the rim's collar covers its end.
  const PointF gripStart = f.at(cx + 10.5 * k, cy + 10.5 * k), gripEnd = f.at(cx + 20 * k, cy + 20 * k);
  const double gripWidth = f.len(7.5 * k);
  fillShape(s, capsule(gripStart.x, gripStart.y, gripEnd.x, gripEnd.y, gripWidth + f.len(1.4 * k)),
            Paint::solid(palette::kGripDark));
  fillShape(s, capsule(gripStart.x, gripStart.y, gripEnd.x, gripEnd.y, gripWidth),
            Paint::linear(f.at(cx + 11 * k, cy + 19 * k), palette::kGripDark, f.at(cx + 19 * k, cy + 11 * k),
                          palette::kGripLight));
  strokeLine(s, f.at(cx + 13.5 * k, cy + 12.5 * k), f.at(cx + 19 * k, cy + 18 * k), f.len(1.3 * k),
             rgb(255, 230, 190), 0.7);

  const double rimWidth = 4.2 * k;
  fillShape(s, ring(f.x(cx), f.y(cy), f.len(r + rimWidth / 2), f.len(rimWidth + 1.2 * k)),
            Paint::solid(palette::kLensRimDark));
  fillShape(s, ring(f.x(cx), f.y(cy), f.len(r + rimWidth / 2), f.len(rimWidth)),
            Paint::linear(f.at(cx - r, cy - r), palette::kLensRimLight, f.at(cx + r, cy + r), palette::kLensRimDark));
  fillShape(s,
            intersection(ring(f.x(cx), f.y(cy), f.len(r + 2.6 * k), f.len(1.1 * k)),
                         polygon({f.at(cx - r - 5 * k, cy - r - 5 * k), f.at(cx + 4 * k, cy - r - 5 * k),
                                  f.at(cx - r - 5 * k, cy + 4 * k)})),
            Paint::solid(rgb(255, 255, 255), 0.7));
}

// A shape drawn with a dark rim: the rim first, as the shape grown by `rim` pixels, then the
// shape over it, so the icon keeps its outline on light and on orange ground.
void rimmed(Surface& s, const Shape& shape, double rim, Color rimColor, const Paint& paint) {
  fillShape(s, grown(shape, rim), Paint::solid(rimColor));
  fillShape(s, shape, paint);
}

// A linear paint across a stroke from `a` to `b` of `width`: `light` on its upper left side,
// `dark` on its lower right, so round bars look lit from the top left.
Paint acrossStroke(PointF a, PointF b, double width, Color light, Color dark) {
  double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
  double nx = -dy / length, ny = dx / length;
  if (nx + ny > 0) nx = -nx, ny = -ny;  // the normal pointing up and to the left
  PointF mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
  return Paint::linear({mid.x + nx * width / 2, mid.y + ny * width / 2}, light,
                       {mid.x - nx * width / 2, mid.y - ny * width / 2}, dark);
}

}  // namespace

void paintToolIcon(Surface& s, double left, double top, double size, bool onBanner, int dpi) {
  const Frame f = frameOf(left, top, size, dpi);

  if (onBanner)
    dropShadow(s, ellipse(f.x(32), f.y(60), f.len(27), f.len(3.2)), 0, 0, f.len(3.5), palette::kIconShadow, 0.28);

  const double a = 15;
  block(s, f, 17, 29, a);
  block(s, f, 17, 14, a);
  block(s, f, 17 + a * 0.866, 29 + a / 2, a);
  magnifier(s, f, 42, 23, 13, onBanner, true);
}

void paintMagnifierIcon(Surface& s, double left, double top, double size, int dpi) {
  const Frame f = frameOf(left, top, size, dpi);
  // Solid glass: it must read as glass on the orange of a selected page too.
  magnifier(s, f, 25, 25, 17, false, false);
}

void paintRestoreIcon(Surface& s, double left, double top, double size, int dpi) {
  const Frame f = frameOf(left, top, size, dpi);
  const double rim = f.rim(1.2, 0.8);

  // The disk: a dark blue body with its corner cut, the steel shutter, the white label.
  const Shape body = intersection(roundedRect(f.x(7), f.y(5), f.x(51), f.y(51), f.len(4.5)),
                                  polygon({f.at(7, 5), f.at(44, 5), f.at(51, 12), f.at(51, 51), f.at(7, 51)}));
  dropShadow(s, body, f.len(1), f.len(2), f.len(3), palette::kIconShadow, 0.28);
  rimmed(s, grown(body, -rim), rim, palette::kBlockEdge,
         Paint::linear(f.at(7, 5), mix(palette::kBlockLeft, palette::kBlockTop, 0.25), f.at(51, 51),
                       palette::kBlockRight));
  rimmed(s, roundedRect(f.x(16), f.y(5) + rim, f.x(40), f.y(22), f.len(1.5)), rim * 0.8, palette::kLensRimDark,
         Paint::vertical(f.y(5), palette::kSteelLight, f.y(22), palette::kLensRimLight));
  fillShape(s, roundedRect(f.x(30), f.y(9), f.x(36), f.y(18.5), f.len(1)), Paint::solid(palette::kBlockEdge));
  rimmed(s, roundedRect(f.x(13), f.y(28), f.x(45), f.y(51) - rim, f.len(2)), rim * 0.6, palette::kBlockEdge,
         Paint::vertical(f.y(28), palette::kDiskLabelTop, f.y(51), palette::kDiskLabelBottom));
  strokeLine(s, f.at(18, 35), f.at(38, 35), f.len(1.6), palette::kDiskLabelLine);
  strokeLine(s, f.at(18, 41), f.at(30, 41), f.len(1.6), palette::kDiskLabelLine);

  // The arrow: a ring turning back on itself, open at the upper left, its head at the top
  // pointing into the opening.
  const double cx = 44, cy = 44, r = 11.5, band = 6;
  const Shape arc = difference(
      ring(f.x(cx), f.y(cy), f.len(r), f.len(band)),
      polygon({f.at(cx, cy), f.at(cx, cy - 3 * r), f.at(cx - 3 * r * 0.906, cy - 3 * r * 0.423)}));
  const Shape head = polygon({f.at(cx - 9, cy - r), f.at(cx + 0.5, cy - r - 7.5), f.at(cx + 0.5, cy - r + 7.5)});
  const Shape arrow = unionOf(arc, head);
  dropShadow(s, arrow, f.len(0.8), f.len(1.5), f.len(2.5), palette::kIconShadow, 0.3);
  rimmed(s, arrow, rim, palette::kCheckDark,
         Paint::linear(f.at(cx - r, cy - r), palette::kCheckLight, f.at(cx + r, cy + r), palette::kCheck));
}

void paintToolsIcon(Surface& s, double left, double top, double size, int dpi) {
  const Frame f = frameOf(left, top, size, dpi);
  const double rim = f.rim(1.2, 0.8);

  // The wrench, from the lower left to the upper right: a ring end, the shaft, an open jaw.
  const PointF foot = f.at(14, 50), neck = f.at(40, 24);
  const double shaftWidth = f.len(8.5);
  const PointF jaw = f.at(46, 18);
  const double jawRadius = f.len(11.5), slot = f.len(4.2);
  const double ux = 0.7071, uy = -0.7071;  // along the wrench, outward
  const double nx = 0.7071, ny = 0.7071;   // across it
  const Shape jawSlot = polygon({{jaw.x - nx * slot, jaw.y - ny * slot},
                                 {jaw.x + nx * slot, jaw.y + ny * slot},
                                 {jaw.x + nx * slot + ux * jawRadius * 2, jaw.y + ny * slot + uy * jawRadius * 2},
                                 {jaw.x - nx * slot + ux * jawRadius * 2, jaw.y - ny * slot + uy * jawRadius * 2}});
  const Shape wrench =
      difference(unionOf(unionOf(capsule(foot.x, foot.y, neck.x, neck.y, shaftWidth), circle(foot.x, foot.y, f.len(7))),
                         difference(circle(jaw.x, jaw.y, jawRadius), jawSlot)),
                 circle(foot.x, foot.y, f.len(3)));
  dropShadow(s, wrench, f.len(1), f.len(2), f.len(3), palette::kIconShadow, 0.28);
  rimmed(s, wrench, rim, palette::kLensRimDark,
         acrossStroke(foot, neck, f.len(16), palette::kSteelLight, palette::kLensRimDark));

  // The screwdriver, from the upper left to the lower right, over the wrench: a steel blade,
  // the ferrule, the orange handle with its grooves.
  const PointF tip = f.at(12, 12), ferrule = f.at(33, 33), end = f.at(52, 52);
  const Shape blade = capsule(tip.x, tip.y, ferrule.x, ferrule.y, f.len(4.6));
  const Shape handle = capsule(f.x(37), f.y(37), end.x, end.y, f.len(12));
  dropShadow(s, unionOf(blade, handle), f.len(1), f.len(2), f.len(3), palette::kIconShadow, 0.28);
  rimmed(s, blade, rim, palette::kLensRimDark,
         acrossStroke(tip, ferrule, f.len(4.6), palette::kSteelLight, palette::kLensRimDark));
  rimmed(s, capsule(f.x(31), f.y(31), f.x(37), f.y(37), f.len(8)), rim, palette::kLensRimDark,
         acrossStroke(f.at(31, 31), f.at(37, 37), f.len(8), palette::kSteelLight, palette::kLensRimDark));
  rimmed(s, handle, rim, palette::kGripDark,
         acrossStroke(f.at(37, 37), end, f.len(12), palette::kGripLight, palette::kGripDark));
  for (double offset : {-2.6, 2.6})
    strokeLine(s, f.at(41 + offset, 41 - offset), f.at(49 + offset, 49 - offset), f.len(1.4), rgb(255, 230, 190), 0.6);
}

void paintInfoIcon(Surface& s, double left, double top, double size, int dpi) {
  const Frame f = frameOf(left, top, size, dpi);
  const double rim = f.rim(1.2, 0.8);
  const Shape disc = circle(f.x(32), f.y(32), f.len(27));

  dropShadow(s, disc, 0, f.len(1.5), f.len(3), palette::kIconShadow, 0.28);
  rimmed(s, grown(disc, -rim), rim, palette::kBlockEdge,
         Paint::vertical(f.y(5), mix(palette::kBlockTop, palette::kBlockLeft, 0.35), f.y(59), palette::kBlockRight));
  // A gloss over the upper half of the disc.
  fillShape(s, intersection(grown(disc, -rim - f.len(1.5)), ellipse(f.x(32), f.y(18), f.len(21), f.len(13.5))),
            Paint::fade(f.at(32, 5), 0.55, f.at(32, 30), 0.05, rgb(255, 255, 255)));

  const Shape glyph = unionOf(circle(f.x(32), f.y(17.5), f.len(4.8)),
                              roundedRect(f.x(27.6), f.y(26), f.x(36.4), f.y(49), f.len(2.2)));
  dropShadow(s, glyph, 0, f.len(1.2), f.len(1.5), palette::kBlockEdge, 0.45);
  fillShape(s, glyph, Paint::solid(palette::kInfoGlyph));
}

void paintCheckIcon(Surface& s, double left, double top, double size, int dpi) {
  const Frame f = frameOf(left, top, size, dpi);
  const PointF a = f.at(10, 33), b = f.at(25, 48), c = f.at(54, 14);
  const double width = f.len(10);
  const Shape tick = unionOf(capsule(a.x, a.y, b.x, b.y, width), capsule(b.x, b.y, c.x, c.y, width));
  dropShadow(s, tick, 0, f.len(2.5), f.len(4), palette::kCheckDark, 0.22);
  rimmed(s, tick, f.rim(2, 0.5), palette::kCheckDark,
         Paint::linear(f.at(20, 14), palette::kCheckLight, f.at(40, 50), palette::kCheck));
}

}  // namespace tarnwick::skin
