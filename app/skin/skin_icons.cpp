#include "app/skin/skin_icons.h"

#include <cmath>

#include "app/skin/palette.h"
#include "app/skin/skin_draw.h"

namespace tarnwick::skin {
namespace {

// The icon is designed on a 64-unit square; Frame turns design units into pixels.
struct Frame {
  double left;
  double top;
  double scale;
  double x(double u) const { return left + u * scale; }
  double y(double v) const { return top + v * scale; }
  double len(double d) const { return d * scale; }
  PointF at(double u, double v) const { return {x(u), y(v)}; }
};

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

}  // namespace

void paintToolIcon(Surface& s, double left, double top, double size) {
  const Frame f{left, top, size / 64.0};

  dropShadow(s, ellipse(f.x(32), f.y(60), f.len(27), f.len(3.2)), 0, 0, f.len(3.5), palette::kIconShadow, 0.28);

  const double a = 15;
  block(s, f, 17, 29, a);
  block(s, f, 17, 14, a);
  block(s, f, 17 + a * 0.866, 29 + a / 2, a);

  // The magnifier: a steel rim around pale glass, over the upper right of the blocks.
  const double cx = 42, cy = 23, r = 13;
  dropShadow(s, circle(f.x(cx), f.y(cy), f.len(r + 2.5)), f.len(1), f.len(1.5), f.len(2.5), palette::kIconShadow,
             0.25);
  fillShape(s, circle(f.x(cx), f.y(cy), f.len(r)),
            Paint::fade(f.at(cx - r, cy - r), 0.85, f.at(cx + r, cy + r), 0.55, palette::kLensGlass));
  // A green tick in the glass: what the tool leaves behind.
  const Color tick = rgb(46, 160, 60);
  strokeLine(s, f.at(cx - 6.5, cy + 0.5), f.at(cx - 2, cy + 5), f.len(3.6), tick);
  strokeLine(s, f.at(cx - 2, cy + 5), f.at(cx + 6.5, cy - 5), f.len(3.6), tick);
  // Glare across the upper left of the glass.
  fillShape(s,
            intersection(ring(f.x(cx), f.y(cy), f.len(r - 3.6), f.len(2.2)),
                         polygon({f.at(cx - r, cy - r), f.at(cx + 2, cy - r), f.at(cx - r, cy + 2)})),
            Paint::solid(rgb(255, 255, 255), 0.85));

  // The grip first, so the rim's collar covers its end.
  const PointF gripStart = f.at(cx + 10.5, cy + 10.5), gripEnd = f.at(cx + 20, cy + 20);
  const double gripWidth = f.len(7.5);
  fillShape(s, capsule(gripStart.x, gripStart.y, gripEnd.x, gripEnd.y, gripWidth + f.len(1.4)),
            Paint::solid(palette::kGripDark));
  fillShape(s, capsule(gripStart.x, gripStart.y, gripEnd.x, gripEnd.y, gripWidth),
            Paint::linear(f.at(cx + 11, cy + 19), palette::kGripDark, f.at(cx + 19, cy + 11), palette::kGripLight));
  strokeLine(s, f.at(cx + 13.5, cy + 12.5), f.at(cx + 19, cy + 18), f.len(1.3), rgb(255, 230, 190), 0.7);

  const double rimWidth = 4.2;
  fillShape(s, ring(f.x(cx), f.y(cy), f.len(r + rimWidth / 2), f.len(rimWidth + 1.2)),
            Paint::solid(palette::kLensRimDark));
  fillShape(s, ring(f.x(cx), f.y(cy), f.len(r + rimWidth / 2), f.len(rimWidth)),
            Paint::linear(f.at(cx - r, cy - r), palette::kLensRimLight, f.at(cx + r, cy + r), palette::kLensRimDark));
  fillShape(s, intersection(ring(f.x(cx), f.y(cy), f.len(r + 2.6), f.len(1.1)),
                            polygon({f.at(cx - r - 5, cy - r - 5), f.at(cx + 4, cy - r - 5), f.at(cx - r - 5, cy + 4)})),
            Paint::solid(rgb(255, 255, 255), 0.7));
}

}  // namespace tarnwick::skin
