#pragma once
#include <windows.h>

namespace tarnwick {

// WM_NCPAINT for a window without border, caption or scroll bar has nothing to draw, yet under
// Wine DefWindowProc still takes a window DC for it: about 1.5 ms a child window when a window
// first shows, a third of the main window's start. The toolkit's windows and the command
// button answer it themselves when this says so.
inline bool emptyNonClientPaint(HWND hwnd, UINT message) {
  if (message != WM_NCPAINT) return false;
  RECT window{}, client{};
  if (!GetWindowRect(hwnd, &window) || !GetClientRect(hwnd, &client)) return false;
  return window.right - window.left == client.right && window.bottom - window.top == client.bottom;
}

}  // namespace tarnwick
