// The banded gradient (3), glass (4) and flat (5) looks and the two gradients only they use.
#include <algorithm>

#include "controls/button_painter.h"
#include "controls/paint_button.h"

namespace tarnwick {
namespace {

constexpr Color kGlassBorder = rgb(81, 107, 148);

float clampComponent(float v) { return std::clamp(v, 0.0f, 255.0f); }

// A step over a band of zero rows has nothing to spread: such a band keeps its start colour.
float bandStep(int from, int to, double rows) {
  // The step spreads the colour difference evenly over the band's rows: going from 100 to 200 over
  // 10 rows moves 10 per row.
  return rows == 0.0 ? 0.0f : static_cast<float>((to - from) / rows);
}
// This is the integer variant used by the glass look, and it rounds to the nearest integer. For
// example, 100 to 200 over 3 rows gives rnd(33.33) = 33, so three steps reach 199 and not 200.
int integerBandStep(int from, int to, double rows) { return rows == 0.0 ? 0 : rnd((to - from) / rows); }
// The top-edge rows fade by integer steps; a zero divisor likewise means no fade.
int edgeFade(int endComponent, int i, int divisor) {
  // At i = 0 this gives 255, and at i = divisor it gives the end component. Past the divisor the
  // value keeps falling and is held at 0. Worked example: end 55, divisor 100, i = 50 gives 255 -
  // 200*50/100 = 155.
  int v = 255 - (divisor == 0 ? 0 : ((255 - endComponent) * i) / divisor);
  return std::max(v, 0);
}

}  // namespace

// Rows 1 to rnd(H1) form the upper band, rows rnd(H1+1) and rnd(H1+2) are plain mid, and the lower
// band runs from rnd(H1+3) to h_-4. For example, h_ = 30 and percent 40 give H1 = 12: the upper
// band is rows 12..1, rows 13 and 14 are mid, and the lower band is rows 15..26 over 14 step rows.
void ButtonPainter::DrawBandGradient(Color mid, Color border, Color end, int percent, bool flat) {
  if (flat) {
    DrawRect(1, 1, w_ - 2, h_ - 2, mid, false);
    DrawRoundOutline(border, border);
    return;
  }
  const int Mr = colorRed(mid), Mg = colorGreen(mid), Mb = colorBlue(mid);
  const int Er = colorRed(end), Eg = colorGreen(end), Eb = colorBlue(end);
  // The integer product is taken before the division, so H1 keeps a fraction; 25 rows at 50
  // percent give 12.5.
  const double H1 = static_cast<double>(h_ * percent) / 100.0;

  float s1r = bandStep(Mr, Er, H1 - 1), s1g = bandStep(Mg, Eg, H1 - 1), s1b = bandStep(Mb, Eb, H1 - 1);
  float r = static_cast<float>(Mr), g = static_cast<float>(Mg), b = static_cast<float>(Mb);
  // The upper band is painted bottom-up, starting at mid on row rnd(H1) and nearing end at row 1,
  // because its step spreads over H1-1 rows.
  for (int y = rnd(H1); y >= 1; --y) {
    DrawLine(1, y, w_ - 1, y, rgb(rnd(r), rnd(g), rnd(b)));
    r = clampComponent(r + s1r);
    g = clampComponent(g + s1g);
    b = clampComponent(b + s1b);
  }

  // Rows 1 and 2 get a highlight that fades from white at the left toward the end colour. On row 1
  // the end colour is reached at x = w_-8. On row 2, with w_ = 90, it is reached at i = 28 and the
  // row stops at x = 60.
  for (int i = 0; i <= w_ - 4; ++i)
    DrawPixel(i + 2, 1, rgb(edgeFade(Er, i, w_ - 10), edgeFade(Eg, i, w_ - 10), edgeFade(Eb, i, w_ - 10)));
  const int second = w_ - (2 * w_) / 3 - 2;
  for (int i = 0; i <= w_ - w_ / 3 - 2; ++i)
    DrawPixel(i + 2, 2, rgb(edgeFade(Er, i, second), edgeFade(Eg, i, second), edgeFade(Eb, i, second)));

  const double lowerRows = h_ - H1 - 4;
  float s2r = bandStep(Mr, Er, lowerRows), s2g = bandStep(Mg, Eg, lowerRows), s2b = bandStep(Mb, Eb, lowerRows);
  DrawLine(1, rnd(H1 + 1), w_ - 1, rnd(H1 + 1), mid);
  DrawLine(1, rnd(H1 + 2), w_ - 1, rnd(H1 + 2), mid);
  r = static_cast<float>(Mr), g = static_cast<float>(Mg), b = static_cast<float>(Mb);
  for (int y = rnd(H1 + 3); y <= h_ - 4; ++y) {
    DrawLine(1, y, w_ - 1, y, rgb(rnd(r), rnd(g), rnd(b)));
    r = clampComponent(r + s2r);
    g = clampComponent(g + s2g);
    b = clampComponent(b + s2b);
  }

  if (h_ < 10) return;  // too low for the touch-up, and the outline is left off with it
  // This reads back the lower band's colour at row h_-10 to repaint the rows near the bottom; a
  // negative read becomes black.
  int64_t read = s_.getPixel(2, h_ - 10);
  Color S = read < 0 ? 0 : static_cast<Color>(read);
  DrawLine(1, h_ - 9, w_ - 1, h_ - 9, S);
  DrawLine(1, h_ - 8, w_ - 1, h_ - 8, S);
  DrawLine(1, rnd(H1 + 5), w_ - 1, rnd(H1 + 5), mid);
  DrawLine(1, h_ - 3, w_ - 2, h_ - 3, S);
  DrawLine(1, h_ - 2, w_ - 2, h_ - 2, S);
  DrawRoundOutline(border, border);
}

// The glass look uses integer steps, starts the upper band at mid+10 and the lower band at mid+5,
// and holds about 27 percent of the height as plain mid between them.
void ButtonPainter::DrawGlassGradient(Color mid, Color border, Color end, int percent) {
  const int Mr = colorRed(mid), Mg = colorGreen(mid), Mb = colorBlue(mid);
  const int Er = colorRed(end), Eg = colorGreen(end), Eb = colorBlue(end);
  const double H1 = static_cast<double>(h_ * percent) / 100.0;

  int t1r = integerBandStep(Mr, Er, H1 - 1), t1g = integerBandStep(Mg, Eg, H1 - 1),
      t1b = integerBandStep(Mb, Eb, H1 - 1);
  // When rnd(H1) is below 3 the upper band has no rows and only the later bands and frames are
  // drawn.
  if (rnd(H1) >= 3) {
    // The first row may exceed 255; the colour composition clamps it, the running value not.
    int r = Mr + 10, g = Mg + 10, b = Mb + 10;
    for (int y = rnd(H1); y >= 3; --y) {
      DrawLine(1, y, w_ - 1, y, rgb(r, g, b));
      r = std::clamp(r + t1r, 0, 255);
      g = std::clamp(g + t1g, 0, 255);
      b = std::clamp(b + t1b, 0, 255);
    }
  }

  const double lowerRows = h_ - H1 - 4;
  int t2r = integerBandStep(Mr, Er, lowerRows), t2g = integerBandStep(Mg, Eg, lowerRows),
      t2b = integerBandStep(Mb, Eb, lowerRows);
  for (int y = rnd(H1 + 1); y <= rnd(H1 + 0.27 * h_); ++y) DrawLine(1, y, w_ - 1, y, mid);
  int r = Mr + 5, g = Mg + 5, b = Mb + 5;
  for (int y = rnd(static_cast<double>((percent + 27) * h_) / 100.0); y <= h_ - 4; ++y) {
    DrawLine(1, y, w_ - 1, y, rgb(r, g, b));
    r = std::clamp(r + t2r, 0, 255);
    g = std::clamp(g + t2g, 0, 255);
    b = std::clamp(b + t2b, 0, 255);
  }

  // Two fixed light frames sit inside the outline, with a light line above the bottom edge,
  // whatever colours are passed in.
  DrawRect(1, 1, w_ - 2, h_ - 2, rgb(211, 229, 255), true);
  DrawRect(2, 2, w_ - 4, h_ - 4, rgb(201, 216, 255), true);
  DrawLine(1, h_ - 3, w_ - 1, h_ - 3, rgb(207, 234, 255));
  DrawRoundOutline(border, border);
}

// On hover the whole hover gradient is painted over the normal one, so only the hover colours
// remain visible.
void ButtonPainter::upBanded() {
  Color outline = m_.ColorScheme == 1 ? rgb(183, 183, 183) : rgb(1, 109, 1);
  DrawBandGradient(m_.MidColor, outline, m_.EndColor, m_.Percent, false);
  if (m_.IsHover) {
    Color hoverOutline = m_.ColorScheme == 1 ? rgb(82, 134, 182) : rgb(1, 109, 1);
    DrawBandGradient(m_.MouseMoveMidColor, hoverOutline, m_.MouseMoveEndColor, m_.Percent, false);
  }
  // Up states mark the default button as well as the focus, and draw the frame before the caption.
  if (focusOrDefaultMark()) DrawFocusFrame();
  textColor_ = m_.palette.TextColor;
  captionUp();
}

// Glass chooses hover or normal colours before one paint instead of painting twice.
void ButtonPainter::upGlass() {
  DrawGlassGradient(m_.IsHover ? m_.MouseMoveMidColor : m_.MidColor, kGlassBorder,
                    m_.IsHover ? m_.MouseMoveEndColor : m_.EndColor, m_.Percent);
  if (focusOrDefaultMark()) DrawFocusFrame();
  textColor_ = m_.palette.TextColor;
  captionUp();
}

void ButtonPainter::upFlat() {
  DrawRect(0, 0, w_, h_, m_.IsHover ? m_.OfficeXpMousemoveFrameColor : m_.OfficeXpFrameColor, true);
  DrawRect(1, 1, w_ - 2, h_ - 2, m_.IsHover ? m_.OfficeXpMousemoveFillColor : m_.OfficeXpFillColor, false);
  // The flat style marks the focus only, never the default button.
  if (focusMark()) DrawFocusFrame();
  textColor_ = m_.palette.TextColor;
  captionUp();
}

// Any scheme other than 1 passes flat, so the pressed look is a plain mid fill with a green
// outline and no gradient.
void ButtonPainter::downBanded() {
  if (m_.ColorScheme == 1)
    DrawBandGradient(m_.MouseDownMidColor, rgb(203, 130, 62), m_.MouseDownEndColor, m_.Percent, false);
  else
    DrawBandGradient(m_.MouseDownMidColor, rgb(84, 157, 84), m_.MouseDownEndColor, m_.Percent, true);
  textColor_ = m_.palette.TextColor;
  captionDown();
  // Down states mark focus only, and the frame is drawn after the caption.
  if (focusMark()) DrawFocusFrame();
}

void ButtonPainter::downGlass() {
  DrawGlassGradient(m_.MouseDownMidColor, kGlassBorder, m_.MouseDownEndColor, m_.Percent);
  textColor_ = m_.palette.TextColor;
  captionDown();
  if (focusMark()) DrawFocusFrame();
}

void ButtonPainter::downFlat() {
  DrawRect(0, 0, w_, h_, m_.OfficeXpMousemoveFrameColor, true);
  // The pressed fill is the hover fill darkened per channel, with scheme 3 taking less off blue
  // than the others.
  Color fill = m_.ColorScheme == 3
                   ? AdjustColorClamped(m_.OfficeXpMousemoveFillColor, -40, -30, -15, rgb(250, 250, 250))
                   : AdjustColorClamped(m_.OfficeXpMousemoveFillColor, -30, -30, -60, rgb(250, 250, 250));
  DrawRect(1, 1, w_ - 2, h_ - 2, fill, false);
  textColor_ = m_.palette.TextColor;
  captionDown();
  if (focusMark()) DrawFocusFrame();
}

// Disabled looks ignore the model's colours and use fixed ones; glass uses a fixed gradient at 53
// percent.
void ButtonPainter::disabledBanded() {
  DrawRect(1, 1, w_ - 2, h_ - 2, rgb(241, 242, 237), false);
  DrawRoundOutline(rgb(204, 204, 202), rgb(204, 204, 202));
  textColor_ = rgb(171, 168, 153);
  captionUp();
}

void ButtonPainter::disabledGlass() {
  DrawGlassGradient(rgb(198, 218, 255), rgb(128, 140, 162), rgb(232, 242, 255), 53);
  textColor_ = rgb(171, 168, 153);
  captionUp();
}

void ButtonPainter::disabledFlat() {
  // Scheme 3 keeps the model's frame colour and uses it for the caption too.
  if (m_.ColorScheme == 3) {
    DrawRect(0, 0, w_, h_, m_.OfficeXpFrameColor, true);
    DrawRect(1, 1, w_ - 2, h_ - 2, m_.OfficeXpFillColor, false);
    textColor_ = m_.OfficeXpFrameColor;
  } else {
    DrawRect(0, 0, w_, h_, rgb(188, 188, 64), true);
    DrawRect(1, 1, w_ - 2, h_ - 2, rgb(238, 239, 208), false);
    textColor_ = rgb(188, 188, 64);
  }
  captionUp();
}

}  // namespace tarnwick
