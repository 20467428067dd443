#pragma once
// The one window procedure of the program's own windows (the toolkit's and the command
// button's), and what it does with a handler's failure.
#include <windows.h>

#include <exception>

namespace tarnwick {

// The object behind one of our windows. Register WindowHandler::windowProc as the class's
// procedure and pass the object (as a WindowHandler*) as CreateWindowExW's last argument: from
// WM_NCCREATE on, GWLP_USERDATA holds it and every message goes to handleMessage, WM_NCDESTROY
// last; then the window forgets the object and hwnd() is null.
class WindowHandler {
 public:
  // Null before the window is made and once it has gone.
  HWND hwnd() const { return hwnd_; }
  virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

  // The object behind `hwnd` while the window lives; null for a window of another procedure.
  static WindowHandler* of(HWND hwnd);
  // A handler that throws cannot unwind through the system's message dispatch: the failure
  // stops here and goes to forms::deferHandlerFailure.
  static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

 protected:
  WindowHandler() = default;
  ~WindowHandler() = default;
  WindowHandler(const WindowHandler&) = delete;
  WindowHandler& operator=(const WindowHandler&) = delete;

  // For an object that goes before its window: the window's messages from here on (its
  // destruction's among them) go to DefWindowProc. Returns the window, which is not destroyed.
  HWND forgetWindow();

  HWND hwnd_ = nullptr;
};

namespace forms {

// A handler's failure inside the system's message dispatch is kept here, and the toolkit's next
// message loop call (doEvents, showModal, runUntilClosed) throws it to its caller. The first
// failure wins.
void deferHandlerFailure(std::exception_ptr failure) noexcept;
void rethrowDeferredFailure();

}  // namespace forms
}  // namespace tarnwick
