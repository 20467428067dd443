/*
 * Turns raw mouse messages into PointerMessage values and runs a widget's pointer events from
 * them. handlePointerMessage decodes, rescales the position to 96-DPI units and dispatches. Along
 * the way it drives ClickTracker: a press captures the pointer, and a release decides the click in
 * device pixels before the events run. WM_CAPTURECHANGED cancels a pending click.
 */
#include "platform/win32/pointer_input_win.h"

#include "platform/dpi.h"

#include <windowsx.h>

#include <utility>

namespace tarnwick::forms {
namespace {

// For example, MK_LBUTTON | MK_MBUTTON gives kPointerLeft | kPointerMiddle.
int heldButtons(WPARAM keys) {
  int b = 0;
  if (keys & MK_LBUTTON) b |= kPointerLeft;
  if (keys & MK_RBUTTON) b |= kPointerRight;
  if (keys & MK_MBUTTON) b |= kPointerMiddle;
  return b;
}

int pointerModifiers(WPARAM keys) {
  int m = 0;
  if (keys & MK_SHIFT) m |= kModifierShift;
  if (keys & MK_CONTROL) m |= kModifierCtrl;
  // A negative GetKeyState means the key is down, since the high bit is set.
  if (GetKeyState(VK_MENU) < 0) m |= kModifierAlt;
  return m;
}

}  // namespace

std::optional<PointerMessage> decodePointer(UINT message, WPARAM wParam, LPARAM lParam) {
  PointerAction action;
  int button;
  switch (message) {
    case WM_MOUSEMOVE: action = PointerAction::Move; button = heldButtons(wParam); break;
    case WM_LBUTTONDOWN: action = PointerAction::Press; button = kPointerLeft; break;
    case WM_RBUTTONDOWN: action = PointerAction::Press; button = kPointerRight; break;
    case WM_MBUTTONDOWN: action = PointerAction::Press; button = kPointerMiddle; break;
    case WM_LBUTTONDBLCLK: action = PointerAction::DoublePress; button = kPointerLeft; break;
    case WM_RBUTTONDBLCLK: action = PointerAction::DoublePress; button = kPointerRight; break;
    case WM_MBUTTONDBLCLK: action = PointerAction::DoublePress; button = kPointerMiddle; break;
    case WM_LBUTTONUP: action = PointerAction::Release; button = kPointerLeft; break;
    case WM_RBUTTONUP: action = PointerAction::Release; button = kPointerRight; break;
    case WM_MBUTTONUP: action = PointerAction::Release; button = kPointerMiddle; break;
    default: return std::nullopt;
  }
  const Point at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // held comes from wParam, which for a release no longer includes the button just let go.
  return PointerMessage{action, PointerEvent{at, button, pointerModifiers(wParam)}, heldButtons(wParam)};
}

int keyboardModifiers() {
  int m = 0;
  if (GetKeyState(VK_SHIFT) < 0) m |= kModifierShift;
  if (GetKeyState(VK_CONTROL) < 0) m |= kModifierCtrl;
  if (GetKeyState(VK_MENU) < 0) m |= kModifierAlt;
  return m;
}

void ClickTracker::press(HWND hwnd, int button) {
  // Only a left press arms a click; any press captures, so the release arrives even off the
  // window.
  SetCapture(hwnd);
  if (button == kPointerLeft) leftPressed_ = true;
}

bool ClickTracker::release(HWND hwnd, const PointerMessage& released) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const POINT pt{released.event.position.x, released.event.position.y};
  // The short-circuit leaves the flag alone for other buttons; exchange clears it, so one left
  // press yields at most one click, and only when released inside the client rectangle.
  const bool clicked =
      released.event.button == kPointerLeft && std::exchange(leftPressed_, false) && PtInRect(&client, pt);
  // Releasing the capture reports a capture change; the click is decided before it.
  if (released.held == 0 && GetCapture() == hwnd) ReleaseCapture();
  return clicked;
}

bool handlePointerMessage(HWND hwnd, PointerEvents& events, ClickTracker& clicks, int dpi, UINT message,
                          WPARAM wParam, LPARAM lParam) {
  if (message == WM_CAPTURECHANGED) {
    // Losing the capture means the release may never come here, so the pending click is dropped;
    // the message is treated as handled.
    clicks.cancel();
    return true;
  }
  std::optional<PointerMessage> m = decodePointer(message, wParam, lParam);
  if (!m) return false;
  const Point device = m->event.position;
  // The device position is kept for the click test; the events get the position unscaled from the
  // window's DPI.
  m->event.position = unscaleFromDpi(device, dpi);
  switch (m->action) {
    case PointerAction::Move:
      if (events.onPointerMove) events.onPointerMove(m->event);
      return true;
    case PointerAction::Press:
      clicks.press(hwnd, m->event.button);
      if (events.onPointerDown) events.onPointerDown(m->event);
      return true;
    case PointerAction::Release: {
      PointerMessage onScreen = *m;
      onScreen.event.position = device;  // the click is judged over the window's own pixels
      // The click is decided before onPointerUp, which may move, hide or destroy the window.
      const bool clicked = clicks.release(hwnd, onScreen);
      if (events.onPointerUp) events.onPointerUp(m->event);
      // IsWindow skips the click when onPointerUp destroyed the window.
      if (clicked && IsWindow(hwnd) && events.onClick) events.onClick();
      return true;
    }
    case PointerAction::DoublePress:
      // A double press returns false, so the caller handles the message.
      break;  // the toolkit's window classes do not ask for double clicks
  }
  return false;
}

}  // namespace tarnwick::forms
