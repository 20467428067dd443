/*
 * Implements the Win32 label, which paints its own caption into an off-screen bitmap on WM_PAINT.
 * Each setter only stores the value and invalidates the window. A label that is not made at build
 * time keeps its visibility, enabled state and bounds in unmade_ until it is visible and its
 * container's children are made; only then is its window created and adopted by the form.
 * buildLabel creates the object, makes the window at once when the site asks for it, and hands
 * ownership to the site.
 */
#include <string>

#include "platform/win32/toolkit_internal_win.h"
#include "platform/win32/wide_win.h"

namespace tarnwick::forms {
namespace {

// Text of our own drawing: a transparent label shows what lies beneath it (the skin, the
// pictures and panels below it), and a link label takes clicks under the hand pointer.
class Win32Label final : public HwndWidget<Label> {
 public:
  Win32Label(const ControlSite& site)
      : HwndWidget<Label>(site.definition),
        toolkit_(site.toolkit),
        form_(site.form),
        container_(site.container),
        spec_(site.spec),
        caption_(site.spec.caption),
        foreColor_(site.spec.foreColor),
        underline_(site.spec.underline),
        font_(site.spec.font) {
    const FormControl& c = site.definition;
    if (!makeAtBuild(site)) {
      // Bounds come from position plus size: a control at 10,20 that is 50 by 15 waits with
      // Rect{10, 20, 60, 35}.
      unmade_ = Unmade{site.spec.visible, site.spec.enabled, Rect{c.left, c.top, c.left + c.width, c.top + c.height}};
    }
  }

  std::string caption() const override { return caption_; }
  void setCaption(const std::string& caption) override {
    caption_ = caption;
    // Without a window the caption lives only in caption_, which makeWindow passes on when it
    // creates the window.
    if (hwnd_) SetWindowTextW(hwnd_, toWide(caption).c_str());
    redraw();
  }
  Color foreColor() const override { return foreColor_; }
  void setForeColor(Color color) override {
    foreColor_ = color;
    redraw();
  }
  bool underline() const override { return underline_; }
  void setUnderline(bool underline) override {
    if (underline_ == underline) return;
    underline_ = underline;
    redraw();
  }
  FontSpec font() const override { return font_; }
  void setFont(const FontSpec& font) override {
    font_ = font;
    redraw();
  }

  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The shared pointer handler sees each message first, and a message it handles ends here with
    // 0.
    if (handlePointerMessage(hwnd_, *this, clicks_, displayDpi(), message, wParam, lParam)) return 0;
    switch (message) {
      case WM_ERASEBKGND:
        // Claims the erase as done, because paint covers the whole client area from its buffer.
        return 1;
      case WM_PAINT:
        paint();
        return 0;
      case WM_SETCURSOR:
        // Only over the client area; on other hit tests the default cursor from DefWindowProcW
        // stays.
        if (spec_.handPointer && LOWORD(lParam) == HTCLIENT) {
          SetCursor(toolkit_.handPointer(displayDpi()));
          return TRUE;
        }
        break;
      case WM_ENABLE:
        // The enabled state picks the text colour, so the label repaints; the message still goes
        // on to DefWindowProcW.
        redraw();
        break;
      case WM_GETDLGCODE:
        // A label as the system's static text: accessibility names the control after it by it.
        return DLGC_STATIC;
      default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

  void dpiChanged() override { redraw(); }

 private:
  void unmadeChanged(const Rect&) override {
    if (unmade_->visible && container_.childrenMade()) makeWindow();
  }
  void containerShown() override {
    if (unmade_ && unmade_->visible) makeWindow();
  }
  void makeWindow() {
    // Copied first, because the reset destroys the stored state that the creation call below still
    // needs.
    const Unmade state = *unmade_;
    unmade_.reset();
    hwnd_ = createLaterWindow(container_, *this, kLabelClass, 0, 0, this, caption_, state.bounds, state.visible,
                              state.enabled);
    form_.adoptWindow(*this);
  }
  void redraw() {
    // FALSE asks for no erase, because paint fills every pixel itself.
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
  }
  void paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int w = client.right;
    const int h = client.bottom;
    // Text and background are put together off screen and reach the window in one BitBlt. With an
    // empty client area or a failed allocation nothing is drawn, but BeginPaint and EndPaint still
    // pair up.
    UniqueMemoryDc buffer(CreateCompatibleDC(dc));
    UniqueHbitmap bitmap(w > 0 && h > 0 ? CreateCompatibleBitmap(dc, w, h) : nullptr);
    if (buffer && bitmap) {
      SelectGuard selectBitmap(buffer.get(), bitmap.get());
      if (spec_.transparent) {
        RECT place = childRect(hwnd_);
        // Shifting the viewport by the label's place lets the container paint in its own
        // coordinates: for a label at (30,40), container point (30,40) lands at buffer (0,0). The
        // reset puts the text back in client coordinates.
        SetViewportOrgEx(buffer.get(), -place.left, -place.top, nullptr);
        container_.paintBehind(buffer.get(), place, this);
        SetViewportOrgEx(buffer.get(), 0, 0, nullptr);
      } else {
        fillRect(buffer.get(), client, spec_.backColor);
      }
      // This guard is destroyed before the bitmap guard, the bitmap and the buffer, so both of the
      // buffer's original objects are back before the buffer is deleted. The toolkit's font is not
      // deleted here.
      SelectGuard selectFont(buffer.get(), toolkit_.font(font_, displayDpi(), underline_));
      SetBkMode(buffer.get(), TRANSPARENT);
      // A disabled label draws in the system's gray text colour instead of its own colour.
      SetTextColor(buffer.get(), IsWindowEnabled(hwnd_) ? colorref(foreColor_) : GetSysColor(COLOR_GRAYTEXT));
      // No prefix processing: captions show registry keys, where "&" is an ordinary character.
      UINT format = DT_NOPREFIX | DT_EXPANDTABS | (spec_.wordWrap ? DT_WORDBREAK : 0);
      if (spec_.alignment == TextAlignment::Right) format |= DT_RIGHT;
      if (spec_.alignment == TextAlignment::Center) format |= DT_CENTER;
      std::wstring text = toWide(caption_);
      DrawTextW(buffer.get(), text.c_str(), static_cast<int>(text.size()), &client, format);
      BitBlt(dc, 0, 0, w, h, buffer.get(), 0, 0, SRCCOPY);
    }
    EndPaint(hwnd_, &ps);
  }

  Win32Toolkit& toolkit_;
  Win32Form& form_;
  Container& container_;
  ControlSpec spec_;
  std::string caption_;
  Color foreColor_;
  bool underline_;
  FontSpec font_;
  ClickTracker clicks_;
};

}  // namespace

void buildLabel(const ControlSite& site) {
  auto label = std::make_unique<Win32Label>(site);
  // The constructor only chose whether to wait; here the window is made with label.get() as its
  // pointer.
  if (makeAtBuild(site)) site.createWindow(kLabelClass, 0, 0, label.get());
  // The raw pointer is taken before the move empties label.
  Win32Node* node = label.get();
  site.adopt(std::move(label), node);
}

}  // namespace tarnwick::forms
