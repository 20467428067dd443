#include "controls/win32/button_window_win.h"

#include <windowsx.h>

#include <cmath>
#include <utility>

#include "platform/win32/non_client_win.h"
#include "platform/win32/wide_win.h"

namespace tarnwick {
namespace {

int16_t shiftState(WPARAM mouseKeys, bool fromMouse) {
  int16_t s = 0;
  bool shift = fromMouse ? (mouseKeys & MK_SHIFT) != 0 : GetKeyState(VK_SHIFT) < 0;
  bool ctrl = fromMouse ? (mouseKeys & MK_CONTROL) != 0 : GetKeyState(VK_CONTROL) < 0;
  if (shift) s |= kShiftMask;
  if (ctrl) s |= kCtrlMask;
  if (GetKeyState(VK_MENU) < 0) s |= kAltMask;
  return s;
}

int16_t heldButtons(WPARAM mouseKeys) {
  int16_t b = 0;
  if (mouseKeys & MK_LBUTTON) b |= kLeftButton;
  if (mouseKeys & MK_RBUTTON) b |= kRightButton;
  if (mouseKeys & MK_MBUTTON) b |= kMiddleButton;
  return b;
}

// One decoded pointer message.
struct PointerEvent {
  int16_t shift;
  float x;
  float y;
};

PointerEvent pointer(WPARAM wParam, LPARAM lParam) {
  return {shiftState(wParam, true), static_cast<float>(GET_X_LPARAM(lParam)), static_cast<float>(GET_Y_LPARAM(lParam))};
}

}  // namespace

ButtonWindow::ButtonWindow(const SystemColors& colors) : command_(surface_, *this, colors) {}

std::unique_ptr<ButtonWindow> ButtonWindow::create(HWND parent, int id, const Rect& place, const PropertyBag& settings,
                                                   const SystemColors& colors) {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &ButtonWindow::windowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  if (!registered) return nullptr;
  std::unique_ptr<ButtonWindow> self(new ButtonWindow(colors));
  HWND hwnd = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, place.left,
                              place.top, place.right - place.left, place.bottom - place.top, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), self.get());
  if (!hwnd) return nullptr;
  self->command_.load(settings);  // throws for bad settings; the destructor removes the window
  SetWindowTextW(hwnd, toWide(self->command_.caption()).c_str());
  self->loaded_ = true;
  self->sizeToClient();
  return self;
}

ButtonWindow::~ButtonWindow() {
  if (hwnd_) {
    HWND hwnd = hwnd_;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    DestroyWindow(hwnd);
  }
}

void ButtonWindow::sizeToClient() {
  RECT rc{};
  GetClientRect(hwnd_, &rc);
  command_.resize(rc.right - rc.left, rc.bottom - rc.top);
}

LRESULT CALLBACK ButtonWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    if (message == WM_NCCREATE) {
      auto* self = static_cast<ButtonWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      self->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<ButtonWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (emptyNonClientPaint(hwnd, message)) return 0;
    return self->handle(message, wParam, lParam);
  } catch (...) {
    // An event handler's failure must not unwind through the system's message dispatch.
    return 0;
  }
}

LRESULT ButtonWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (loaded_) sizeToClient();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      surface_.copyTo(dc, 0, 0);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      PointerEvent e = pointer(wParam, lParam);
      if (GetFocus() != hwnd_) SetFocus(hwnd_);
      SetCapture(hwnd_);
      if (message == WM_LBUTTONDOWN) {
        leftPressed_ = true;
        command_.mouseDown(kLeftButton, e.shift, e.x, e.y);
      } else {
        // The second press of a double click: its release is not another click.
        leftPressed_ = false;
        command_.doubleClick();
      }
      return 0;
    }
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      PointerEvent e = pointer(wParam, lParam);
      SetCapture(hwnd_);
      command_.mouseDown(message == WM_RBUTTONDOWN ? kRightButton : kMiddleButton, e.shift, e.x, e.y);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      PointerEvent e = pointer(wParam, lParam);
      int16_t button = message == WM_LBUTTONUP ? kLeftButton : message == WM_RBUTTONUP ? kRightButton : kMiddleButton;
      RECT rc{};
      GetClientRect(hwnd_, &rc);
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      bool clicked = button == kLeftButton && std::exchange(leftPressed_, false) && PtInRect(&rc, pt);
      // Releasing the capture reports a capture change; the click is decided before it.
      if (!(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && GetCapture() == hwnd_) ReleaseCapture();
      command_.mouseUp(button, e.shift, e.x, e.y);
      if (clicked && hwnd_) command_.click();
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Another window took the pointer mid-press: that press no longer ends in a click.
      leftPressed_ = false;
      return 0;
    case WM_MOUSEMOVE: {
      PointerEvent e = pointer(wParam, lParam);
      command_.mouseMove(heldButtons(wParam), e.shift, e.x, e.y);
      return 0;
    }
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
      command_.keyDown(static_cast<int16_t>(wParam), shiftState(0, false));
      return 0;
    case WM_KEYUP:
      if (wParam != VK_TAB) command_.keyUp(static_cast<int16_t>(wParam), shiftState(0, false));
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
  auto* button = reinterpret_cast<ButtonWindow*>(GetWindowLongPtrW(child, GWLP_USERDATA));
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
  return {static_cast<double>(pt.x), static_cast<double>(pt.y)};
}

ClientArea ButtonWindow::clientArea() {
  RECT rc{};
  GetClientRect(hwnd_, &rc);
  return {0, 0, static_cast<double>(rc.right - rc.left), static_cast<double>(rc.bottom - rc.top)};
}

void ButtonWindow::setWindowShape(const WindowShape& shape) {
  if (!hwnd_) return;
  UniqueHrgn region(CreateRectRgn(0, 0, shape.width, shape.height));
  if (!region) return;
  for (Point p : shape.removedPixels) {
    UniqueHrgn pixel(CreateRectRgn(p.x, p.y, p.x + 1, p.y + 1));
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

// Tab order runs through the whole window, into panels (WS_EX_CONTROLPARENT) and out of them.
void ButtonWindow::moveFocus(bool forward) {
  HWND root = hwnd_ ? GetAncestor(hwnd_, GA_ROOT) : nullptr;
  if (!root || root == hwnd_) return;
  HWND next = GetNextDlgTabItem(root, hwnd_, forward ? FALSE : TRUE);
  if (next && next != hwnd_) SetFocus(next);
}

void ButtonWindow::imageChanged() {
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void ButtonWindow::presentNow() {
  if (!hwnd_) return;
  HDC dc = GetDC(hwnd_);
  surface_.copyTo(dc, 0, 0);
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
  spec.size = std::abs(lf.lfHeight) * 72.0 / 96.0;
  spec.bold = lf.lfWeight >= FW_BOLD;
  spec.italic = lf.lfItalic != 0;
  return spec;
}

}  // namespace tarnwick
