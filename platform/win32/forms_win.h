#pragma once
// The forms toolkit on real windows. What a window shows is a child window: list boxes and
// check boxes are the system's own, labels, pictures and panels are windows of ours that paint
// themselves, and hosted controls bring their own window. Windows are made when first needed,
// which keeps start-up short (under Wine each child window costs a millisecond or more to make
// and as much to show): a decorative picture is drawn by its container and never has a window;
// the labels, lists, check boxes and pictures of a panel get theirs when the panel is first
// shown on a shown window, and a picture hidden when its window is built when it is first
// shown. Until then the control keeps what its window would hold. This header is what a hosted
// control's Win32 side needs (the widget base over its window); the toolkit itself is made by
// makeWin32Forms().
#include <windows.h>

#include "platform/dpi.h"
#include "platform/forms.h"
#include "platform/win32/window_proc_win.h"

namespace tarnwick::forms {

// Where a control's container is and at what display scale its window is laid out. Places in the
// definitions and in the widgets' bounds are 96-DPI pixels of the container; on the screen they
// are scaled at the window's DPI with the edges rounded from the window's origin, so controls that
// share an edge at 96 share it at every scale, whatever panel holds them.
class Placement {
 public:
  virtual ~Placement() = default;
  virtual int dpi() const = 0;
  // A place in the container's 96-DPI pixels as its client pixels, and back.
  virtual Rect toDevice(const Rect& place) const = 0;
  virtual Rect toPlace(const Rect& device) const = 0;
};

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
  // A control its container draws (it has no window): paints itself within `area` of the
  // container's client coordinates when it is shown.
  virtual void paintOnContainer(HDC dc, const RECT& area) {}
  // Its window, or the window it would have been made in, has gone.
  virtual void windowGone() { hwnd_ = nullptr; }
  // Its container is on the screen for the first time: a control without a window makes it now
  // if it is to be shown.
  virtual void containerShown() {}
  // Its window was laid out again at another display scale (its place is already scaled): the
  // control takes its fonts and pictures at the new scale.
  virtual void dpiChanged() {}
  // The display scale its window is laid out at.
  int displayDpi() const { return placement_ ? placement_->dpi() : kBaseDpi; }
  // Given by the toolkit when the control is handed to its container.
  virtual void setPlacement(const Placement* placement) { placement_ = placement; }
  // The messages of the toolkit's own windows.
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

 protected:
  const Placement* placement_ = nullptr;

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

  bool visible() const override {
    if (unmade_) return unmade_->visible;
    return hwnd_ && (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0;
  }
  void setVisible(bool visible) override {
    if (unmade_) {
      if (unmade_->visible == visible) return;
      const Rect place = unmade_->bounds;
      unmade_->visible = visible;
      unmadeChanged(place);
    } else if (hwnd_) {
      ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
    }
  }
  bool enabled() const override {
    if (unmade_) return unmade_->enabled;
    return hwnd_ && IsWindowEnabled(hwnd_);
  }
  void setEnabled(bool enabled) override {
    if (unmade_) unmade_->enabled = enabled;
    else if (hwnd_) EnableWindow(hwnd_, enabled ? TRUE : FALSE);
  }
  // A control's place in its container's 96-DPI pixels; a window's in screen pixels.
  Rect bounds() const override {
    if (unmade_) return unmade_->bounds;
    RECT r{};
    if (!hwnd_ || !GetWindowRect(hwnd_, &r)) return Rect{};
    if (!(GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_CHILD)) return Rect{r.left, r.top, r.right, r.bottom};
    MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
    const Rect device{r.left, r.top, r.right, r.bottom};
    return placement_ ? placement_->toPlace(device) : device;
  }
  void setBounds(const Rect& b) override {
    if (unmade_) {
      const Rect place = unmade_->bounds;
      unmade_->bounds = b;
      unmadeChanged(place);
    } else if (hwnd_) {
      const bool child = (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_CHILD) != 0;
      const Rect d = child && placement_ ? placement_->toDevice(b) : b;
      SetWindowPos(hwnd_, nullptr, d.left, d.top, d.right - d.left, d.bottom - d.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  void windowGone() override {
    hwnd_ = nullptr;
    unmade_.reset();
  }

 protected:
  // A hosted control, or the system's own control, hands over the window that was made for it.
  void attach(HWND hwnd) { hwnd_ = hwnd; }

  // What the window of a control without one (yet) would hold; empty once it has a window, or
  // once its container's window has gone.
  struct Unmade {
    bool visible;
    bool enabled;
    Rect bounds;  // in the container's client coordinates
  };
  std::optional<Unmade> unmade_;
  // Visibility or place of a control without a window changed; `before`: its place until then.
  virtual void unmadeChanged(const Rect& before) {}
};

// Tab order for a control of a toolkit window (a hosted button's arrows and Tab): the focus goes
// from `from` to the next (or previous) tab stop of its top-level window, as Tab moves it there.
void moveFocusFrom(HWND from, bool forward);

}  // namespace tarnwick::forms
