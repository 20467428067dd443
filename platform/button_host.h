#pragma once
// What a self-painted control needs from the window that hosts it, and the system colours its
// palette reads. The Win32 host realises these on a real child window; the in-memory host
// records them so tests can see what the control asked for.
#include <string>
#include <vector>

#include "platform/surface.h"

namespace tarnwick {

// Platform system-colour indexes the button palette reads (the GetSysColor numbering).
enum SystemColorIndex : int {
  kColorButtonFace = 15,
  kColorButtonShadow = 16,
  kColorButtonText = 18,
  kColorButtonHighlight = 20,
  kColorDarkShadow3d = 21,
  kColorLight3d = 22,
};

class SystemColors {
 public:
  virtual ~SystemColors() = default;
  // Read at the moment of the call: the user may change the scheme while the program runs.
  virtual Color sysColor(int index) const = 0;
};

// A window shape as data: the client rectangle minus single pixels. Kept as a description so
// the control never holds a platform region the window may have taken over.
struct WindowShape {
  int width = 0;
  int height = 0;
  std::vector<Point> removedPixels;
  bool contains(int x, int y) const;
  bool operator==(const WindowShape&) const = default;
};

// Pointer position in client pixels; fractional only where a host scales its coordinates.
struct ClientPoint {
  double x = 0;
  double y = 0;
};

// The host's client area in its own scale, as the leave poll compares against it.
struct ClientArea {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

class ButtonHost {
 public:
  virtual ~ButtonHost() = default;

  // The 10 ms leave poll; starting a running timer changes nothing.
  virtual void startLeaveTimer() = 0;
  virtual void stopLeaveTimer() = 0;
  virtual ClientPoint cursorInClient() = 0;
  virtual ClientArea clientArea() = 0;

  // Gives the window its shape and asks for a redraw; replaces any shape given before.
  virtual void setWindowShape(const WindowShape& shape) = 0;
  virtual void enableWindow(bool enabled) = 0;
  // Moves the keyboard focus to the next (or previous) control of the containing window, as
  // Tab (or Shift+Tab) would.
  virtual void moveFocus(bool forward) = 0;
  // The surface's image changed and should be shown at the next repaint of the window.
  virtual void imageChanged() = 0;
  // Copies the surface's image to the screen now, not at the next repaint.
  virtual void presentNow() = 0;
  // Whether the containing window currently shows this control as its default button.
  virtual bool isDefaultButton() = 0;
  // The access key the control answers to together with the menu key; empty for none.
  virtual void setAccessKey(const std::string& key) = 0;
  // A property changed, so a designer would save the window definition again.
  virtual void propertyChanged(const char* name) = 0;
  virtual bool designMode() = 0;
  // The platform handle of the control's own window (0 where there is none).
  virtual uint64_t windowHandle() = 0;
  // The font of the containing window: the saved-settings default for "Font".
  virtual FontSpec ambientFont() = 0;
};

}  // namespace tarnwick
