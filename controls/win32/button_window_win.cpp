#include "controls/win32/button_window_win.h"

#include <cmath>
#include <optional>
#include <utility>

#include "platform/win32/forms_win.h"
#include "platform/win32/wide_win.h"

namespace tarnwick {
namespace {

// The control's shift argument of a key event; its values are the toolkit's modifier bits.
int16_t keyShift() { return static_cast<int16_t>(forms::keyboardModifiers()); }

}  // namespace

ButtonWindow::ButtonWindow(const SystemColors& colors) : command_(surface_, *this, colors) {}

std::unique_ptr<ButtonWindow> ButtonWindow::create(HWND parent, int id, const Rect& logical,
                                                   const PropertyBag& settings, const SystemColors& colors, int dpi) {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &WindowHandler::windowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  if (!registered) return nullptr;
  std::unique_ptr<ButtonWindow> self(new ButtonWindow(colors));
  self->dpi_ = dpi;
  self->surface_.setDpi(dpi);
  const Rect place = scaleToDpi(logical, dpi);
  HWND hwnd = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, place.left,
                              place.top, place.right - place.left, place.bottom - place.top, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                              static_cast<WindowHandler*>(self.get()));
  if (!hwnd) return nullptr;
  self->command_.load(settings);  // throws for bad settings; the destructor removes the window
  SetWindowTextW(hwnd, toWide(self->command_.caption()).c_str());
  self->loaded_ = true;
  self->sizeToClient();
  return self;
}

ButtonWindow::~ButtonWindow() {
  if (HWND hwnd = forgetWindow()) DestroyWindow(hwnd);
}

// The control's size in 96-DPI pixels: from its place in the container once placed, since the
// width of a scaled place depends on where its edges fall.
void ButtonWindow::sizeToClient() {
  RECT rc{};
  GetClientRect(hwnd_, &rc);
  if (dpi() == kBaseDpi) return command_.resize(rc.right - rc.left, rc.bottom - rc.top);
  if (placement_) {
    const RECT r = [this] {
      RECT w{};
      GetWindowRect(hwnd_, &w);
      MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&w), 2);
      return w;
    }();
    const Rect place = placement_->toPlace(Rect{r.left, r.top, r.right, r.bottom});
    return command_.resize(place.right - place.left, place.bottom - place.top);
  }
  command_.resize(unscaleFromDpi(rc.right, dpi()), unscaleFromDpi(rc.bottom, dpi()));
}

void ButtonWindow::setPlacement(const forms::Placement* placement) {
  placement_ = placement;
  dpiChanged();
}

void ButtonWindow::dpiChanged() {
  if (dpi() == surface_.dpi()) return;
  surface_.setDpi(dpi());
  command_.ambientChanged();  // the container's font is now made at the new scale
  if (loaded_) sizeToClient();
}

