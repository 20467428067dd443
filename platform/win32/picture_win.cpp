/*
 * Sets up pictures either with a window at build or as an unmade record of visibility, enablement
 * and bounds, and the same test in buildPicture decides which. While unmade, a visible picture is
 * drawn by its container through paintOnContainer, and redrawOnContainer invalidates its place
 * there. unmadeChanged and containerShown turn a non-decorative one into a window through
 * makeWindow, after which WM_PAINT draws it. Both routes share paint, which fills the back colour
 * around the image and then draws the image.
 */
#include "platform/win32/toolkit_internal_win.h"

namespace tarnwick::forms {
namespace {

// An image on its back colour, with pointer events: the skin's caption strips and image buttons.
// A decorative one is drawn by its container and never has a window; another gets its window
// when it is first shown on a container on the screen (most of the hover and pressed states of
// image buttons never are).
class Win32Picture final : public HwndWidget<Picture> {
 public:
  Win32Picture(const ControlSite& site)
      : HwndWidget<Picture>(site.definition),
        container_(site.container),
        form_(site.form),
        caption_(site.spec.caption),
        backColor_(site.spec.backColor),
        decorative_(site.spec.decorative),
        tabStop_(site.spec.tabStop) {
    const FormControl& c = site.definition;
    // This test matches the one in buildPicture, so each picture either gets its window there or
    // keeps an unmade_ record here, never both.
    if (decorative_ || !makeAtBuild(site)) {
      unmade_ = Unmade{site.spec.visible, site.spec.enabled, Rect{c.left, c.top, c.left + c.width, c.top + c.height}};
    }
  }
  ImagePtr image() const override { return image_; }
  void setImage(ImagePtr image) override {
    checkWin32Image(image, "the picture \"" + name() + "\"");
    image_ = std::move(image);
    if (unmade_) {
      // An unmade picture has no window to invalidate, so its place on the container is repainted
      // and paintOnContainer draws the new image; a hidden one needs nothing.
      if (unmade_->visible) redrawOnContainer(unmade_->bounds);
      return;
    }
    if (!hwnd_) return;
    // Repaint the picture and any transparent label above it.
    RECT place = childRect(hwnd_);
    RedrawWindow(GetParent(hwnd_), &place, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
  void paintBeneath(HDC dc, const RECT& place) override { paint(dc, place); }
  void paintOnContainer(HDC dc, const RECT& area) override {
    // Once the picture has a window, that window paints it, so the container draws only unmade,
    // visible pictures.
    if (!unmade_ || !unmade_->visible) return;
    // The kept bounds are in layout units; toDevice turns them into the container's pixels, the
    // units of the paint area.
    const Rect b = container_.toDevice(unmade_->bounds);
    const RECT place{b.left, b.top, b.right, b.bottom};
    RECT overlap{};
    if (!IntersectRect(&overlap, &place, &area)) return;
    const int saved = SaveDC(dc);
    // The clip keeps the fill and image inside the part being repainted, and RestoreDC undoes it
    // for the container's other drawing.
    IntersectClipRect(dc, overlap.left, overlap.top, overlap.right, overlap.bottom);
    paint(dc, place);
    RestoreDC(dc, saved);
  }
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Pointer messages and WM_CAPTURECHANGED end here; only other messages reach the switch.
    if (handlePointerMessage(hwnd_, *this, clicks_, displayDpi(), message, wParam, lParam)) return 0;
    switch (message) {
      case WM_ERASEBKGND:
        // WM_PAINT covers the whole client area itself, so the separate erase is skipped.
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        RECT client{};
        GetClientRect(hwnd_, &client);
        paint(dc, client);
        if (GetFocus() == hwnd_) {
          RECT focus = client;
          const int inset = scaleToDpi(2, displayDpi());
          InflateRect(&focus, -inset, -inset);
          DrawFocusRect(dc, &focus);
        }
        EndPaint(hwnd_, &ps);
        return 0;
      }
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        // Repainting on both focus changes draws or removes the focus rectangle.
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
      case WM_GETDLGCODE:
        // Arrow keys then arrive as WM_KEYDOWN rather than moving focus between controls.
        return DLGC_WANTARROWS;
      case WM_KEYDOWN:
        if (onKeyDown && onKeyDown(static_cast<int>(wParam))) return 0;
        // A key held down repeats: one click per press.
        if ((wParam == VK_RETURN || wParam == VK_SPACE) && !(lParam & (1 << 30)) && onClick) onClick();
        return 0;
      default:
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
  }

 private:
  void unmadeChanged(const Rect& before) override {
    if (decorative_) {
      // A decorative picture is drawn by its container, so the old place is repainted to clear it
      // and the new one to draw it.
      redrawOnContainer(before);
      redrawOnContainer(unmade_->bounds);
    } else if (unmade_->visible && container_.childrenMade()) {
      makeWindow();
    }
  }
  void containerShown() override {
    if (unmade_ && unmade_->visible && !decorative_) makeWindow();
  }

  void makeWindow() {
    // The state is copied out before reset, which ends the unmade record the window is built from.
    const Unmade state = *unmade_;
    unmade_.reset();
    hwnd_ = createLaterWindow(container_, *this, kPictureClass, style(), 0, this, caption_, state.bounds,
                              state.visible, state.enabled);
    form_.adoptWindow(*this);
  }

  DWORD style() const { return tabStop_ ? WS_TABSTOP : 0; }

  void redrawOnContainer(const Rect& at) {
    HWND container = container_.containerWindow();
    if (!container) return;
    const Rect b = container_.toDevice(at);
    const RECT place{b.left, b.top, b.right, b.bottom};
    RedrawWindow(container, &place, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }

  void paint(HDC dc, const RECT& place) {
    int saved = SaveDC(dc);
    // The image's rectangle is left out of the fill, so those pixels are written once, by
    // paintImage.
    if (image_) ExcludeClipRect(dc, place.left, place.top, place.left + image_->width(), place.top + image_->height());
    fillRect(dc, place, backColor_);
    RestoreDC(dc, saved);
    paintImage(dc, image_, place.left, place.top, place);
  }

  Container& container_;
  Win32Form& form_;
  std::string caption_;
  ImagePtr image_;
  Color backColor_;
  bool decorative_;
  bool tabStop_;
  ClickTracker clicks_;
};

}  // namespace

void buildPicture(const ControlSite& site) {
  auto picture = std::make_unique<Win32Picture>(site);
  if (!site.spec.decorative && makeAtBuild(site))
    site.createWindow(kPictureClass, site.spec.tabStop ? WS_TABSTOP : 0, 0, picture.get());
  Win32Node* node = picture.get();
  site.adopt(std::move(picture), node);
}

}  // namespace tarnwick::forms
