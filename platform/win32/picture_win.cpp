#include "platform/win32/toolkit_internal_win.h"

namespace tarnwick::forms {
namespace {

// An image on its back colour, with pointer events: the skin's caption strips and image buttons.
class Win32Picture final : public HwndWidget<Picture> {
 public:
  Win32Picture(const FormControl& d, const ControlSpec& spec) : HwndWidget<Picture>(d), backColor_(spec.backColor) {}
  ImagePtr image() const override { return image_; }
  void setImage(ImagePtr image) override {
    checkWin32Image(image, "the picture \"" + name() + "\"");
    image_ = std::move(image);
    if (!hwnd_) return;
    // Repaint the picture and any transparent label above it.
    RECT place = childRect(hwnd_);
    RedrawWindow(GetParent(hwnd_), &place, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
  void paintBeneath(HDC dc, const RECT& place) override { paint(dc, place); }
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (handlePointerMessage(hwnd_, *this, clicks_, message, wParam, lParam)) return 0;
    switch (message) {
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        RECT client{};
        GetClientRect(hwnd_, &client);
        paint(dc, client);
        EndPaint(hwnd_, &ps);
        return 0;
      }
      default:
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
  }

 private:
  void paint(HDC dc, const RECT& place) {
    int saved = SaveDC(dc);
    if (image_) ExcludeClipRect(dc, place.left, place.top, place.left + image_->width(), place.top + image_->height());
    fillRect(dc, place, backColor_);
    RestoreDC(dc, saved);
    paintImage(dc, image_, place.left, place.top, place);
  }

  ImagePtr image_;
  Color backColor_;
  ClickTracker clicks_;
};

}  // namespace

void buildPicture(const ControlSite& site) {
  auto picture = std::make_unique<Win32Picture>(site.definition, site.spec);
  site.createWindow(kPictureClass, 0, 0, picture.get());
  Win32Node* node = picture.get();
  site.adopt(std::move(picture), node);
}

}  // namespace tarnwick::forms
