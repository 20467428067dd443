/*
 * Implements the forms toolkit on Win32. Win32Toolkit registers four window classes, turns a text
 * definition into a Win32Form, builds its children through Builder, and runs the message loops.
 * Every window of those classes goes through nodeProc, which finds the Win32Node kept in
 * GWLP_USERDATA and hands the message to its handleMessage. A handler's exception is caught there
 * and held in one slot until doEvents or loopUntilClosed rethrows it. Forms and panels share
 * Container, which routes control notifications through the form's handle map and repaints what
 * lies under transparent labels. Images are DIB sections, written directly wherever the bitmap's
 * layout allows.
 */
#include "platform/win32/forms_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <utility>

#include "platform/win32/gdi_handles_win.h"
#include "platform/win32/gdi_surface_win.h"
#include "platform/win32/non_client_win.h"
#include "platform/win32/wide_win.h"

namespace tarnwick::forms {

// ---- Handler failures ----

namespace {
// A function-local static, so the slot exists from its first use; it holds at most one pending
// exception.
std::exception_ptr& deferredFailure() {
  static std::exception_ptr failure;  // one user-interface thread
  return failure;
}
}  // namespace

void deferHandlerFailure(std::exception_ptr failure) noexcept {
  // Only the first failure is kept; any that arrive while one is pending are dropped. noexcept
  // lets the catch block in nodeProc call it without risk of a second throw.
  if (!deferredFailure()) deferredFailure() = std::move(failure);
}

void rethrowDeferredFailure() {
  // std::exchange empties the slot before the rethrow, so each failure is thrown once and the slot
  // is free for the next one.
  if (std::exception_ptr f = std::exchange(deferredFailure(), nullptr)) std::rethrow_exception(f);
}

namespace {

// Registered by the toolkit's constructor; handleTab recognises the program's own forms by the
// atom of kFormClass.
constexpr const wchar_t* kFormClass = L"TarnwickForm";
constexpr const wchar_t* kPanelClass = L"TarnwickPanel";
constexpr const wchar_t* kPictureClass = L"TarnwickPicture";
constexpr const wchar_t* kLabelClass = L"TarnwickLabel";

// Keeps only the low 24 bits, so 0xFF123456 becomes the COLORREF 0x123456.
COLORREF colorref(Color c) { return static_cast<COLORREF>(c & 0xFFFFFF); }

// The place of a child window in its parent's client coordinates.
RECT childRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  // Passing two points converts both corners of the rectangle from screen to parent-client
  // coordinates.
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// True only when every bit of `bits` is set; a null handle gives false.
bool hasStyle(HWND hwnd, LONG_PTR bits) { return hwnd && (GetWindowLongPtrW(hwnd, GWL_STYLE) & bits) == bits; }

void fillRect(HDC dc, const RECT& r, Color color) {
  // A brush is made and released on every call.
  UniqueHbrush brush(CreateSolidBrush(colorref(color)));
  FillRect(dc, &r, brush.get());
}

// Copies an image to (x, y) of `dc`, clipped to `clip`.
void paintImage(HDC dc, const ImagePtr& image, int x, int y, const RECT& clip);

// ---- Pointer input, shared by labels, pictures and a window's surface ----

int heldButtons(WPARAM keys) {
  // Maps the MK_ button flags of a mouse message to the toolkit's bits; Shift and Ctrl are read
  // separately by modifiers.
  int b = 0;
  if (keys & MK_LBUTTON) b |= kPointerLeft;
  if (keys & MK_RBUTTON) b |= kPointerRight;
  if (keys & MK_MBUTTON) b |= kPointerMiddle;
  return b;
}

int modifiers(WPARAM keys) {
  int m = 0;
  if (keys & MK_SHIFT) m |= kModifierShift;
  if (keys & MK_CONTROL) m |= kModifierCtrl;
  // Alt is not among the MK_ flags of a mouse message, so it comes from the key state; a negative
  // value means the key is down.
  if (GetKeyState(VK_MENU) < 0) m |= kModifierAlt;
  return m;
}

struct PointerState {
  // Set by a left press on this widget. It is cleared by the left release or by a loss of capture,
  // so it guards against a click when the press started elsewhere.
  bool leftPressed = false;
};

// Decodes one pointer message into the widget's events. The press captures the pointer, as a
// button does, so the release comes back here; a left release over the widget after a left
// press on it is a click.
bool pointerMessage(HWND hwnd, PointerEvents& events, PointerState& state, UINT message, WPARAM wParam,
                    LPARAM lParam) {
  // GET_X_LPARAM and GET_Y_LPARAM sign-extend, so while the pointer is captured, points to the
  // left of or above the widget arrive negative.
  const Point at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  int button = 0;
  bool down = false;
  switch (message) {
    case WM_MOUSEMOVE:
      // A move reports every button held rather than a single button.
      if (events.onPointerMove) events.onPointerMove(PointerEvent{at, heldButtons(wParam), modifiers(wParam)});
      return true;
    case WM_LBUTTONDOWN: button = kPointerLeft; down = true; break;
    case WM_RBUTTONDOWN: button = kPointerRight; down = true; break;
    case WM_MBUTTONDOWN: button = kPointerMiddle; down = true; break;
    case WM_LBUTTONUP: button = kPointerLeft; break;
    case WM_RBUTTONUP: button = kPointerRight; break;
    case WM_MBUTTONUP: button = kPointerMiddle; break;
    case WM_CAPTURECHANGED:
      // Something else took the pointer (a caption drag, a message box): no click from this press.
      state.leftPressed = false;
      return true;
    default:
      // Messages that are not pointer messages go back to the caller's own handling.
      return false;
  }
  if (down) {
    // Capture sends the release here even when the pointer has left the widget.
    SetCapture(hwnd);
    // Only a left press arms a click; right and middle presses report down and up only.
    if (button == kPointerLeft) state.leftPressed = true;
    if (events.onPointerDown) events.onPointerDown(PointerEvent{at, button, modifiers(wParam)});
    return true;
  }
  RECT client{};
  GetClientRect(hwnd, &client);
  POINT pt{at.x, at.y};
  // The short-circuit reaches std::exchange only on a left release, so a right release leaves the
  // armed left press alone. For example, a press at (5, 5) dragged out to (-3, 10) over a
  // 40-pixel-wide client fails PtInRect: no click is reported, but onPointerUp still runs.
  bool clicked = button == kPointerLeft && std::exchange(state.leftPressed, false) && PtInRect(&client, pt);
  // On a button-up, wParam lists the buttons still held. Capture is kept while any of them is
  // down, such as releasing the right button while the left is held.
  if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && GetCapture() == hwnd) ReleaseCapture();
  if (events.onPointerUp) events.onPointerUp(PointerEvent{at, button, modifiers(wParam)});
  // onPointerUp may already have destroyed the window, for example by closing the form, so a click
  // is reported only while the window still exists.
  if (clicked && IsWindow(hwnd) && events.onClick) events.onClick();
  return true;
}

}  // namespace

// ---- The toolkit ----

class Win32Form;

