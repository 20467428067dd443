#pragma once
// Pointer messages decoded once, for the toolkit's windows and the command button alike: the
// place, the button, the buttons held and the modifier keys, and the press that a release
// over the same window turns into a click.
#include <windows.h>

#include <optional>

#include "platform/forms.h"

namespace tarnwick::forms {

enum class PointerAction { Move, Press, DoublePress, Release };

struct PointerMessage {
  PointerAction action;
  // A move's `button` is the buttons held, a press's or release's the one that changed.
  PointerEvent event;
  int held = 0;  // the buttons still down after the message
};

// WM_MOUSEMOVE and WM_[LRM]BUTTON{DOWN,DBLCLK,UP} in client coordinates; nothing for other
// messages. Alt is read from the keyboard: mouse messages do not carry it.
std::optional<PointerMessage> decodePointer(UINT message, WPARAM wParam, LPARAM lParam);

// The modifier keys held now, for key messages, which carry none.
int keyboardModifiers();

// A press captures the pointer, so the release and the moves in between come back to the
// window even off its edges; a left release over the window after a left press on it is a click.
class ClickTracker {
 public:
  void press(HWND hwnd, int button);
  // True when the release completes a click. The capture goes once no button is down.
  bool release(HWND hwnd, const PointerMessage& released);
  // Something else took the pointer (a caption drag, a message box), or a second press of a
  // double click came: the press no longer ends in a click.
  void cancel() { leftPressed_ = false; }

 private:
  bool leftPressed_ = false;
};

// The toolkit's pointer widgets (labels, pictures, a window's surface): runs their events for
// a pointer message, or WM_CAPTURECHANGED. False for any other message. The events carry
// positions in 96-DPI pixels of the widget, its window being laid out at `dpi`.
bool handlePointerMessage(HWND hwnd, PointerEvents& events, ClickTracker& clicks, int dpi, UINT message,
                          WPARAM wParam, LPARAM lParam);

}  // namespace tarnwick::forms
