/*
 * Computes the values derived from a CommandModel: colour shifts, the palette for the chosen
 * colour scheme, the window shape for the button type and the access key from the caption.
 * DerivePalette and BuildRegion must run again whenever ColorScheme, the colours, ButtonType or
 * the client size change. The control does this in its setters and in resizeProcedure.
 */
#include "controls/command_model.h"

#include <algorithm>

#include "platform/text.h"

namespace tarnwick {

// Example: (100, 100, 100) with d = 48 and proportional gives (148, 148, 125), since blue moves by
// 100 * 48 / 192 = 25. With d = -64 the blue moves by -6400 / 192, truncated to -33.
Color ShiftColor(Color c, int d, bool proportional) {
  int r = colorRed(c) + d;
  int g = colorGreen(c) + d;
  int b = colorBlue(c);
  b += proportional ? (b * d) / 192 : d;
  return rgb(r, g, b);  // rgb() clamps each component to 0..255
}

// The upper bound comes from limit and the lower bound is always 0: (200, 10, 10) shifted by
// (+100, -20, 0) under a limit of (250, 250, 250) gives (250, 0, 10).
Color AdjustColorClamped(Color c, int dR, int dG, int dB, Color limit) {
  return rgb(std::clamp(colorRed(c) + dR, 0, colorRed(limit)), std::clamp(colorGreen(c) + dG, 0, colorGreen(limit)),
             std::clamp(colorBlue(c) + dB, 0, colorBlue(limit)));
}

void DerivePalette(CommandModel& m, const SystemColors& colors) {
  ButtonPalette& p = m.palette;
  switch (m.ColorScheme) {
    case 2:
      // Scheme 2 builds the bevel around BackColor. A BackColor of (100, 100, 100) gives a shadow
      // of (36, 36, 36) and a dark shadow clamped to (0, 0, 0).
      p.FaceColor = m.BackColor;
      p.LightColor = ShiftColor(m.BackColor, 31, false);
      p.HighlightColor = ShiftColor(m.BackColor, 47, false);
      p.ShadowColor = ShiftColor(m.BackColor, -64, false);
      p.DarkShadowColor = ShiftColor(m.BackColor, -192, false);
      p.TextColor = m.ForeColor;
      break;
    case 3:
      p.FaceColor = rgb(192, 192, 192);
      p.LightColor = rgb(223, 223, 223);
      p.HighlightColor = rgb(255, 255, 255);
      p.ShadowColor = rgb(128, 128, 128);
      p.DarkShadowColor = rgb(0, 0, 0);
      p.TextColor = rgb(0, 0, 0);
      m.OfficeXpFillColor = rgb(236, 233, 216);
      m.OfficeXpFrameColor = rgb(172, 169, 154);
      m.OfficeXpMousemoveFillColor = rgb(193, 210, 238);
      m.OfficeXpMousemoveFrameColor = rgb(49, 105, 198);
      break;
    default:
      p.FaceColor = colors.sysColor(kColorButtonFace);
      p.LightColor = colors.sysColor(kColorLight3d);
      p.HighlightColor = colors.sysColor(kColorButtonHighlight);
      p.ShadowColor = colors.sysColor(kColorButtonShadow);
      p.DarkShadowColor = colors.sysColor(kColorDarkShadow3d);
      p.TextColor = m.ForeColor;
      if (m.ButtonType == 4) {
        m.MidColor = rgb(197, 197, 197);
        m.EndColor = rgb(238, 238, 238);
        m.MouseMoveMidColor = rgb(123, 167, 211);
        m.MouseMoveEndColor = rgb(210, 245, 251);
        m.MouseDownMidColor = rgb(227, 167, 105);
        m.MouseDownEndColor = rgb(252, 220, 199);
      }
      break;
  }
}

WindowShape BuildRegion(const CommandModel& m) {
  WindowShape shape;
  shape.width = m.ClientWidth;
  shape.height = m.ClientHeight;
  switch (m.ButtonType) {
    case 3:
    case 4:
    case 8:
    case 9: {
      int w = m.ClientWidth, h = m.ClientHeight;
      // Three pixels go at each corner; with w = 75 the top-right corner loses (73, 0), (74, 0)
      // and (74, 1).
      shape.removedPixels = {{0, 0},         {1, 0},         {0, 1},         {w - 2, 0},
                             {w - 1, 0},     {w - 1, 1},     {0, h - 1},     {1, h - 1},
                             {0, h - 2},     {w - 2, h - 1}, {w - 1, h - 1}, {w - 1, h - 2}};
      break;
    }
    default:
      break;
  }
  return shape;
}

namespace {


std::string lowerKey(char32_t c) {
  // Only ASCII A to Z are lowered. Other code points pass through, are encoded to UTF-16 (as a
  // surrogate pair above 0xFFFF) and then to UTF-8.
  if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
  std::u16string wide;
  if (c >= 0x10000) {
    wide.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    wide.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
  } else {
    wide.push_back(static_cast<char16_t>(c));
  }
  return utf16ToUtf8(wide);
}

}  // namespace

std::string UpdateAccessKey(const std::string& caption) {
  std::u32string text = utf8ToCodePoints(caption);
  if (text.size() < 2) return {};
  size_t p = text.find(U'&');
  // Examples: "&Save" gives "s", "a&&b&c" skips the literal pair and gives "c", and a trailing "&"
  // or "&&x" gives none.
  if (p == std::u32string::npos || p + 1 >= text.size()) return {};
  if (text[p + 1] != U'&') return lowerKey(text[p + 1]);
  // "&&" is a literal ampersand: only the next marker counts, and only once.
  size_t q = text.find(U'&', p + 2);
  if (q == std::u32string::npos || q + 1 >= text.size()) return {};
  if (text[q + 1] != U'&') return lowerKey(text[q + 1]);
  return {};
}

}  // namespace tarnwick