// The surface of a picture: GDI on a DIB section, whose fills and single pixels (written and
// read back) go straight to the bitmap's bits. A picture is painted once and then only copied
// to the screen, and the skin pictures are painted largely pixel by pixel (a blended edge reads
// each pixel and writes it back): through GDI that is a call per pixel, under Wine each a trip
// into its graphics driver, some 84,000 for the main window's skin and 71,000 for the scan
// window's. Lines, frames, the focus rectangle and text still go through GDI onto the same
// bitmap, each flushed at once: GDI may hold drawing back in a batch of the calling thread, and
// the bits must be whole for the direct access here and for the thread that shows the image,
// whichever thread painted it. The pixels are the ones GDI paints: a 32-bit DIB holds blue,
// green and red in the low three bytes of each pixel.
class ImageSurface final : public Surface {
 public:
  // Used by paintImage to copy the finished bitmap to a window's DC.
  const GdiSurface& gdi() const { return gdi_; }

  int width() const override { return gdi_.width(); }
  int height() const override { return gdi_.height(); }
  // After any resize, the direct path is chosen afresh. bits_ stays null unless the selected
  // bitmap is a DIB section of 32 bits per pixel with unpadded rows; GetObjectW fills a whole
  // DIBSECTION only for a DIB section. With a width of 100, for example, bmWidthBytes must be 400.
  void resize(int width, int height) override {
    gdi_.resize(width, height);
    bits_ = nullptr;
    DIBSECTION section{};
    HGDIOBJ bitmap = GetCurrentObject(gdi_.dc(), OBJ_BITMAP);
    if (gdi_.width() > 0 && gdi_.height() > 0 && GetObjectW(bitmap, sizeof section, &section) == sizeof section &&
        section.dsBm.bmBitsPixel == 32 && section.dsBm.bmWidthBytes == gdi_.width() * 4)
      bits_ = static_cast<uint32_t*>(section.dsBm.bmBits);
  }

