#pragma once
// The data of one command button: its saved properties, its private input and paint state and
// its derived palette. The control (command.h) changes it; the painter (paint_button.h) reads
// it and writes back only what a paint leaves behind (state, caption, caption tops).
#include <cstdint>
#include <string>

#include "platform/button_host.h"
#include "platform/surface.h"

namespace tarnwick {

// `ButtonState` values.
constexpr int kStateUp = 0;
constexpr int kStateDown = 2;

struct ButtonPalette {
  Color FaceColor = 0;
  Color LightColor = 0;
  Color HighlightColor = 0;
  Color ShadowColor = 0;
  Color DarkShadowColor = 0;
  Color TextColor = 0;
  bool operator==(const ButtonPalette&) const = default;
};

struct CommandModel {
  // Saved properties. All zero until the control is given its defaults or loaded.
  Color BackColor = 0;
  Color ForeColor = 0;
  int16_t Percent = 0;
  Color MidColor = 0;
  Color EndColor = 0;
  Color MouseMoveMidColor = 0;
  Color MouseMoveEndColor = 0;
  Color MouseDownMidColor = 0;
  Color MouseDownEndColor = 0;
  Color OfficeXpFillColor = 0;
  Color OfficeXpFrameColor = 0;
  Color OfficeXpMousemoveFillColor = 0;
  Color OfficeXpMousemoveFrameColor = 0;
  bool Enabled = false;
  bool ShowFocusRect = false;
  FontSpec Font;
  int32_t ButtonType = 0;
  int32_t ColorScheme = 0;
  int32_t XpType = 0;
  std::string Caption;
  Color rectcolor = 0;

  // Private state.
  int ButtonState = kStateUp;
  bool IsHover = false;
  bool HasFocus = false;
  uint8_t LastButton = 1;
  uint8_t LastKey = 0;
  std::string LastCaption;
  int ClientWidth = 0;
  int ClientHeight = 0;
  Rect TextRectUp{0, 0, 0, 0};
  Rect TextRectDown{2, 2, 0, 0};
  Rect FocusRect{2, 2, -2, -2};
  WindowShape ButtonRegion;

  ButtonPalette palette;
};

// R, G and B each moved by d and clamped; with `proportional` the blue moves by B * d / 192
// instead, which keeps blue-heavy faces from washing out in the themed gradients.
Color ShiftColor(Color c, int d, bool proportional);
// Each component moved by its own amount and kept between 0 and the same component of limit.
Color AdjustColorClamped(Color c, int dR, int dG, int dB, Color limit);

// Fills `palette` from the colour scheme and, for the system and fixed-grey schemes, overwrites
// the stored colours those schemes dictate.
void DerivePalette(CommandModel& model, const SystemColors& colors);
// The window shape for the current size and `ButtonType`: the banded and glass styles (and 8
// and 9) lose three pixels at each corner so their rounded outline shows no square corner.
WindowShape BuildRegion(const CommandModel& model);
// The access key a caption gives (a lower-case character), or empty for none.
std::string UpdateAccessKey(const std::string& caption);

}  // namespace tarnwick
