#pragma once
// The forms toolkit on real windows. Everything a window shows is a child window: list boxes
// and check boxes are the system's own, labels, pictures and panels are windows of ours that
// paint themselves, and hosted controls bring their own window. This header is what a hosted
// control's Win32 side needs (the widget base over its window); the toolkit itself is made by
// makeWin32Forms().
#include <windows.h>

#include "platform/forms.h"
#include "platform/win32/window_proc_win.h"

namespace tarnwick::forms {

// A window of the toolkit or a hosted control's, as its container sees it. Its hwnd() is null
// once the screen window has gone (its window closed).
class Win32Node : public WindowHandler {
 public:
  virtual ~Win32Node() = default;

  // A WM_COMMAND notification the control sent its container.
  virtual void notify(UINT code) {}
  // WM_CTLCOLOR*: sets the text colours in `dc` and returns the background brush; null leaves
  // the system's colours.
  virtual HBRUSH controlColor(HDC dc) { return nullptr; }
  // Paints what the control shows at `place` (container coordinates) for a transparent label
  // that lies above it; controls that show nothing behind a label paint nothing.
  virtual void paintBeneath(HDC dc, const RECT& place) {}
  // WM_CONTEXTMENU that reached the container for this control: `at` in screen pixels, (-1, -1)
  // from the keyboard. True when the control took it.
  virtual bool contextMenu(POINT at) { return false; }
  // A list's key before the list acts on it (WM_VKEYTOITEM); true when it was used.
  virtual bool keyDown(int keyCode) { return false; }
  // The messages of the toolkit's own windows.
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

 private:
  friend class Win32Toolkit;
};

// The Widget part of a toolkit window: visibility, enabled state and place straight from the
// window. After the window has gone it reports hidden, disabled and an empty place, and its
// setters change nothing.
template <typename Interface>
class HwndWidget : public Interface, public Win32Node {
 public:
  explicit HwndWidget(const FormControl& definition) : Interface(definition) {}

  bool visible() const override { return hwnd_ && (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }
  void setVisible(bool visible) override {
    if (hwnd_) ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
  }
  bool enabled() const override { return hwnd_ && IsWindowEnabled(hwnd_); }
  void setEnabled(bool enabled) override {
    if (hwnd_) EnableWindow(hwnd_, enabled ? TRUE : FALSE);
  }
  Rect bounds() const override {
    RECT r{};
    if (!hwnd_ || !GetWindowRect(hwnd_, &r)) return Rect{};
    if (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_CHILD) MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
    return Rect{r.left, r.top, r.right, r.bottom};
  }
  void setBounds(const Rect& b) override {
    if (hwnd_)
      SetWindowPos(hwnd_, nullptr, b.left, b.top, b.right - b.left, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }

 protected:
  // A hosted control, or the system's own control, hands over the window that was made for it.
  void attach(HWND hwnd) { hwnd_ = hwnd; }
};

}  // namespace tarnwick::forms