  // Goes through fillRect so that clearing takes the direct path too.
  void clear(Color color) override { fillRect({0, 0, width(), height()}, color); }
  void fillRect(const Rect& rect, Color color) override {
    if (!bits_) return gdi_.fillRect(rect, color);
    // Clamps the rectangle to the bitmap; right and bottom are exclusive. For example, {-5, 2, 10,
    // 4} on an 8 x 8 image fills columns 0 to 7 of rows 2 and 3.
    const int left = std::max(rect.left, 0), right = std::min(rect.right, width());
    const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, height());
    if (left >= right || top >= bottom) return;
    // The colour is converted once, not once per pixel.
    const uint32_t pixel = pixelOf(color);
    for (int y = top; y < bottom; ++y) std::fill(row(y) + left, row(y) + right, pixel);
  }
  void setPixel(int x, int y, Color color) override {
    if (!bits_) return gdi_.setPixel(x, y, color);
    // A write outside the bitmap is ignored rather than touching memory past the bits.
    if (!inside(x, y)) return;
    row(y)[x] = pixelOf(color);
  }
  int64_t getPixel(int x, int y) const override {
    if (!bits_) return gdi_.getPixel(x, y);
    // -1 for a point outside; no 24-bit colour is negative, so a caller can tell this value from
    // any colour.
    if (!inside(x, y)) return -1;
    const uint32_t p = row(y)[x];
    // Swaps red and blue back into the Color layout and drops the top byte of the pixel.
    return static_cast<int64_t>(((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
  }

  void frameRect(const Rect& rect, Color color) override {
    gdi_.frameRect(rect, color);
    GdiFlush();
  }
  void drawLine(int x1, int y1, int x2, int y2, Color color) override {
    gdi_.drawLine(x1, y1, x2, y2, color);
    GdiFlush();
  }
  void drawFocusRect(const Rect& rect) override {
    gdi_.drawFocusRect(rect);
    GdiFlush();
  }
  void drawText(std::string_view utf8, const Rect& rect, unsigned format, Color color) override {
    gdi_.drawText(utf8, rect, format, color);
    GdiFlush();
  }
  // Font calls draw nothing, so they need no flush.
  void setFont(const FontSpec& font) override { gdi_.setFont(font); }
  const FontSpec& font() const override { return gdi_.font(); }
  TextExtent measureText(std::string_view utf8) override { return gdi_.measureText(utf8); }

 private:
  // Moves red from the low byte to bits 16 to 23 and blue the other way: Color 0x0000FF becomes
  // the pixel 0xFF0000. The top byte is dropped.
  static uint32_t pixelOf(Color c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }
  // The multiplication is done in size_t so a large image cannot overflow an int offset.
  uint32_t* row(int y) const { return bits_ + static_cast<size_t>(y) * static_cast<size_t>(width()); }

  GdiSurface gdi_;
  // Null means every fill and pixel call goes through GDI.
  uint32_t* bits_ = nullptr;
};

// An Image whose drawing goes to an ImageSurface; gdi() gives the DC that paintImage copies from.
class Win32Image final : public Image {
 public:
  Surface& surface() override { return surface_; }
  const Surface& surface() const override { return surface_; }
  const GdiSurface& gdi() const { return surface_.gdi(); }

 private:
  ImageSurface surface_;
};

namespace {

void paintImage(HDC dc, const ImagePtr& image, int x, int y, const RECT& clip) {
  if (!image) return;
  // SaveDC and RestoreDC undo the extra clipping, so it does not outlast this call.
  int saved = SaveDC(dc);
  IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  // The static_cast relies on every stored image being a Win32Image; setImage and setBackground
  // check this through asWin32Image before they store anything.
  static_cast<const Win32Image&>(*image).gdi().copyTo(dc, x, y);
  RestoreDC(dc, saved);
}

const Win32Image* asWin32Image(const ImagePtr& image, const std::string& who) {
  // A null image is accepted and clears the picture or background. An image from another toolkit
  // throws, with `who` naming the control.
  if (!image) return nullptr;
  auto* w = dynamic_cast<const Win32Image*>(image.get());
  if (!w) throw std::invalid_argument(who + " was given an image of another toolkit");
  return w;
}

}  // namespace

namespace {
// The program's own hand pointer, once given; it lives as long as the process.
HCURSOR handCursor = nullptr;
}  // namespace

// The Forms implementation for Win32. It keeps the font cache and the form class atom, and
// provides nodeProc as the window procedure of the four classes it registers. detach and setHandle
// let forms and Builder set a node's window handle.
class Win32Toolkit final : public Forms {
 public:
  Win32Toolkit();
  std::unique_ptr<Window> loadWindow(std::string_view definition, Window* owner) override;
  ImagePtr createImage(int width, int height) override;
  void setHandPointer(const PointerImage& image) override;
  void doEvents() override;
  void runUntilClosed(Window& window) override;

  // The font for a description, made once and kept while the toolkit lives.
  HFONT font(const FontSpec& spec, bool underline = false);
  // Runs the message loop until the window has closed (or the program quits).
  void loopUntilClosed(Win32Form& form);
  // noexcept because an exception must not cross the system's callback; failures are deferred
  // instead.
  static LRESULT CALLBACK nodeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  // Clears a node's handle so that later calls on the widget see no window.
  static void detach(Win32Node& node) { node.hwnd_ = nullptr; }
  static void setHandle(Win32Node& node, HWND hwnd) { node.hwnd_ = hwnd; }

 private:
  void dispatch(MSG& msg);
  bool handleTab(const MSG& msg);

  // Keyed by the font name followed by size, bold, italic and underline, so each distinct font is
  // made once and kept until the toolkit is destroyed.
  std::map<std::string, UniqueHfont> fonts_;
  // handleTab compares a root window's class atom with this to tell whether the window is one of
  // the toolkit's forms.
  ATOM formAtom_ = 0;
};

// What forms and panels share: the children they hold, their font, and painting what lies under
// a transparent label.
class Container {
 public:
  virtual ~Container() = default;
  // The window that children are created in and that paintBackground draws into.
  virtual HWND containerWindow() const = 0;
  // The container's own background (no children) over `area`, in its client coordinates.
  virtual void paintBackground(HDC dc, const RECT& area) = 0;

  // Everything below `above` within `area`: the background, then the children written after
  // `above` (they lie below it), the lowest first.
  void paintBehind(HDC dc, const RECT& area, const Win32Node* above) {
    paintBackground(dc, area);
    // If `above` is not one of these children, only the background is painted.
    auto it = std::find(children_.begin(), children_.end(), above);
    if (it == children_.end()) return;
    size_t first = static_cast<size_t>(it - children_.begin()) + 1;
    // Walks from the last child down to the one just after `above`, so the lowest is painted first
    // and higher ones paint over it. For example, with children [A, label, B, C] and `above` the
    // label, first is 2: C is painted, then B.
    for (size_t i = children_.size(); i-- > first;) {
      Win32Node* n = children_[i];
      // Hidden siblings are skipped so they do not show through the label.
      if (!hasStyle(n->hwnd(), WS_VISIBLE)) continue;
      RECT place = childRect(n->hwnd());
      RECT overlap{};
      // `place` is in container coordinates; the caller has offset the DC's viewport to match.
      if (IntersectRect(&overlap, &place, &area)) n->paintBeneath(dc, place);
    }
  }
  bool containerMessage(Win32Form& form, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // Returned for WM_GETFONT; it comes from the toolkit's cache and is not owned here.
  HFONT font_ = nullptr;
  // Not owning: the form's owned_ keeps these alive. The order is creation order, which
  // paintBehind relies on.
  std::vector<Win32Node*> children_;
};

// ---- Widgets ----

class Win32Panel final : public HwndWidget<Panel>, public Container {
 public:
  Win32Panel(const FormControl& d, const ControlSpec& spec, Win32Form& form, HFONT font)
      : HwndWidget<Panel>(d), form_(form), backColor_(spec.backColor) {
    // The font comes from the toolkit's cache, which keeps it alive.
    font_ = font;
  }
  HWND containerWindow() const override { return hwnd_; }
  void paintBackground(HDC dc, const RECT& area) override { fillRect(dc, area, backColor_); }
  // Under a transparent label, a panel shows only its colour over its place, not its own children.
  void paintBeneath(HDC dc, const RECT& place) override { fillRect(dc, place, backColor_); }
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = 0;
    // Handled first so that notifications and colour requests from controls inside the panel reach
    // their nodes through the form's map.
    if (containerMessage(form_, message, wParam, lParam, result)) return result;
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

 private:
  Win32Form& form_;
  Color backColor_;
};

class Win32Picture final : public HwndWidget<Picture> {
 public:
  Win32Picture(const FormControl& d, const ControlSpec& spec) : HwndWidget<Picture>(d), backColor_(spec.backColor) {}
  ImagePtr image() const override { return image_; }
  void setImage(ImagePtr image) override {
    // The type is checked before anything is stored, so a rejected image leaves the old one in
    // place.
    asWin32Image(image, "the picture \"" + name() + "\"");
    image_ = std::move(image);
    if (!hwnd_) return;
    // Repaint the picture and any transparent label above it.
    RECT place = childRect(hwnd_);
    // Invalidating the parent's area with RDW_ALLCHILDREN repaints every sibling there, including
    // labels painted over this picture.
    RedrawWindow(GetParent(hwnd_), &place, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
  // Draws the picture into a transparent label's buffer at the picture's place in the parent.
  void paintBeneath(HDC dc, const RECT& place) override { paint(dc, place); }
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (pointerMessage(hwnd_, *this, pointer_, message, wParam, lParam)) return 0;
    switch (message) {
      case WM_ERASEBKGND:
        // Erasing is skipped because paint covers the whole client area itself.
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
    // The back colour fills only what the image does not cover. An image of 50 x 20 in an 80 x 30
    // place leaves a strip 30 pixels wide on the right and one 10 pixels high below it.
    if (image_) ExcludeClipRect(dc, place.left, place.top, place.left + image_->width(), place.top + image_->height());
    fillRect(dc, place, backColor_);
    RestoreDC(dc, saved);
    // Clipped to `place`, so an image larger than the picture does not spill over.
    paintImage(dc, image_, place.left, place.top, place);
  }

  ImagePtr image_;
  Color backColor_;
  PointerState pointer_;
};

class Win32Label final : public HwndWidget<Label> {
 public:
  // spec_ keeps the fixed properties (transparency, alignment, word wrap, hand pointer, back
  // colour); caption, colour, underline and font are kept apart because they can change.
  Win32Label(const FormControl& d, const ControlSpec& spec, Win32Toolkit& toolkit, Container& container)
      : HwndWidget<Label>(d),
        toolkit_(toolkit),
        container_(container),
        spec_(spec),
        caption_(spec.caption),
        foreColor_(spec.foreColor),
        underline_(spec.underline),
        font_(spec.font) {}

  std::string caption() const override { return caption_; }
  void setCaption(const std::string& caption) override {
    caption_ = caption;
    // Keeps the window text in step; painting itself draws caption_.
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
    // Setting the same value causes no repaint.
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
    if (pointerMessage(hwnd_, *this, pointer_, message, wParam, lParam)) return 0;
    switch (message) {
      case WM_ERASEBKGND:
        // Erasing is skipped because paint fills the whole buffer before copying it out.
        return 1;
      case WM_PAINT:
        paint();
        return 0;
      case WM_SETCURSOR:
        // Only over the client area; other hit-test codes take the default cursor.
        if (spec_.handPointer && LOWORD(lParam) == HTCLIENT) {
          // The cursor given to setHandPointer if there is one, otherwise the system's hand.
          SetCursor(handCursor ? handCursor : LoadCursorW(nullptr, IDC_HAND));
          return TRUE;
        }
        break;
      case WM_ENABLE:
        // Enabled and disabled labels draw in different text colours, so a change of state
        // repaints.
        redraw();
        break;
      default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

 private:
  void redraw() {
    // FALSE: no erase, since paint covers every pixel.
    if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
  }
  void paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int w = client.right;
    const int h = client.bottom;
    // Composes the background and the text in a memory bitmap, then copies it out in one BitBlt,
    // so the bare background is never shown alone.
    UniqueMemoryDc buffer(CreateCompatibleDC(dc));
    // With a zero-sized client no bitmap is made and nothing is drawn, but BeginPaint and EndPaint
    // still validate the window.
    UniqueHbitmap bitmap(w > 0 && h > 0 ? CreateCompatibleBitmap(dc, w, h) : nullptr);
    if (buffer && bitmap) {
      SelectGuard selectBitmap(buffer.get(), bitmap.get());
      if (spec_.transparent) {
        RECT place = childRect(hwnd_);
        // Shifts the buffer so that container coordinates land on it. For a label at (120, 40) in
        // its parent, the parent's point (120, 40) is drawn at buffer (0, 0).
        SetViewportOrgEx(buffer.get(), -place.left, -place.top, nullptr);
        container_.paintBehind(buffer.get(), place, this);
        // Reset so that the text below is laid out in the label's own client coordinates.
        SetViewportOrgEx(buffer.get(), 0, 0, nullptr);
      } else {
        fillRect(buffer.get(), client, spec_.backColor);
      }
      // The font is made once per description and underline setting, and kept by the toolkit.
      SelectGuard selectFont(buffer.get(), toolkit_.font(font_, underline_));
      SetBkMode(buffer.get(), TRANSPARENT);
      // A disabled label uses the system's grey text colour whatever foreColor_ holds.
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
  Container& container_;
  ControlSpec spec_;
  std::string caption_;
  Color foreColor_;
  bool underline_;
  FontSpec font_;
  PointerState pointer_;
};

class Win32ListBox final : public HwndWidget<ListBox> {
 public:
  Win32ListBox(const FormControl& d, const ControlSpec& spec) : HwndWidget<ListBox>(d), toolTip_(spec.toolTip) {}

  void append(const std::string& row) override {
    // Without a window the row is dropped without error.
    if (!hwnd_) return;
    LRESULT r = SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(toWide(row).c_str()));
    // LB_ADDSTRING returns the new index, or one of these codes when the row could not be stored.
    if (r == LB_ERR || r == LB_ERRSPACE)
      throw std::runtime_error("the list \"" + name() + "\" cannot take another row");
  }
  void clear() override {
    if (hwnd_) SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
  }
  int count() const override {
    return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, LB_GETCOUNT, 0, 0)) : 0;
  }
  int selectedRow() const override {
    return hwnd_ ? static_cast<int>(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0)) : -1;
  }
  void selectRow(int row) override {
    // -1 is accepted and clears the selection, since LB_SETCURSEL with -1 deselects.
    if (row < -1 || row >= count()) throw std::out_of_range("the list \"" + name() + "\" has no row " + std::to_string(row));
    if (hwnd_) SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  }
  std::string rowText(int row) const override {
    if (row < 0 || row >= count()) throw std::out_of_range("the list \"" + name() + "\" has no row " + std::to_string(row));
    // Asked after the range check, so LB_ERR here means the list changed in between.
    LRESULT length = SendMessageW(hwnd_, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length == LB_ERR) throw std::out_of_range("the list \"" + name() + "\" has no row " + std::to_string(row));
    // One extra character for the terminator that LB_GETTEXT writes.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT got = SendMessageW(hwnd_, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
    // Trims to the characters actually copied; on an error the text is empty.
    text.resize(got == LB_ERR ? 0 : static_cast<size_t>(got));
    return fromWide(text);
  }
  // A list box has no call that changes a row: the row is replaced by a new one at its place,
  // and the selection put back.
  void setRowText(int row, const std::string& text) override {
    if (row < 0 || row >= count()) throw std::out_of_range("the list \"" + name() + "\" has no row " + std::to_string(row));
    // Read before the delete and insert, which can drop the selection and scroll the list.
    const LRESULT selected = SendMessageW(hwnd_, LB_GETCURSEL, 0, 0);
    const LRESULT top = SendMessageW(hwnd_, LB_GETTOPINDEX, 0, 0);
    LRESULT r;
    {
      ListUpdate update(*this);
      SendMessageW(hwnd_, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
      r = SendMessageW(hwnd_, LB_INSERTSTRING, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(toWide(text).c_str()));
      // Restores the selection only if there was one.
      if (selected != LB_ERR) SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
      SendMessageW(hwnd_, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    }
    // The insert result is checked only after the block, once the selection and scroll position
    // have been restored.
    if (r == LB_ERR || r == LB_ERRSPACE)
      throw std::runtime_error("the list \"" + name() + "\" cannot take another row");
  }
  std::string toolTipText() const override { return toolTip_; }
  void setToolTipText(const std::string& text) override {
    toolTip_ = text;
    // The tooltip window is created for the first non-empty text; otherwise only the text is
    // updated, which does nothing while there is no tooltip.
    if (!tip_ && !toolTip_.empty()) createToolTip();
    else updateTip(TTM_UPDATETIPTEXTW);
  }
  // A visible list box repaints itself and its scroll bar at every row change, which under Wine
  // costs far more than the change; with redraw off it is painted once, when the pump next runs.
  void beginUpdate() override {
    // Calls nest: begin, begin, end, end turns redraw off at the first call and back on only at
    // the last.
    if (updates_++ == 0 && hwnd_) SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
  }
  void endUpdate() override {
    if (updates_ == 0) throw std::logic_error("the list \"" + name() + "\" ends an update it did not begin");
    if (--updates_ == 0 && hwnd_) {
      SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
      // TRUE erases as well, because rows changed while redraw was off never reached the screen.
      InvalidateRect(hwnd_, nullptr, TRUE);
    }
  }

  void notify(UINT code) override {
    // A selection change is reported as onClick.
    if (code == LBN_SELCHANGE && onClick) onClick();
  }

  // The tooltip is made when the list first has a text to show: a tooltip is a top-level window,
  // which under Wine costs milliseconds to make, and most lists never show one.
  void setToolTipOwner(HWND topLevel, HWND container) {
    // The tool is registered on the container, with the list's handle as its id.
    topLevel_ = topLevel;
    container_ = container;
    // Created now only if a text was given in the definition; otherwise setToolTipText creates it
    // later.
    if (!toolTip_.empty()) createToolTip();
  }

 private:
  // The tooltip window belongs to the top-level window, which destroys it with itself.
  void createToolTip() {
    // Guards against a second tooltip and against creating one before the list or its top-level
    // window exists.
    if (tip_ || !hwnd_ || !topLevel_) return;
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, topLevel_, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    if (!tip_) return;
    // Giving a maximum width makes the tooltip wrap long text onto several lines of at most 600
    // pixels.
    SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 600);
    updateTip(TTM_ADDTOOLW);
    // The tooltip hears the pointer through this relay rather than through TTF_SUBCLASS: the
    // common controls' subclassing reads a window property at every message the list gets,
    // which under Wine is a round trip to the server (about 100 us for every row added,
    // changed or counted, where the list itself takes under 2 us).
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<Win32Node*>(this)));
    // Subclasses the list; the previous procedure is kept so every message still reaches it.
    listProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&relayProc)));
  }

  static LRESULT CALLBACK relayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<Win32ListBox*>(reinterpret_cast<Win32Node*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
    // Copied first because the WM_NCDESTROY branch clears the user data before the message is
    // passed on.
    const WNDPROC listProc = self->listProc_;
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE) {
      // The message, its parameters and its time are relayed; the point is left zero.
      MSG relayed{hwnd, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
      SendMessageW(self->tip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    } else if (message == WM_NCDESTROY) {
      // Puts the list's own procedure back and clears the pointer before the window's last message
      // is handled.
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(listProc));
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    }
    return CallWindowProcW(listProc, hwnd, message, wParam, lParam);
  }

  void updateTip(UINT message) {
    if (!tip_ || !hwnd_) return;
    std::wstring text = toWide(toolTip_);
    TOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every comctl32, with or without a manifest
    // With TTF_IDISHWND, uId is the list's handle, so the tool covers the list's whole window.
    info.uFlags = TTF_IDISHWND;
    info.hwnd = container_;
    info.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    info.lpszText = text.data();
    SendMessageW(tip_, message, 0, reinterpret_cast<LPARAM>(&info));
  }

  std::string toolTip_;
  HWND topLevel_ = nullptr;
  HWND container_ = nullptr;
  HWND tip_ = nullptr;
  WNDPROC listProc_ = nullptr;
  int updates_ = 0;
};

