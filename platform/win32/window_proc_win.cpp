/*
 * Routes each message of the program's windows to the WindowHandler stored in the window's
 * GWLP_USERDATA. WM_NCCREATE installs it from the creation parameters. WM_NCDESTROY is handled and
 * then the link is cleared. Any exception a handler throws is caught here and kept in one static
 * slot. rethrowDeferredFailure takes the failure from that slot, clears it and throws it.
 */
#include "platform/win32/window_proc_win.h"

#include <utility>

#include "platform/win32/non_client_win.h"

namespace tarnwick {

WindowHandler* WindowHandler::of(HWND hwnd) {
  return hwnd ? reinterpret_cast<WindowHandler*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)) : nullptr;
}

HWND WindowHandler::forgetWindow() {
  HWND hwnd = std::exchange(hwnd_, nullptr);
  if (hwnd) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  return hwnd;
}

LRESULT CALLBACK WindowHandler::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    if (message == WM_NCCREATE) {
      auto* handler = static_cast<WindowHandler*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      handler->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handler));
    }
    WindowHandler* handler = of(hwnd);
    // Messages that come before WM_NCCREATE, or after the link is cleared, find no handler and get
    // default handling.
    if (!handler) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (emptyNonClientPaint(hwnd, message)) return 0;
    if (message == WM_NCDESTROY) {
      LRESULT r = handler->handleMessage(message, wParam, lParam);
      // Clearing the link afterwards makes of(hwnd) return null for any later message and makes
      // hwnd() null.
      handler->forgetWindow();
      return r;
    }
    return handler->handleMessage(message, wParam, lParam);
  } catch (...) {
    forms::deferHandlerFailure(std::current_exception());
    return 0;
  }
}

namespace forms {
namespace {

std::exception_ptr& deferredFailure() {
  static std::exception_ptr failure;  // one user-interface thread
  return failure;
}

}  // namespace

void deferHandlerFailure(std::exception_ptr failure) noexcept {
  // Only an empty slot takes a failure, so later failures are dropped until the first one is
  // rethrown.
  if (!deferredFailure()) deferredFailure() = std::move(failure);
}

void rethrowDeferredFailure() {
  // The slot is cleared before the throw, so each failure is thrown only once.
  if (std::exception_ptr f = std::exchange(deferredFailure(), nullptr)) std::rethrow_exception(f);
}

}  // namespace forms
}  // namespace tarnwick
