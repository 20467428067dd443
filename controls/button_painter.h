#pragma once
// The painter behind PaintButton, shared by the themed and classic looks (paint_button.cpp)
// and the banded, glass and flat looks (paint_styles.cpp). Internal to the controls folder.
#include "controls/command_model.h"
#include "platform/button_host.h"
#include "platform/surface.h"

namespace tarnwick {

class ButtonPainter {
 public:
  ButtonPainter(CommandModel& model, Surface& surface, ButtonHost& host)
      : m_(model), s_(surface), host_(host), w_(model.ClientWidth), h_(model.ClientHeight) {}

  void paintLook(int state);

  // Primitives, in the control's pixel coordinates.
  void DrawRect(int x, int y, int cx, int cy, Color color, bool frameOnly);
  void DrawLine(int x1, int y1, int x2, int y2, Color color) { s_.drawLine(x1, y1, x2, y2, color); }
  void DrawPixel(int x, int y, Color color) { s_.setPixel(x, y, color); }
  void DrawRoundOutline(Color line, Color corner);
  void DrawFocusFrame();
  void DrawFadeToWhite(int r0, int g0, int b0, int firstRow, int lastRow, int step);
  void DrawBandGradient(Color mid, Color border, Color end, int percent, bool flat);
  void DrawGlassGradient(Color mid, Color border, Color end, int percent);

 private:
  // Focus marks: F for the focus alone, M also for the container's default button. The
  // focus flag already includes ShowFocusRect while a paint runs.
  bool focusMark() const { return m_.HasFocus; }
  bool focusOrDefaultMark() const { return m_.ShowFocusRect && (m_.HasFocus || host_.isDefaultButton()); }

  void captionUp();
  void captionDown();
  // Lines a caption wider than the control needs at one line per control width.
  int wrappedLines(const TextExtent& extent) const;

  void hoverFrame(Color color);
  void focusHighlight(Color k1, Color k2, Color k3, Color k4, Color k5, bool classic);
  void raisedBevel();

  void upThemed();
  void upClassic();
  void upBanded();
  void upGlass();
  void upFlat();
  void downThemed();
  void downClassic();
  void downBanded();
  void downGlass();
  void downFlat();
  void disabledThemed();
  void disabledClassic();
  void disabledBanded();
  void disabledGlass();
  void disabledFlat();

  CommandModel& m_;
  Surface& s_;
  ButtonHost& host_;
  int w_;
  int h_;
  Color textColor_ = 0;  // what SetTextColor last set: the colour of the next caption
};

}  // namespace tarnwick