class Win32CheckBox final : public HwndWidget<CheckBox> {
 public:
  Win32CheckBox(const FormControl& d, const ControlSpec& spec)
      : HwndWidget<CheckBox>(d), spec_(spec), caption_(spec.caption), brush_(CreateSolidBrush(colorref(spec.backColor))) {}
  bool checked() const override {
    // Without a window the box reads as unchecked.
    return hwnd_ && SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  void setChecked(bool checked) override {
    if (hwnd_) SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  std::string caption() const override { return caption_; }
  void setCaption(const std::string& caption) override {
    caption_ = caption;
    if (hwnd_) SetWindowTextW(hwnd_, toWide(caption).c_str());
  }
  void notify(UINT code) override {
    // An auto check box sends BN_CLICKED when the user toggles it. BM_SETCHECK sends no
    // notification, so setChecked does not reach onClick.
    if (code == BN_CLICKED && onClick) onClick();
  }
  HBRUSH controlColor(HDC dc) override {
    SetTextColor(dc, colorref(spec_.foreColor));
    SetBkColor(dc, colorref(spec_.backColor));
    // Returning the brush makes the background outside the text match the back colour.
    return brush_.get();
  }

 private:
  ControlSpec spec_;
  std::string caption_;
  UniqueHbrush brush_;
};

class Win32Timer final : public Timer {
 public:
  // The id comes from the form's counter, so no two timers on one form share it.
  Win32Timer(const FormControl& d, const ControlSpec& spec, Win32Form& form, UINT_PTR id)
      : Timer(d), form_(form), id_(id), interval_(spec.interval), enabled_(spec.enabled) {}
  int interval() const override { return interval_; }
  void setInterval(int milliseconds) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;
  UINT_PTR id() const { return id_; }
  void update();
  void fire() {
    // The enabled_ check drops a WM_TIMER that was already queued when the timer was disabled.
    if (enabled_ && onTick) runUnlessBusy(busy_, onTick);
  }

 private:
  Win32Form& form_;
  UINT_PTR id_;
  int interval_;
  bool enabled_;
  bool busy_ = false;
};

// ---- The window ----

class Win32Form final : public HwndWidget<Window>, public Container {
 public:
  Win32Form(const FormControl& d, const ControlSpec& spec, Win32Toolkit& toolkit, HWND owner)
      : HwndWidget<Window>(d), toolkit_(toolkit), owner_(owner), spec_(spec), caption_(spec.caption) {
    font_ = toolkit.font(spec.font);
    // WS_EX_CONTROLPARENT lets tab navigation descend into panels, which carry the same style.
    DWORD ex = WS_EX_CONTROLPARENT;
    if (spec.taskbar)
      ex |= WS_EX_APPWINDOW;
    else if (!owner)
      ex |= WS_EX_TOOLWINDOW;  // a window without owner gets a taskbar button otherwise
    // WS_POPUP gives the window no system caption or frame; beginCaptionDrag provides moving.
    DWORD style = WS_POPUP | WS_CLIPCHILDREN | (spec.enabled ? 0 : WS_DISABLED);
    HWND hwnd = CreateWindowExW(ex, kFormClass, toWide(caption_).c_str(), style, d.left, d.top, d.width, d.height,
                                owner, nullptr, GetModuleHandleW(nullptr), static_cast<Win32Node*>(this));
    if (!hwnd) throw std::runtime_error("the window \"" + d.name + "\" could not be created");
    addControl(*this);
  }
  ~Win32Form() override {
    // Destroying the window runs WM_NCDESTROY, which detaches every child node while the controls
    // in owned_ still exist, since members are destroyed after this body.
    if (hwnd_) DestroyWindow(hwnd_);
  }

  HWND containerWindow() const override { return hwnd_; }
  void paintBackground(HDC dc, const RECT& area) override {
    int saved = SaveDC(dc);
    // Same pattern as a picture: the back colour is painted outside the background image, and the
    // image is drawn at the origin.
    if (background_) ExcludeClipRect(dc, 0, 0, background_->width(), background_->height());
    fillRect(dc, area, spec_.backColor);
    RestoreDC(dc, saved);
    paintImage(dc, background_, 0, 0, area);
  }

  // ---- Window ----
  std::string caption() const override { return caption_; }
  void setCaption(const std::string& caption) override {
    caption_ = caption;
    if (hwnd_) SetWindowTextW(hwnd_, toWide(caption).c_str());
  }
  ImagePtr background() const override { return background_; }
  void setBackground(ImagePtr image) override {
    asWin32Image(image, "the window \"" + name() + "\"");
    background_ = std::move(image);
    // RDW_ALLCHILDREN repaints the children too, so transparent labels show the new background.
    if (hwnd_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
  void setVisible(bool visible) override {
    if (visible)
      show();
    else if (hwnd_)
      ShowWindow(hwnd_, SW_HIDE);
  }
  void show() override {
    // closed_ is set at WM_DESTROY and hwnd_ is cleared at WM_NCDESTROY, so a destroyed form
    // cannot be shown again.
    if (closed_ || !hwnd_) throw std::logic_error("the window \"" + name() + "\" was closed and cannot be shown again");
    // The form is positioned only at its first show.
    place();
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    // Focus moves to the first tab stop only when it is not already inside this form.
    if (!IsChild(hwnd_, GetFocus())) moveFocus(true);
    UpdateWindow(hwnd_);
  }
  void showModal() override {
    // The owner is disabled only if it was enabled. A modal form over an owner that is already
    // disabled therefore leaves it disabled when it closes.
    if (owner_ && IsWindow(owner_) && IsWindowEnabled(owner_)) {
      EnableWindow(owner_, FALSE);
      modalOwner_ = owner_;
    }
    try {
      show();
    } catch (...) {
      // If show throws, the owner is given input back before the exception goes on.
      enableOwner();
      throw;
    }
    // Returns once this form has closed, or earlier when the program quits; handler failures are
    // rethrown from inside the loop.
    toolkit_.loopUntilClosed(*this);
  }
  void close() override {
    if (!hwnd_) return;
    // The owner takes input again before this window goes, so the system activates it.
    enableOwner();
    DestroyWindow(hwnd_);
  }
  bool closed() const override { return closed_; }
  void minimize() override {
    if (hwnd_) SendMessageW(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  }
  bool minimized() const override { return hwnd_ && IsIconic(hwnd_); }
  void addMinimizeStyles() override {
    // The bits are added to the current style; all other bits are kept.
    if (hwnd_) SetWindowLongPtrW(hwnd_, GWL_STYLE, GetWindowLongPtrW(hwnd_, GWL_STYLE) | WS_SYSMENU | WS_MINIMIZEBOX);
  }
  void beginCaptionDrag() override {
    if (!hwnd_) return;
    // Releases the capture taken by the press, then a simulated caption press hands the move to
    // the system's own drag.
    ReleaseCapture();
    SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
  }
  void moveFocus(bool forward) override {
    if (!hwnd_) return;
    HWND focus = GetFocus();
    // Focus in another window counts as none, so the first or last tab stop is chosen.
    if (focus && !IsChild(hwnd_, focus)) focus = nullptr;
    // The third argument is TRUE for backward, so forward passes FALSE.
    HWND next = GetNextDlgTabItem(hwnd_, focus, forward ? FALSE : TRUE);
    if (next) SetFocus(next);
  }
  MessageAnswer messageBox(const std::string& text, MessageIcon icon, MessageButtons buttons) override {
    // Any value other than YesNo gives an OK box; any icon other than Information or Warning gives
    // the question icon.
    UINT flags = buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK;
    flags |= icon == MessageIcon::Information ? MB_ICONINFORMATION
             : icon == MessageIcon::Warning   ? MB_ICONWARNING
                                              : MB_ICONQUESTION;
    // A hidden or destroyed form is not used as the box's owner.
    HWND owner = hwnd_ && IsWindowVisible(hwnd_) ? hwnd_ : nullptr;
    int answer = MessageBoxW(owner, toWide(text).c_str(), toWide(kMessageTitle).c_str(), flags);
    if (answer == IDYES) return MessageAnswer::Yes;
    // A box that could not be shown answers No: a question never counts as agreed to.
    if (buttons == MessageButtons::YesNo) return MessageAnswer::No;
    return MessageAnswer::Ok;
  }

  // ---- Building ----
  // Takes a built control: it is listed for look-up and, with a window, for notifications.
  void adopt(std::unique_ptr<Control> control, Win32Node* node, Container* container) {
    if (node) {
      nodes_[node->hwnd()] = node;
      // Windowless controls such as timers get no node and are not listed as children.
      container->children_.push_back(node);
    }
    // Listed so that WM_TIMER can find the timer by its id.
    if (auto* timer = dynamic_cast<Win32Timer*>(control.get())) timers_.push_back(timer);
    addControl(*control);
    // The form owns every control; nodes_ and children_ hold plain pointers that are valid while
    // owned_ lives.
    owned_.push_back(std::move(control));
  }
  Win32Node* nodeFor(HWND hwnd) const {
    auto it = nodes_.find(hwnd);
    return it == nodes_.end() ? nullptr : it->second;
  }
  // Ids start at 1 and only increase.
  UINT_PTR nextTimerId() { return nextTimerId_++; }
  void updateTimer(Win32Timer& timer) {
    if (!hwnd_) return;
    // An interval of 0 or a disabled timer kills the system timer; SetTimer with an id already in
    // use replaces its period.
    if (timer.enabled() && timer.interval() > 0)
      SetTimer(hwnd_, timer.id(), static_cast<UINT>(timer.interval()), nullptr);
    else
      KillTimer(hwnd_, timer.id());
  }

  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = 0;
    // Container messages come first, then pointer input on the form's own surface, then the form's
    // own messages.
    if (containerMessage(*this, message, wParam, lParam, result)) return result;
    if (pointerMessage(hwnd_, *this, pointer_, message, wParam, lParam)) return 0;
    switch (message) {
      case WM_TIMER:
        for (Win32Timer* t : timers_)
          if (t->id() == wParam) t->fire();
        return 0;
      case WM_CLOSE:
        // With an onCloseRequest handler the handler decides; without one, the form closes at
        // once.
        if (onCloseRequest)
          onCloseRequest();
        else
          close();
        return 0;
      case WM_ACTIVATE:
        // Keep the focused control across a switch to another window, as a dialog does.
        if (LOWORD(wParam) == WA_INACTIVE) {
          HWND focus = GetFocus();
          // Only a focus inside this form is remembered.
          if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
        } else if (lastFocus_ && IsWindow(lastFocus_) && IsChild(hwnd_, lastFocus_)) {
          // The remembered control gets the focus back only if it still exists and is still inside
          // this form.
          SetFocus(lastFocus_);
        } else {
          moveFocus(true);
        }
        return 0;
      case WM_DESTROY:
        // Set here so that loopUntilClosed stops after this message is dispatched.
        closed_ = true;
        enableOwner();
        return 0;
      case WM_NCDESTROY:
        // By WM_NCDESTROY the child windows are gone. Clearing the nodes' handles makes later
        // calls on those widgets do nothing.
        for (auto& [hwnd, node] : nodes_) Win32Toolkit::detach(*node);
        nodes_.clear();
        break;
      default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

 private:
  void enableOwner() {
    // modalOwner_ is cleared so that a second call cannot enable the owner again.
    if (modalOwner_ && IsWindow(modalOwner_)) EnableWindow(modalOwner_, TRUE);
    modalOwner_ = nullptr;
  }
  void place() {
    // Only the first show positions the form; a later show keeps the place it was given.
    if (placed_) return;
    placed_ = true;
    if (spec_.startPosition == ControlSpec::Start::Manual) return;
    RECT area{};
    // The owner's rectangle is used only when the owner exists and is not minimised; otherwise the
    // form is centred in the work area of the monitor of the owner, or of the form itself.
    bool overOwner = spec_.startPosition == ControlSpec::Start::Owner && owner_ && IsWindow(owner_) && !IsIconic(owner_);
    if (overOwner) {
      GetWindowRect(owner_, &area);
    } else {
      MONITORINFO info{};
      info.cbSize = sizeof info;
      GetMonitorInfoW(MonitorFromWindow(owner_ ? owner_ : hwnd_, MONITOR_DEFAULTTOPRIMARY), &info);
      area = info.rcWork;
    }
    Rect b = bounds();
    // Width and height are taken from the current bounds; only the position is chosen here.
    setBounds(centredOver(Rect{area.left, area.top, area.right, area.bottom}, b.right - b.left, b.bottom - b.top));
  }

  Win32Toolkit& toolkit_;
  HWND owner_;
  ControlSpec spec_;
  std::string caption_;
  ImagePtr background_;
  std::vector<std::unique_ptr<Control>> owned_;
  std::unordered_map<HWND, Win32Node*> nodes_;
  std::vector<Win32Timer*> timers_;
  UINT_PTR nextTimerId_ = 1;
  HWND modalOwner_ = nullptr;
  HWND lastFocus_ = nullptr;
  bool placed_ = false;
  bool closed_ = false;
  PointerState pointer_;
};

void Win32Timer::setInterval(int milliseconds) {
  // A negative interval is rejected before any state changes.
  if (milliseconds < 0) throw std::invalid_argument("a timer interval cannot be negative");
  interval_ = milliseconds;
  update();
}

void Win32Timer::setEnabled(bool enabled) {
  enabled_ = enabled;
  update();
}

// The form owns the window the system timer is set on, so the change goes through it.
void Win32Timer::update() { form_.updateTimer(*this); }

bool Container::containerMessage(Win32Form& form, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      // A WM_COMMAND from a control carries its handle in lParam; one with lParam 0, or from a
      // control not in the map, is left unhandled.
      if (Win32Node* n = lParam ? form.nodeFor(reinterpret_cast<HWND>(lParam)) : nullptr) {
        // The high word of wParam is the notification code, such as LBN_SELCHANGE or BN_CLICKED.
        n->notify(HIWORD(wParam));
        result = 0;
        return true;
      }
      return false;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      if (Win32Node* n = form.nodeFor(reinterpret_cast<HWND>(lParam))) {
        // A node that returns no brush gets the default colours.
        if (HBRUSH brush = n->controlColor(reinterpret_cast<HDC>(wParam))) {
          result = reinterpret_cast<LRESULT>(brush);
          return true;
        }
      }
      return false;
    case WM_GETFONT:
      result = reinterpret_cast<LRESULT>(font_);
      return true;
    // Forms and panels paint their whole background themselves, without an erase first.
    case WM_ERASEBKGND:
      result = 1;
      return true;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(containerWindow(), &ps);
      // Only the invalidated part, rcPaint, is repainted.
      paintBackground(dc, ps.rcPaint);
      EndPaint(containerWindow(), &ps);
      result = 0;
      return true;
    }
    default:
      return false;
  }
}

// ---- Toolkit ----

Win32Toolkit::Win32Toolkit() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
  // ICC_WIN95_CLASSES includes the tooltip class that list boxes create.
  InitCommonControlsEx(&icc);
  const wchar_t* classes[] = {kFormClass, kPanelClass, kPictureClass, kLabelClass};
  for (const wchar_t* name : classes) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // All four classes share nodeProc; each window's behaviour comes from the node attached to it.
    wc.lpfnWndProc = &Win32Toolkit::nodeProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    if (name == kFormClass) {
      // The program's icon (resource 1) for the windows and the taskbar button; a program
      // without one, such as a test, gets the system's.
      wc.hIcon = static_cast<HICON>(LoadImageW(wc.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
      wc.hIconSm = static_cast<HICON>(LoadImageW(wc.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, 0));
    }
    wc.lpszClassName = name;
    ATOM atom = RegisterClassExW(&wc);
    // A second toolkit in the same process finds the classes already registered. GetClassInfoExW
    // returns the class atom, which is reused.
    if (!atom && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
      WNDCLASSEXW existing{};
      existing.cbSize = sizeof existing;
      atom = static_cast<ATOM>(GetClassInfoExW(wc.hInstance, name, &existing));
    }
    if (!atom) throw std::runtime_error("the window classes of the forms toolkit could not be registered");
    // Kept so handleTab can recognise forms by their class atom.
    if (name == kFormClass) formAtom_ = atom;
  }
}

void Win32Toolkit::setHandPointer(const PointerImage& image) {
  // CreateCursor reads 32 rows of 32 bits from each of the two masks.
  HCURSOR made = CreateCursor(GetModuleHandleW(nullptr), image.hotSpot.x, image.hotSpot.y, 32, 32,
                              image.andMask.data(), image.xorMask.data());
  if (made == nullptr) return;  // the system's hand stays
  // The old cursor is destroyed only after the new one was made, so a failed call keeps the
  // current cursor.
  if (handCursor != nullptr) DestroyCursor(handCursor);
  handCursor = made;
}

LRESULT CALLBACK Win32Toolkit::nodeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    // WM_NCCREATE carries the node given to CreateWindowExW; storing it in the user data attaches
    // the node to the window.
    if (message == WM_NCCREATE) {
      auto* node = static_cast<Win32Node*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      node->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(node));
    }
    auto* node = reinterpret_cast<Win32Node*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages before WM_NCCREATE, and any after WM_NCDESTROY, find no node and get the default
    // handling.
    if (!node) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (emptyNonClientPaint(hwnd, message)) return 0;
    if (message == WM_NCDESTROY) {
      // The node handles WM_NCDESTROY first; then the user data and handle are cleared, so nothing
      // reaches the node afterwards.
      LRESULT r = node->handleMessage(message, wParam, lParam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      node->hwnd_ = nullptr;
      return r;
    }
    return node->handleMessage(message, wParam, lParam);
  } catch (...) {
    // The failure is deferred and the message answered with 0, because an exception cannot cross
    // the system's callback.
    deferHandlerFailure(std::current_exception());
    return 0;
  }
}

HFONT Win32Toolkit::font(const FontSpec& spec, bool underline) {
  char flags[64];
  // For a bold, upright, not underlined font of size 9, the name is followed by "|9.0000|1|0|0".
  snprintf(flags, sizeof flags, "|%.4f|%d|%d|%d", spec.size, spec.bold, spec.italic, underline);
  auto& slot = fonts_[spec.name + flags];
  // A failed creation leaves the slot empty, so it is tried again on the next call; the stock GUI
  // font stands in meanwhile.
  if (!slot) slot = createFont(spec, underline);
  return slot ? slot.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

ImagePtr Win32Toolkit::createImage(int width, int height) {
  auto image = std::make_shared<Win32Image>();
  image->surface().resize(width, height);
  // The image's size is compared with the one asked for, so a failed bitmap is reported instead of
  // being returned.
  if (image->width() != width || image->height() != height)
    throw std::runtime_error("an image of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels could not be made");
  return image;
}

namespace {

struct Builder {
  Win32Toolkit& toolkit;
  Win32Form& form;

  HWND create(const wchar_t* cls, const std::string& text, DWORD style, DWORD ex, const FormControl& c,
              const ControlSpec& spec, HWND parent, Win32Node* self) {
    // WS_CLIPSIBLINGS keeps overlapping siblings from drawing over each other; a transparent label
    // paints what lies below it by hand.
    style |= WS_CHILD | WS_CLIPSIBLINGS;
    if (spec.visible) style |= WS_VISIBLE;
    if (!spec.enabled) style |= WS_DISABLED;
    HWND hwnd = CreateWindowExW(ex, cls, toWide(text).c_str(), style, c.left, c.top, c.width, c.height, parent,
                                nullptr, GetModuleHandleW(nullptr), self);
    if (!hwnd) throw std::runtime_error("the control \"" + c.name + "\" could not be created");
    return hwnd;
  }

  void build(const FormControl& c, Container& container, const FontSpec& font) {
    // The control's font defaults to the one of its container.
    ControlSpec spec = readControlSpec(c, font);
    HWND parent = container.containerWindow();
    switch (knownKind(c.kind)) {
      case KnownKind::Panel: {
        auto panel = std::make_unique<Win32Panel>(c, spec, form, toolkit.font(spec.font));
        // nodeProc has already set the panel's handle by the time create returns, and adopt needs
        // it as the key in nodes_.
        create(kPanelClass, spec.caption, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, c, spec, parent, panel.get());
        Win32Panel& p = *panel;
        form.adopt(std::move(panel), &p, &container);
        // The children are built after the panel is adopted, with the panel as their container and
        // its font as their default.
        for (const FormControl& child : c.children) build(child, p, spec.font);
        return;
      }
      case KnownKind::Picture: {
        auto picture = std::make_unique<Win32Picture>(c, spec);
        create(kPictureClass, spec.caption, 0, 0, c, spec, parent, picture.get());
        Win32Node* node = picture.get();
        form.adopt(std::move(picture), node, &container);
        return;
      }
      case KnownKind::Label: {
        auto label = std::make_unique<Win32Label>(c, spec, toolkit, container);
        create(kLabelClass, spec.caption, 0, 0, c, spec, parent, label.get());
        Win32Node* node = label.get();
        form.adopt(std::move(label), node, &container);
        return;
      }
      case KnownKind::ListBox: {
        auto list = std::make_unique<Win32ListBox>(c, spec);
        HWND hwnd = create(L"LISTBOX", spec.caption, WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                           WS_EX_CLIENTEDGE, c, spec, parent, nullptr);
        Win32Toolkit::setHandle(*list, hwnd);
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(toolkit.font(spec.font)), FALSE);
        // The tooltip belongs to the form's window, and its tool is registered on the list's
        // parent.
        list->setToolTipOwner(form.hwnd(), parent);
        Win32Node* node = list.get();
        form.adopt(std::move(list), node, &container);
        return;
      }
      case KnownKind::CheckBox: {
        auto check = std::make_unique<Win32CheckBox>(c, spec);
        HWND hwnd = create(L"BUTTON", spec.caption, BS_AUTOCHECKBOX | WS_TABSTOP, 0, c, spec, parent, nullptr);
        Win32Toolkit::setHandle(*check, hwnd);
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(toolkit.font(spec.font)), FALSE);
        // Sets the initial state; BM_SETCHECK sends no notification, so no onClick runs while
        // building.
        check->setChecked(spec.checked);
        Win32Node* node = check.get();
        form.adopt(std::move(check), node, &container);
        return;
      }
      case KnownKind::Timer: {
        auto timer = std::make_unique<Win32Timer>(c, spec, form, form.nextTimerId());
        // Starts the system timer at once if the definition enables it with an interval above 0.
        timer->update();
        // A timer has no node, so it joins the form's list of timers but no container's children.
        form.adopt(std::move(timer), nullptr, &container);
        return;
      }
      case KnownKind::Hosted: {
        std::unique_ptr<Widget> widget =
            toolkit.factoryFor(c.kind)->create(HostedControlSite{c, reinterpret_cast<uint64_t>(parent), font});
        auto* node = dynamic_cast<Win32Node*>(widget.get());
        // The factory must have made a window that is a direct child of this container; anything
        // else is rejected.
        if (!node || !node->hwnd() || GetParent(node->hwnd()) != parent)
          throw FormError(0, "\"" + c.name + "\": the factory for \"" + c.kind + "\" made no child window");
        // A window hidden in the definition is hidden after creation, because the factory builds
        // it unaided.
        if (!spec.visible) widget->setVisible(false);
        form.adopt(std::move(widget), node, &container);
        return;
      }
      case KnownKind::Form:
        return;  // refused by checkDefinition
    }
  }
};

}  // namespace

std::unique_ptr<Window> Win32Toolkit::loadWindow(std::string_view definition, Window* owner) {
  HWND ownerWindow = nullptr;
  if (owner) {
    // The owner must be a form of this toolkit, because its window handle is needed.
    auto* form = dynamic_cast<Win32Form*>(owner);
    if (!form) throw std::invalid_argument("the owner is a window of another toolkit");
    ownerWindow = form->hwnd();
  }
  FormControl root = parseFormDefinition(definition);
  checkDefinition(root, *this);
  // The root's defaults start from an empty FontSpec; every child inherits from the resulting
  // font.
  ControlSpec spec = readControlSpec(root, FontSpec{});
  auto form = std::make_unique<Win32Form>(root, spec, *this, ownerWindow);
  Builder builder{*this, *form};
  // Children are built in definition order, which sets the order of children_ that paintBehind
  // relies on. The form is not shown until show is called.
  for (const FormControl& child : root.children) builder.build(child, *form, spec.font);
  return form;
}

void Win32Toolkit::dispatch(MSG& msg) {
  // Tab is handled before TranslateMessage, so a Tab that moves the focus produces no WM_CHAR for
  // the control.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && handleTab(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

// Tab and Shift+Tab in our windows move the focus through the tab stops, unless the focused
// control wants the key itself.
bool Win32Toolkit::handleTab(const MSG& msg) {
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  // Only windows whose root is one of the toolkit's forms get this tab handling.
  if (!root || GetClassLongPtrW(root, GCW_ATOM) != formAtom_) return false;
  auto* form = dynamic_cast<Win32Form*>(reinterpret_cast<Win32Node*>(GetWindowLongPtrW(root, GWLP_USERDATA)));
  if (!form) return false;
  MSG copy = msg;
  // WM_GETDLGCODE asks the focused control whether it wants the key, as the system's dialog
  // manager does.
  LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&copy));
  if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
  // With Shift held, GetKeyState is negative and the focus moves backward.
  form->moveFocus(GetKeyState(VK_SHIFT) >= 0);
  return true;
}

void Win32Toolkit::doEvents() {
  MSG msg;
  // Drains the queue without blocking.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // WM_QUIT is posted again so the loop that ends the program still sees it.
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop that owns the program's end
      break;
    }
    dispatch(msg);
  }
  // Any handler failure from the drained messages is rethrown once the queue is empty.
  rethrowDeferredFailure();
}

void Win32Toolkit::loopUntilClosed(Win32Form& form) {
  MSG msg;
  while (!form.closed()) {
    // Blocks until a message arrives; 0 means WM_QUIT and -1 means an error.
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // The quit is posted again for the outer loop, as in doEvents.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got == -1) break;
    dispatch(msg);
    // Checked after every message, so a handler's failure surfaces at once, even if the form is
    // still open.
    rethrowDeferredFailure();
  }
}

void Win32Toolkit::runUntilClosed(Window& window) {
  auto* form = dynamic_cast<Win32Form*>(&window);
  // Only a form of this toolkit has the closed state that the loop watches.
  if (!form) throw std::invalid_argument("the window belongs to another toolkit");
  loopUntilClosed(*form);
}

std::unique_ptr<Forms> makeWin32Forms() { return std::make_unique<Win32Toolkit>(); }

}  // namespace tarnwick::forms