LRESULT ButtonWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (std::optional<forms::PointerMessage> m = forms::decodePointer(message, wParam, lParam)) {
    const forms::PointerEvent& e = m->event;
    const int16_t button = static_cast<int16_t>(e.button);
    const int16_t shift = static_cast<int16_t>(e.modifiers);
    const Point at = unscaleFromDpi(e.position, dpi());
    const float x = static_cast<float>(at.x), y = static_cast<float>(at.y);
    switch (m->action) {
      case forms::PointerAction::Move:
        command_.mouseMove(button, shift, x, y);
        return 0;
      case forms::PointerAction::Press:
        if (button == kLeftButton && GetFocus() != hwnd_) SetFocus(hwnd_);
        clicks_.press(hwnd_, button);
        command_.mouseDown(button, shift, x, y);
        return 0;
      case forms::PointerAction::DoublePress:
        if (button != kLeftButton) break;
        if (GetFocus() != hwnd_) SetFocus(hwnd_);
        SetCapture(hwnd_);
        // The second press of a double click: its release is not another click.
        clicks_.cancel();
        command_.doubleClick();
        return 0;
      case forms::PointerAction::Release: {
        const bool clicked = clicks_.release(hwnd_, *m);
        command_.mouseUp(button, shift, x, y);
        if (clicked && hwnd_) command_.click();
        return 0;
      }
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
  switch (message) {
    case WM_SIZE:
      if (loaded_) sizeToClient();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      device_.copyTo(dc, 0, 0);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the pointer mid-press: that press no longer ends in a click.
      clicks_.cancel();
      return 0;
    case WM_TIMER:
      if (wParam == kTimer1) {
        command_.timer1Tick();
        return 0;
      }
      break;
    case WM_SETFOCUS:
      command_.gotFocus();
      return 0;
    case WM_KILLFOCUS:
      command_.lostFocus();
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (wParam == VK_TAB) {  // the window's own focus order, as a dialog would do it
        moveFocus(GetKeyState(VK_SHIFT) >= 0);
        return 0;
      }
      command_.keyDown(static_cast<int16_t>(wParam), keyShift());
      return 0;
    case WM_KEYUP:
      if (wParam != VK_TAB) command_.keyUp(static_cast<int16_t>(wParam), keyShift());
      return 0;
    case WM_CHAR:
      if (wParam != L'\t') command_.keyPress(static_cast<int16_t>(wParam));
      return 0;
    case WM_SYSCHAR:
      if (routeAccessKey(GetParent(hwnd_), static_cast<wchar_t>(wParam))) return 0;
      break;
    case WM_DESTROY:
      if (timerRunning_) KillTimer(hwnd_, kTimer1);
      timerRunning_ = false;
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

namespace {

struct AccessKeySearch {
  std::string key;
  ButtonWindow* found = nullptr;
};

}  // namespace

BOOL CALLBACK ButtonWindow::findByAccessKey(HWND child, LPARAM param) noexcept {
  auto* search = reinterpret_cast<AccessKeySearch*>(param);
  wchar_t cls[64] = {};
  GetClassNameW(child, cls, 64);
  if (lstrcmpW(cls, kClassName) != 0 || !IsWindowEnabled(child) || !IsWindowVisible(child)) return TRUE;
  auto* button = static_cast<ButtonWindow*>(WindowHandler::of(child));
  if (button && !button->accessKey_.empty() && button->accessKey_ == search->key) {
    search->found = button;
    return FALSE;
  }
  return TRUE;
}

bool ButtonWindow::routeAccessKey(HWND parent, wchar_t key) {
  if (!parent) return false;
  wchar_t lowered[2] = {key, 0};
  CharLowerW(lowered);
  AccessKeySearch search{fromWide(std::wstring_view(lowered, 1)), nullptr};
  EnumChildWindows(parent, &ButtonWindow::findByAccessKey, reinterpret_cast<LPARAM>(&search));
  if (!search.found) return false;
  search.found->command_.accessKeyPressed();
  return true;
}

// ---- ButtonHost ----

void ButtonWindow::startLeaveTimer() {
  if (timerRunning_ || !hwnd_) return;  // starting it again would restart its interval
  timerRunning_ = SetTimer(hwnd_, kTimer1, 10, nullptr) != 0;
}

void ButtonWindow::stopLeaveTimer() {
  if (timerRunning_ && hwnd_) KillTimer(hwnd_, kTimer1);
  timerRunning_ = false;
}

ClientPoint ButtonWindow::cursorInClient() {
  POINT pt{};
  GetCursorPos(&pt);
  ScreenToClient(hwnd_, &pt);
  const Point at = unscaleFromDpi(Point{pt.x, pt.y}, dpi());
  return {static_cast<double>(at.x), static_cast<double>(at.y)};
}

ClientArea ButtonWindow::clientArea() {
  return {0, 0, static_cast<double>(surface_.width()), static_cast<double>(surface_.height())};
}

void ButtonWindow::setWindowShape(const WindowShape& shape) {
  if (!hwnd_) return;
  const int d = dpi();
  UniqueHrgn region(CreateRectRgn(0, 0, scaleToDpi(shape.width, d), scaleToDpi(shape.height, d)));
  if (!region) return;
  for (Point p : shape.removedPixels) {
    const Rect r = scaleToDpi(Rect{p.x, p.y, p.x + 1, p.y + 1}, d);
    UniqueHrgn pixel(CreateRectRgn(r.left, r.top, r.right, r.bottom));
    if (pixel) CombineRgn(region.get(), region.get(), pixel.get(), RGN_DIFF);
  }
  // Once the window has the region the system owns it (and frees the one it had before); we
  // must neither use nor delete it afterwards. Only a refused region is still ours to free.
  if (SetWindowRgn(hwnd_, region.get(), TRUE)) region.release();
}

void ButtonWindow::enableWindow(bool enabled) {
  if (hwnd_) EnableWindow(hwnd_, enabled ? TRUE : FALSE);
}

void ButtonWindow::propertyChanged(const char* name) {
  if (hwnd_ && lstrcmpA(name, "Caption") == 0) SetWindowTextW(hwnd_, toWide(command_.caption()).c_str());
}

// Tab order runs through the whole window, into panels and out of them, as the toolkit's Tab.
void ButtonWindow::moveFocus(bool forward) {
  if (hwnd_) forms::moveFocusFrom(hwnd_, forward);
}

void ButtonWindow::imageChanged() {
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void ButtonWindow::presentNow() {
  if (!hwnd_) return;
  HDC dc = GetDC(hwnd_);
  device_.copyTo(dc, 0, 0);
  ReleaseDC(hwnd_, dc);
  GdiFlush();
  ValidateRect(hwnd_, nullptr);
}

// The container's default button, as a dialog reports it. Our windows have none, so this is
// false there; a dialog parent that names this control makes it true.
bool ButtonWindow::isDefaultButton() {
  HWND parent = hwnd_ ? GetParent(hwnd_) : nullptr;
  if (!parent) return false;
  LRESULT r = SendMessageW(parent, DM_GETDEFID, 0, 0);
  return HIWORD(r) == DC_HASDEFID && LOWORD(r) == GetDlgCtrlID(hwnd_);
}

FontSpec ButtonWindow::ambientFont() {
  HWND parent = hwnd_ ? GetParent(hwnd_) : nullptr;
  HFONT font = parent ? reinterpret_cast<HFONT>(SendMessageW(parent, WM_GETFONT, 0, 0)) : nullptr;
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTW lf{};
  if (!GetObjectW(font, sizeof lf, &lf)) return FontSpec{};
  FontSpec spec;
  spec.name = fromWide(lf.lfFaceName);
  // The container's font is made at its window's scale; the control's fonts are in points at 96.
  spec.size = std::abs(lf.lfHeight) * 72.0 / dpi();
  spec.bold = lf.lfWeight >= FW_BOLD;
  spec.italic = lf.lfItalic != 0;
  return spec;
}

}  // namespace tarnwick
