/*
 * Paints a command button onto its Surface from the model. PaintButton decides whether a paint is
 * due, then builds a ButtonPainter that clears the surface, fills the face and dispatches on
 * Enabled, the requested state and ButtonType to one routine per look. Those routines combine
 * gradient fills, bevels, outlines, hover and focus marks and the caption. The painter writes back
 * only ButtonState, LastCaption and the tops of the caption rectangles, and the host is told the
 * image changed after each paint that draws.
 */
#include "controls/paint_button.h"

#include <cmath>

#include "controls/button_painter.h"

namespace tarnwick {
namespace {

constexpr Color kOutlineBlue = rgb(0, 60, 115);
constexpr Color kOutlineCornerBlue = rgb(16, 77, 123);
constexpr Color kFocusBlue1 = rgb(140, 174, 231);
constexpr Color kFocusBlue2 = rgb(107, 130, 239);
constexpr Color kFocusBlue3 = rgb(206, 231, 255);
constexpr Color kFocusBlue4 = rgb(189, 215, 247);
constexpr Color kFocusBlue5 = rgb(181, 209, 240);
constexpr Color kFocusGreen = rgb(122, 184, 98);
constexpr Color kBeigeHover = rgb(228, 144, 80);


}  // namespace

// std::nearbyint in the default rounding mode rounds halves to even: 2.5 gives 2, and 3.5 gives 4.
int rnd(double value) { return static_cast<int>(std::nearbyint(value)); }

bool PaintButton(CommandModel& m, Surface& surface, ButtonHost& host, int state, bool force) {
  // An unforced paint is skipped when neither caption nor state changed, which keeps mouseMove
  // from redrawing on every move. A return of false tells the caller nothing was drawn.
  if (!force && m.Caption == m.LastCaption && state == m.ButtonState) return false;
  // Before the first resize there is no height to draw into.
  if (m.ClientHeight == 0) return false;
  m.ButtonState = state;
  m.LastCaption = m.Caption;

  // The focus marks follow ShowFocusRect for the length of this paint only.
  bool hadFocus = m.HasFocus;
  // With ShowFocusRect off, the painters see HasFocus as false. The real value is restored
  // afterwards, so a later change of the setting shows the marks again.
  if (hadFocus) m.HasFocus = m.ShowFocusRect;
  ButtonPainter(m, surface, host).paintLook(state);
  m.HasFocus = hadFocus;
  host.imageChanged();
  return true;
}

void ButtonPainter::paintLook(int state) {
  // The surface is cleared to BackColor and then filled with the palette face. A ButtonType
  // outside 1 to 5, or an enabled state other than up or down, therefore shows only the flat face.
  s_.clear(m_.BackColor);
  DrawRect(0, 0, w_, h_, m_.palette.FaceColor, false);
  if (m_.Enabled) {
    textColor_ = m_.palette.TextColor;
    if (state == kStateUp) {
      switch (m_.ButtonType) {
        case 1: upThemed(); break;
        case 2: upClassic(); break;
        case 3: upBanded(); break;
        case 4: upGlass(); break;
        case 5: upFlat(); break;
        default: break;
      }
    } else if (state == kStateDown) {
      switch (m_.ButtonType) {
        case 1: downThemed(); break;
        case 2: downClassic(); break;
        case 3: downBanded(); break;
        case 4: downGlass(); break;
        case 5: downFlat(); break;
        default: break;
      }
    }
  } else {
    switch (m_.ButtonType) {
      case 1: disabledThemed(); break;
      case 2: disabledClassic(); break;
      case 3: disabledBanded(); break;
      case 4: disabledGlass(); break;
      case 5: disabledFlat(); break;
      default: break;
    }
  }
}

void ButtonPainter::DrawRect(int x, int y, int cx, int cy, Color color, bool frameOnly) {
  // cx and cy are sizes, not corners: DrawRect(1, 1, w - 2, h - 2) gives the rectangle {1, 1, w -
  // 1, h - 1}.
  Rect r{x, y, x + cx, y + cy};
  if (frameOnly)
    s_.frameRect(r, color);
  else
    s_.fillRect(r, color);
}

void ButtonPainter::DrawRoundOutline(Color line, Color corner) {
  // The edges stop 2 pixels short of each corner, and one diagonal pixel closes each gap. This
  // matches the three corner pixels BuildRegion removes for the rounded types.
  DrawLine(2, 0, w_ - 2, 0, line);
  DrawLine(2, h_ - 1, w_ - 2, h_ - 1, line);
  DrawLine(0, 2, 0, h_ - 2, line);
  DrawLine(w_ - 1, 2, w_ - 1, h_ - 2, line);
  DrawPixel(1, 1, corner);
  DrawPixel(1, h_ - 2, corner);
  DrawPixel(w_ - 2, 1, corner);
  DrawPixel(w_ - 2, h_ - 2, corner);
}

void ButtonPainter::DrawFocusFrame() {
  textColor_ = m_.palette.TextColor;
  s_.drawFocusRect(m_.FocusRect);
}

void ButtonPainter::DrawFadeToWhite(int r0, int g0, int b0, int firstRow, int lastRow, int step) {
  // At h = 5 the fade has no rows to spread over: every row keeps the start colour.
  int d = h_ - 5;
  // Each row moves by (255 - start) / (h - 5), added before the row is drawn. With h = 23 and a
  // red start of 198 the step is 57 / 18, about 3.17, so the first row is already 201.
  double dr = d == 0 ? 0.0 : static_cast<double>(255 - r0) / d;
  double dg = d == 0 ? 0.0 : static_cast<double>(255 - g0) / d;
  double db = d == 0 ? 0.0 : static_cast<double>(255 - b0) / d;
  float r = static_cast<float>(r0), g = static_cast<float>(g0), b = static_cast<float>(b0);
  for (int y = firstRow; step > 0 ? y <= lastRow : y >= lastRow; y += step) {
    r = static_cast<float>(r + dr);
    g = static_cast<float>(g + dg);
    b = static_cast<float>(b + db);
    // Clamping keeps later rows from passing white when the fade covers more than h - 5 rows, as
    // the themed calls over h - 2 rows do.
    if (r > 255) r = 255;
    if (g > 255) g = 255;
    if (b > 255) b = 255;
    DrawLine(1, y, w_ - 1, y, rgb(rnd(r), rnd(g), rnd(b)));
  }
}

int ButtonPainter::wrappedLines(const TextExtent& extent) const {
  // A control without width shows nothing of its caption; one line keeps the arithmetic sound.
  if (w_ <= 0) return 1;
  // Integer division plus one: a 150-pixel caption on a 75-pixel button counts as 3 lines, and a
  // 100-pixel one as 2.
  return rnd(static_cast<float>(extent.width)) / w_ + 1;
}

void ButtonPainter::captionUp() {
  TextExtent extent = s_.measureText(m_.Caption);
  if (extent.width <= w_) {
    s_.drawText(m_.Caption, m_.TextRectUp, kTextSingleLineCentred, textColor_);
    return;
  }
  float th = static_cast<float>(extent.height);
  // The wrapped block is centred vertically, with rnd applied before the truncating halving: h =
  // 40, a line height of 13 and 2 lines give rnd(14) / 2 = 7.
  m_.TextRectUp.top = rnd(static_cast<float>(h_ - th * wrappedLines(extent))) / 2;
  s_.drawText(m_.Caption, m_.TextRectUp, kTextWrapped, textColor_);
}

void ButtonPainter::captionDown() {
  TextExtent extent = s_.measureText(m_.Caption);
  if (extent.width <= w_) {
    s_.drawText(m_.Caption, m_.TextRectDown, kTextSingleLineCentred, textColor_);
    return;
  }
  // The wrapped top comes from the last up placement; it is not measured again here.
  m_.TextRectDown.top = m_.TextRectUp.top + 2;
  s_.drawText(m_.Caption, m_.TextRectDown, kTextWrapped, textColor_);
}

void ButtonPainter::hoverFrame(Color c) {
  DrawRect(2, 1, w_ - 4, h_ - 2, c, true);
  DrawLine(1, 2, 1, h_ - 2, c);
  DrawLine(3, 2, w_ - 3, 2, c);
  DrawLine(w_ - 2, 2, w_ - 2, h_ - 2, c);
  DrawLine(3, h_ - 3, w_ - 3, h_ - 3, c);
}

void ButtonPainter::focusHighlight(Color k1, Color k2, Color k3, Color k4, Color k5, bool classic) {
  DrawRect(1, 2, w_ - 2, h_ - 4, k1, true);
  DrawLine(2, h_ - 2, w_ - 2, h_ - 2, k2);
  DrawLine(2, 1, w_ - 2, 1, k3);
  // The classic variant draws row 2 from x = 1 to w - 1, one pixel wider at each end than the
  // themed variant.
  if (classic)
    DrawLine(1, 2, w_ - 1, 2, k4);
  else
    DrawLine(2, 2, w_ - 2, 2, k4);
  DrawLine(2, 3, 2, h_ - 3, k5);
  DrawLine(w_ - 3, 3, w_ - 3, h_ - 3, k5);
}

void ButtonPainter::raisedBevel() {
  const ButtonPalette& p = m_.palette;
  // The dark ring has the geometry of DrawRoundOutline. Highlight runs along the top and left and
  // shadow along the bottom and right, while single face and light pixels soften the inner
  // corners.
  Color dark = p.DarkShadowColor;
  DrawLine(2, 0, w_ - 2, 0, dark);
  DrawLine(2, h_ - 1, w_ - 2, h_ - 1, dark);
  DrawLine(0, 2, 0, h_ - 2, dark);
  DrawLine(w_ - 1, 2, w_ - 1, h_ - 2, dark);
  DrawPixel(1, 1, dark);
  DrawPixel(1, h_ - 2, dark);
  DrawPixel(w_ - 2, 1, dark);
  DrawPixel(w_ - 2, h_ - 2, dark);
  DrawPixel(1, 2, p.FaceColor);
  DrawPixel(2, 1, p.FaceColor);
  DrawLine(3, 2, w_ - 3, 2, p.HighlightColor);
  DrawLine(2, 2, 2, h_ - 3, p.HighlightColor);
  DrawPixel(3, 3, p.HighlightColor);
  DrawLine(w_ - 3, 1, w_ - 3, h_ - 3, p.FaceColor);
  DrawLine(1, h_ - 3, w_ - 3, h_ - 3, p.FaceColor);
  DrawPixel(w_ - 4, h_ - 4, p.FaceColor);
  DrawLine(w_ - 2, 3, w_ - 2, h_ - 2, p.ShadowColor);
  DrawLine(3, h_ - 2, w_ - 2, h_ - 2, p.ShadowColor);
  DrawPixel(w_ - 3, h_ - 3, p.ShadowColor);
  DrawPixel(2, h_ - 2, p.FaceColor);
  DrawPixel(2, h_ - 3, p.LightColor);
  DrawPixel(w_ - 2, 2, p.FaceColor);
  DrawPixel(w_ - 3, 2, p.LightColor);
}

void ButtonPainter::upThemed() {
  if (m_.ColorScheme == 2 || m_.ColorScheme == 3) {
    // Schemes 2 and 3 use a gradient that darkens downward from the face lightened by 48. e
    // spreads a total shift of 25 over the height, so with h = 25 row i is shifted by -i.
    float e = static_cast<float>(25.0 / h_);
    Color c0 = ShiftColor(m_.palette.FaceColor, 48, true);
    for (int i = 1; i <= h_ - 2; ++i) DrawLine(0, i, w_, i, ShiftColor(c0, rnd(-e * static_cast<float>(i)), true));
  } else {
    switch (m_.XpType) {
      // XpType 1 and 3 fade from the bottom row upward towards white. Type 2 lightens by 1 per row
      // upward from a fixed start, with rgb clamping. Other XpType values leave the face fill.
      case 1: DrawFadeToWhite(198, 197, 215, h_ - 2, 1, -1); break;
      case 2: {
        Color c = rgb(242, 237, 218);
        for (int y = h_ - 2; y >= 1; --y) {
          c = ShiftColor(c, 1, false);
          DrawLine(1, y, w_ - 2, y, c);
        }
        break;
      }
      case 3: DrawFadeToWhite(236, 235, 230, h_ - 2, 1, -1); break;
      default: break;
    }
  }
  DrawRoundOutline(kOutlineBlue, kOutlineCornerBlue);
  if (m_.IsHover) {
    // Hover takes precedence over the focus mark. XpType 2 uses its own hover colour; every other
    // type uses the stored rectcolor.
    hoverFrame(m_.XpType == 2 ? kBeigeHover : m_.rectcolor);
  } else if (focusOrDefaultMark()) {
    // For an XpType outside 1 to 3 no highlight is drawn, but the focus frame still is.
    if (m_.XpType == 1 || m_.XpType == 3)
      focusHighlight(kFocusBlue1, kFocusBlue2, kFocusBlue3, kFocusBlue4, kFocusBlue5, false);
    else if (m_.XpType == 2)
      focusHighlight(kFocusGreen, kFocusGreen, kFocusGreen, kFocusGreen, kFocusGreen, false);
    DrawFocusFrame();
  }
  textColor_ = m_.palette.TextColor;
  captionUp();
}

void ButtonPainter::upClassic() {
  DrawRect(1, 1, w_ - 2, h_ - 2, m_.palette.LightColor, false);
  raisedBevel();
  // The classic up look draws no dotted focus frame; focus shows only through focusHighlight.
  if (m_.IsHover)
    hoverFrame(m_.rectcolor);
  else if (focusOrDefaultMark())
    focusHighlight(kFocusBlue1, kFocusBlue2, kFocusBlue3, kFocusBlue4, kFocusBlue5, true);
  textColor_ = m_.palette.TextColor;
  captionUp();
}

void ButtonPainter::downThemed() {
  switch (m_.XpType) {
    case 1: DrawFadeToWhite(171, 170, 188, 1, h_ - 2, +1); break;
    case 2: {
      float e = static_cast<float>(15.0 / h_);
      Color c0 = ShiftColor(ShiftColor(m_.palette.FaceColor, 48, true), -32, true);
      // XpType 2 fills rows h - 1 up to 0 from a start darkened by 32, each row darker by about 15
      // / h per step.
      for (int i = 1; i <= h_; ++i)
        DrawLine(0, h_ - i, w_, h_ - i, ShiftColor(c0, rnd(-e * static_cast<float>(i)), true));
      break;
    }
    case 3: DrawFadeToWhite(224, 224, 216, 1, h_ - 2, +1); break;
    default: break;
  }
  textColor_ = m_.palette.TextColor;
  // The caption is drawn before the outline. The pressed look consults only focusMark(), not the
  // up look's focusOrDefaultMark().
  captionDown();
  DrawRoundOutline(kOutlineBlue, kOutlineCornerBlue);
  if (focusMark()) DrawFocusFrame();
}

void ButtonPainter::downClassic() {
  const ButtonPalette& p = m_.palette;
  Color S = p.ShadowColor;
  // The sunken look uses three darker steps of the shadow colour. With the scheme 2 shadow of (36,
  // 36, 36), s64 clamps to black.
  Color s16 = ShiftColor(S, -16, false), s32 = ShiftColor(S, -32, false), s64 = ShiftColor(S, -64, false);
  DrawRect(1, 1, w_ - 2, h_ - 2, s16, false);
  DrawLine(2, 0, w_ - 2, 0, p.DarkShadowColor);
  DrawLine(2, h_ - 1, w_ - 2, h_ - 1, p.DarkShadowColor);
  DrawLine(0, 2, 0, h_ - 2, p.DarkShadowColor);
  DrawLine(w_ - 1, 2, w_ - 1, h_ - 2, p.DarkShadowColor);
  DrawRect(1, 1, w_ - 2, h_ - 2, s64, true);
  DrawRect(2, 2, w_ - 4, h_ - 4, s32, true);
  DrawPixel(2, 2, s64);
  DrawPixel(3, 3, s32);
  DrawPixel(1, 1, p.DarkShadowColor);
  DrawPixel(1, h_ - 2, p.DarkShadowColor);
  DrawPixel(w_ - 2, 1, p.DarkShadowColor);
  DrawPixel(w_ - 2, h_ - 2, p.DarkShadowColor);
  DrawLine(w_ - 3, 1, w_ - 3, h_ - 3, S);
  DrawLine(1, h_ - 3, w_ - 2, h_ - 3, S);
  DrawPixel(w_ - 4, h_ - 4, S);
  DrawLine(w_ - 2, 3, w_ - 2, h_ - 2, s16);
  DrawLine(3, h_ - 2, w_ - 2, h_ - 2, s16);
  DrawPixel(w_ - 2, h_ - 3, s32);
  DrawPixel(w_ - 3, h_ - 2, s32);
  DrawPixel(2, h_ - 2, s32);
  DrawPixel(2, h_ - 3, s16);
  DrawPixel(1, h_ - 3, s16);
  DrawPixel(w_ - 2, 2, s32);
  DrawPixel(w_ - 3, 2, s16);
  DrawPixel(w_ - 3, 1, s16);
  // The pressed classic caption is drawn in the light colour rather than TextColor.
  textColor_ = p.LightColor;
  captionDown();
}

void ButtonPainter::disabledThemed() {
  // Fixed colours, not the palette: the disabled themed look ignores the colour scheme.
  DrawRect(0, 0, w_, h_, rgb(244, 244, 234), false);
  textColor_ = rgb(161, 162, 146);
  captionUp();
  DrawRoundOutline(rgb(201, 199, 186), rgb(201, 199, 186));
}

void ButtonPainter::disabledClassic() {
  const ButtonPalette& p = m_.palette;
  DrawRect(1, 1, w_ - 2, h_ - 2, p.LightColor, false);
  // For a caption that fits, it is drawn twice for an etched look: first in ShadowColor at the up
  // rectangle, then in HighlightColor at TextRectDown, 2 pixels lower and to the right.
  s_.drawText(m_.Caption, m_.TextRectUp, kTextSingleLineCentred, p.ShadowColor);
  raisedBevel();
  textColor_ = p.HighlightColor;
  TextExtent extent = s_.measureText(m_.Caption);
  if (extent.width <= w_) {
    s_.drawText(m_.Caption, m_.TextRectDown, kTextSingleLineCentred, textColor_);
  } else {
    float th = static_cast<float>(extent.height);
    m_.TextRectDown.top = rnd(static_cast<float>(h_ - th * wrappedLines(extent))) / 2 + 2;
    s_.drawText(m_.Caption, m_.TextRectUp, kTextWrapped, textColor_);
  }
}

}  // namespace tarnwick
