/*
 * Builds the top-level window of a form and the platform services it offers: showing, modal loops,
 * focus and tab order, menus, dialogs, the clipboard and the taskbar. Tab order is worked out from
 * the screen: visible tab stops are ordered by their places, descending into panels, and focus
 * moves along that list. Controls are handed to adopt as they are built; the window procedure
 * gives container messages, pointer input and taskbar notices the first chance, then handles
 * timers, closing, activation and scale changes. A change of display scale saves every control's
 * place, resizes the window and places them again, so it runs before each control's own
 * dpiChanged.
 */
#include <stdexcept>
#include <string>

#include <algorithm>
#include <cstring>

#include "platform/win32/late_bound_win.h"
#include "platform/win32/toolkit_internal_win.h"

#include <commdlg.h>
#include "platform/win32/wide_win.h"

namespace tarnwick::forms {
namespace {

bool isTabStop(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_TABSTOP) != 0; }

// The shown tab stops inside `container`, in reading order: a child window with children and no
// tab stop of its own (a panel) is visited where it stands.
void collectTabStops(HWND container, std::vector<HWND>& out) {
  // Kept side by side: places[i] is the screen rectangle of items[i], and readingOrder answers
  // with indexes into both.
  std::vector<HWND> items;
  std::vector<Rect> places;
  for (HWND c = GetWindow(container, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!(GetWindowLongPtrW(c, GWL_STYLE) & WS_VISIBLE)) continue;
    // A window with neither a tab stop nor children has nothing to offer the focus.
    if (!isTabStop(c) && !GetWindow(c, GW_CHILD)) continue;
    RECT r{};
    GetWindowRect(c, &r);
    items.push_back(c);
    places.push_back(Rect{r.left, r.top, r.right, r.bottom});
  }
  for (size_t i : readingOrder(places)) {
    if (isTabStop(items[i]))
      out.push_back(items[i]);
    else
      collectTabStops(items[i], out);
  }
}

bool isPicture(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return lstrcmpW(name, kPictureClass) == 0;
}

// The tab stop of `root` after (or before) `from` that can take the focus; with `firstFocus`, the
// first one that is not a picture. Null when there is none.
HWND nextTabStopWindow(HWND root, HWND from, bool forward, bool firstFocus) {
  std::vector<HWND> stops;
  collectTabStops(root, stops);
  std::vector<bool> canFocus;
  int current = -1;
  for (size_t i = 0; i < stops.size(); ++i) {
    // A disabled stop stays in the list, so the position of `from` is still found, but it cannot
    // take the focus.
    canFocus.push_back(IsWindowEnabled(stops[i]) && !(firstFocus && isPicture(stops[i])));
    if (stops[i] == from) current = static_cast<int>(i);
  }
  // With firstFocus the focused window does not count: the search is not made relative to it.
  const int next = nextTabStop(canFocus, firstFocus ? -1 : current, forward);
  return next >= 0 ? stops[static_cast<size_t>(next)] : nullptr;
}

}  // namespace

void moveFocusFrom(HWND from, bool forward) {
  HWND root = from ? GetAncestor(from, GA_ROOT) : nullptr;
  // Without a window, or when `from` is itself top-level, there is no form to move within.
  if (!root || root == from) return;
  HWND next = nextTabStopWindow(root, from, forward, false);
  if (next && next != from) SetFocus(next);
}

Win32Form::Win32Form(const FormControl& d, const ControlSpec& spec, Win32Toolkit& toolkit, HWND owner)
    : HwndWidget<Window>(d),
      toolkit_(toolkit),
      owner_(owner),
      spec_(spec),
      caption_(spec.caption),
      dpi_(Win32Toolkit::dpiFor(owner)) {
  font_ = toolkit.font(spec.font, dpi_);
  // WS_EX_CONTROLPARENT lets dialog navigation pass into panels.
  DWORD ex = WS_EX_CONTROLPARENT;
  if (spec.taskbar)
    ex |= WS_EX_APPWINDOW;
  else if (!owner)
    ex |= WS_EX_TOOLWINDOW;  // a window without owner gets a taskbar button otherwise
  DWORD style = WS_POPUP | WS_CLIPCHILDREN | (spec.enabled ? 0 : WS_DISABLED);
  HWND hwnd = CreateWindowExW(ex, kFormClass, toWide(caption_).c_str(), style, d.left, d.top,
                              scaleToDpi(d.width, dpi_), scaleToDpi(d.height, dpi_), owner, nullptr,
                              GetModuleHandleW(nullptr), static_cast<WindowHandler*>(this));
  if (!hwnd) throw std::runtime_error("the window \"" + d.name + "\" could not be created");
  // Made where the owner is, it may lie on a display of another scale than the owner's.
  if (const int made = Win32Toolkit::dpiFor(hwnd); made != dpi_) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    layOutAt(made, RECT{r.left, r.top, r.left + scaleToDpi(d.width, made), r.top + scaleToDpi(d.height, made)});
  }
  // The form itself counts among its controls.
  addControl(*this);
}

Win32Form::~Win32Form() {
  if (hwnd_) DestroyWindow(hwnd_);
}

void Win32Form::paintBackground(HDC dc, const RECT& area) {
  // The colour fill is clipped away from the image's rectangle, so that part is painted once, by
  // the image, instead of being filled first and overdrawn.
  int saved = SaveDC(dc);
  if (background_) ExcludeClipRect(dc, 0, 0, background_->width(), background_->height());
  fillRect(dc, area, spec_.backColor);
  RestoreDC(dc, saved);
  paintImage(dc, background_, 0, 0, area);
}

// ---- Window ----

void Win32Form::setCaption(const std::string& caption) {
  caption_ = caption;
  if (hwnd_) SetWindowTextW(hwnd_, toWide(caption).c_str());
}

void Win32Form::setBackground(ImagePtr image) {
  checkWin32Image(image, "the window \"" + name() + "\"");
  background_ = std::move(image);
  if (hwnd_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void Win32Form::setVisible(bool visible) {
  if (visible)
    show();
  else if (hwnd_)
    ShowWindow(hwnd_, SW_HIDE);
}

void Win32Form::show() {
  // A destroyed window is never made again, so a second show is a caller's error.
  if (closed_ || !hwnd_) throw std::logic_error("the window \"" + name() + "\" was closed and cannot be shown again");
  // Placed and its controls made before it is shown, so it appears at its final place with every
  // control present.
  place();
  makeChildren();
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  if (!IsChild(hwnd_, GetFocus())) focusFirst();
  UpdateWindow(hwnd_);
}

void Win32Form::showModal() {
  // The owner is disabled only when it was enabled; modalOwner_ then records that this window did
  // it, so enableOwner gives back only what was taken.
  if (owner_ && IsWindow(owner_) && IsWindowEnabled(owner_)) {
    EnableWindow(owner_, FALSE);
    modalOwner_ = owner_;
  }
  try {
    show();
  } catch (...) {
    // If showing throws, the owner is not left disabled with no loop to end.
    enableOwner();
    throw;
  }
  toolkit_.loopUntilClosed(*this);
}

void Win32Form::close() {
  if (!hwnd_) return;
  // The owner takes input again before this window goes, so the system activates it.
  enableOwner();
  DestroyWindow(hwnd_);
}

void Win32Form::minimize() {
  if (hwnd_) SendMessageW(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void Win32Form::addMinimizeStyles() {
  if (hwnd_) SetWindowLongPtrW(hwnd_, GWL_STYLE, GetWindowLongPtrW(hwnd_, GWL_STYLE) | WS_SYSMENU | WS_MINIMIZEBOX);
}

void Win32Form::beginCaptionDrag() {
  if (!hwnd_) return;
  // Any mouse capture is dropped, then a press on the caption is simulated, so the system runs its
  // usual move loop.
  ReleaseCapture();
  SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void Win32Form::moveFocus(bool forward) {
  if (!hwnd_) return;
  HWND focus = GetFocus();
  // A focus outside this form counts as none, so the search begins from the form's own first or
  // last stop.
  if (focus && !IsChild(hwnd_, focus)) focus = nullptr;
  if (HWND next = nextTabStopWindow(hwnd_, focus, forward, false)) SetFocus(next);
}

void Win32Form::focusFirst() {
  if (!hwnd_) return;
  if (HWND first = nextTabStopWindow(hwnd_, nullptr, true, true)) SetFocus(first);
}

Widget* Win32Form::focusedControl() const {
  HWND focus = GetFocus();
  if (!hwnd_ || !focus || !IsChild(hwnd_, focus) || !isTabStop(focus) || !IsWindowVisible(focus) ||
      !IsWindowEnabled(focus))
    return nullptr;
  return dynamic_cast<Widget*>(nodeFor(focus));
}

bool Win32Form::setFocus(Widget& control) {
  auto* node = dynamic_cast<Win32Node*>(&control);
  HWND target = node ? node->hwnd() : nullptr;
  if (!hwnd_ || !target || !IsChild(hwnd_, target) || !isTabStop(target) || !IsWindowVisible(target) ||
      !IsWindowEnabled(target) || !IsWindowEnabled(hwnd_))
    return false;
  SetFocus(target);
  // SetFocus may be refused or moved on by handlers; the answer is whether the target has the
  // focus now.
  return GetFocus() == target;
}

int Win32Form::popupMenu(const std::vector<MenuItem>& items, Point at) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return -1;
  for (size_t i = 0; i < items.size(); ++i) {
    // Command ids start at 1 because TrackPopupMenu returns 0 when nothing is chosen; chosen - 1
    // then gives the item index, or -1. The third item has id 3 and is returned as 2.
    AppendMenuW(menu, MF_STRING | (items[i].enabled ? 0 : MF_GRAYED), i + 1, toWide(items[i].text).c_str());
  }
  // The menu closes when the user clicks elsewhere only if its owner is the foreground window,
  // and the message after it lets the menu's loop see that it has ended.
  SetForegroundWindow(hwnd_);
  const int chosen = static_cast<int>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, hwnd_, nullptr));
  PostMessageW(hwnd_, WM_NULL, 0, 0);
  DestroyMenu(menu);
  return chosen - 1;
}

std::optional<SaveChoice> Win32Form::saveFileDialog(const std::string& suggestedName,
                                                    const std::vector<FileType>& types) {
  // Looked up once; without comdlg32 the dialog is simply not offered.
  static auto* const getSaveName = lateBound<decltype(GetSaveFileNameW)>(L"comdlg32.dll", "GetSaveFileNameW");
  if (!getSaveName || types.empty()) return std::nullopt;
  // The filter is pairs of NUL-ended texts, ended by one more NUL.
  std::wstring filter;
  for (const FileType& t : types) {
    filter += toWide(t.label);
    filter.push_back(L'\0');
    filter += toWide(t.pattern);
    filter.push_back(L'\0');
  }
  filter.push_back(L'\0');
  std::wstring file = toWide(suggestedName);
  // Room for long paths, and at least one NUL after the suggested name.
  file.resize(std::max<size_t>(file.size() + 1, 32768), L'\0');
  const std::wstring extension = toWide(types.front().extension);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = hwnd_;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrDefExt = extension.c_str();
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_EXPLORER;
  if (!getSaveName(&dialog)) return std::nullopt;
  SaveChoice choice;
  choice.path = fromWide(file.c_str());
  // nFilterIndex counts from 1; anything outside the list falls back to the first type.
  choice.type = dialog.nFilterIndex >= 1 && dialog.nFilterIndex <= types.size() ? dialog.nFilterIndex - 1 : 0;
  return choice;
}

bool Win32Form::setClipboardText(const std::string& text) {
  const std::wstring wide = toWide(text);
  if (!OpenClipboard(hwnd_)) return false;
  bool done = false;
  if (EmptyClipboard()) {
    // The count includes the terminating NUL, which CF_UNICODETEXT needs.
    const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
      if (void* p = GlobalLock(memory)) {
        memcpy(p, wide.c_str(), bytes);
        GlobalUnlock(memory);
        // The clipboard owns the memory once it has taken it.
        done = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
      }
      // Freed only when the clipboard did not take the memory.
      if (!done) GlobalFree(memory);
    }
  }
  CloseClipboard();
  return done;
}

void Win32Form::setTaskbarProgress(ProgressState state, int percent) {
  if (closed_ || !hwnd_) return;
  if (HWND button = taskbarButtonOf(hwnd_)) toolkit_.taskbar().setProgress(hwnd_, button, state, percent);
}

void Win32Form::flashTaskbarButton() {
  if (closed_ || !hwnd_) return;
  if (HWND button = taskbarButtonOf(hwnd_)) toolkit_.taskbar().flash(button);
}

MessageAnswer Win32Form::messageBox(const std::string& text, MessageIcon icon, MessageButtons buttons) {
  UINT flags = buttons == MessageButtons::YesNo ? MB_YESNO : MB_OK;
  flags |= icon == MessageIcon::Information ? MB_ICONINFORMATION
           : icon == MessageIcon::Warning   ? MB_ICONWARNING
                                            : MB_ICONQUESTION;
  // A hidden window cannot usefully own a box, which would then sit behind nothing visible.
  HWND owner = hwnd_ && IsWindowVisible(hwnd_) ? hwnd_ : nullptr;
  int answer = MessageBoxW(owner, toWide(text).c_str(), toWide(caption_).c_str(), flags);
  if (answer == IDYES) return MessageAnswer::Yes;
  // A box that could not be shown answers No: a question never counts as agreed to.
  if (buttons == MessageButtons::YesNo) return MessageAnswer::No;
  return MessageAnswer::Ok;
}

// ---- Building ----

void Win32Form::adopt(std::unique_ptr<Control> control, Win32Node* node, Container* container) {
  // A control without a node, such as a timer, is owned but not placed in any container.
  if (node) {
    // Only windows made already are mapped now; the map is what routes messages from a child
    // window to its node.
    if (node->hwnd()) nodes_[node->hwnd()] = node;
    container->children_.push_back(node);
  }
  if (auto* timer = dynamic_cast<Win32Timer*>(control.get())) timers_.push_back(timer);
  addControl(*control);
  owned_.push_back(std::move(control));
}

Win32Node* Win32Form::nodeFor(HWND hwnd) const {
  auto it = nodes_.find(hwnd);
  return it == nodes_.end() ? nullptr : it->second;
}

void Win32Form::updateTimer(Win32Timer& timer) {
  if (!hwnd_) return;
  // SetTimer with the same id replaces the interval; a disabled timer or a zero interval stops it.
  if (timer.enabled() && timer.interval() > 0)
    SetTimer(hwnd_, timer.id(), static_cast<UINT>(timer.interval()), nullptr);
  else
    KillTimer(hwnd_, timer.id());
}

LRESULT Win32Form::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Container messages, pointer input and the taskbar's button notice come first; whichever
  // handles a message ends it.
  if (containerMessage(*this, message, wParam, lParam, result)) return result;
  if (handlePointerMessage(hwnd_, *this, clicks_, dpi_, message, wParam, lParam)) return 0;
  if (toolkit_.taskbar().buttonCreated(hwnd_, message)) return 0;
  switch (message) {
    case WM_TIMER:
      for (Win32Timer* t : timers_)
        if (t->id() == wParam) t->fire();
      return 0;
    case WM_CLOSE:
      // A handler may ask before closing, or refuse; without one the window closes at once.
      if (onCloseRequest)
        onCloseRequest();
      else
        close();
      return 0;
    case WM_ACTIVATE:
      // Keep the focused control across a switch to another window, as a dialog does.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
      } else if (lastFocus_ && IsWindow(lastFocus_) && IsChild(hwnd_, lastFocus_)) {
        SetFocus(lastFocus_);
      } else {
        focusFirst();
      }
      return 0;
    case WM_DPICHANGED:
      layOutAt(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_ACTIVATEAPP:
      if (wParam) toolkit_.taskbar().programActivated();
      break;
    // The owner is enabled again here as well, so a window destroyed other than through close
    // still frees it.
    case WM_DESTROY:
      closed_ = true;
      toolkit_.taskbar().windowClosing(hwnd_);
      enableOwner();
      return 0;
    case WM_NCDESTROY:
      // Every control, with a window or not yet: none may make one in a window that has gone.
      for (const auto& control : owned_) {
        if (auto* node = dynamic_cast<Win32Node*>(control.get())) node->windowGone();
      }
      nodes_.clear();
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void Win32Form::layOutAt(int dpi, const RECT& suggested) {
  // Scales below the base are treated as the base.
  if (dpi < kBaseDpi) dpi = kBaseDpi;
  // Every control's place before the scale changes, outer containers' first, since a panel's
  // place is the origin of its controls' places.
  std::vector<Container*> containers{this};
  std::vector<std::vector<Rect>> places;
  // An index rather than an iterator, because inner containers are appended while the list is
  // walked; the order is outer first and places[i] always belongs to containers[i].
  for (size_t i = 0; i < containers.size(); ++i) {
    places.push_back(containers[i]->childPlaces());
    for (Win32Node* child : containers[i]->children_) {
      if (auto* inner = dynamic_cast<Container*>(child)) containers.push_back(inner);
    }
  }
  // The new scale and font are taken only after every place was read at the old one.
  dpi_ = dpi;
  font_ = toolkit_.font(spec_.font, dpi_);
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // Each container gets back the places read before the change, so every control is set again for
  // the new scale.
  for (size_t i = 0; i < containers.size(); ++i) containers[i]->placeChildren(places[i]);
  setIconsForScale();
  for (const auto& control : owned_) {
    // The form is skipped: its own scale has been handled above.
    if (auto* node = dynamic_cast<Win32Node*>(control.get()); node && node != this) node->dpiChanged();
  }
  if (onDpiChanged) onDpiChanged();
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void Win32Form::setIconsForScale() {
  typedef int(WINAPI MetricsForDpi)(int, UINT);
  // Looked up once; without GetSystemMetricsForDpi the icons are left as they are.
  static auto* const metrics = lateBound<MetricsForDpi>(L"user32.dll", "GetSystemMetricsForDpi");
  if (!metrics || !hwnd_) return;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto load = [&](int width, int height) {
    return UniqueHicon(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                     metrics(width, dpi_), metrics(height, dpi_), 0)));
  };
  UniqueHicon big = load(SM_CXICON, SM_CYICON);
  UniqueHicon small = load(SM_CXSMICON, SM_CYSMICON);
  if (!big || !small) return;  // a program without the icon (a test) keeps the system's
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
  // The window now shows the new ones; the ones it showed before can go.
  bigIcon_ = std::move(big);
  smallIcon_ = std::move(small);
}

void Win32Form::enableOwner() {
  // Re-enables only an owner that showModal disabled, and forgets it, so repeated calls from close
  // and WM_DESTROY do nothing more.
  if (modalOwner_ && IsWindow(modalOwner_)) EnableWindow(modalOwner_, TRUE);
  modalOwner_ = nullptr;
}

void Win32Form::place() {
  // Placed on the first show only; later shows keep wherever the window has been moved.
  if (placed_) return;
  placed_ = true;
  if (spec_.startPosition == ControlSpec::Start::Manual) return;
  RECT area{};
  // Centring over the owner needs an owner that exists and is not minimized; otherwise the work
  // area of the monitor it is on is used.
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
  // Centred at its current size inside the chosen area.
  setBounds(centredOver(Rect{area.left, area.top, area.right, area.bottom}, b.right - b.left, b.bottom - b.top));
}

}  // namespace tarnwick::forms
