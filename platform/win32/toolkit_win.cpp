/*
 * Registers the toolkit's window classes, builds a window and its controls from a definition, and
 * runs the message loop that serves them. loadWindow parses and checks the definition and makes
 * the Win32Form; Builder then walks the children depth first, each kind built by its own function
 * through a ControlSite, and a panel takes its children next. Every child window comes from
 * createChildWindow, placed in device pixels through its container. dispatch gives the window its
 * key-downs first and turns Tab into focus moves before ordinary translation. Fonts and hand
 * cursors are made when first asked for and kept, one per scale, while the toolkit lives.
 */
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <vector>
#include <optional>
#include <map>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/win32/gdi_surface_win.h"
#include "platform/win32/late_bound_win.h"
#include "platform/win32/toolkit_internal_win.h"
#include "platform/win32/wide_win.h"

namespace tarnwick::forms {
namespace {

// The 32 x 32 pixel art at a display scale: each pixel of the cursor takes the nearest one of the
// image, as pixel art is enlarged, at the size the system shows pointers at that scale. Rows of a
// cursor's planes are whole 16-bit words.
HCURSOR makeHandCursor(const PointerImage& image, int dpi) {
  const int size = scaleToDpi(32, dpi);
  // Rows are padded to whole 16-bit words: a size of 40 needs 5 bytes and gets 6, a size of 48
  // gets (48 + 15) / 16 * 2 = 6.
  const int rowBytes = (size + 15) / 16 * 2;
  // The loop sets only the first `size` bits of each row, so the padding keeps AND set and XOR
  // clear, which leaves those pixels transparent.
  std::vector<uint8_t> andPlane(static_cast<size_t>(rowBytes) * size, 0xFF), xorPlane(andPlane.size(), 0);
  // The image's planes are 32 pixels (4 bytes) a row, leftmost pixel in the high bit: x = 10, y =
  // 2 reads byte 9, bit 5.
  auto bit = [](const std::array<uint8_t, 128>& plane, int x, int y) { return (plane[y * 4 + x / 8] >> (7 - x % 8)) & 1; };
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Nearest source pixel: at size 48, x = 1 maps to 0, x = 2 to 1 and x = 47 to 47 * 32 / 48 =
      // 31, so the last column still reads the image's last.
      const int sx = x * 32 / size, sy = y * 32 / size;
      const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
      uint8_t& a = andPlane[static_cast<size_t>(y) * rowBytes + x / 8];
      uint8_t& o = xorPlane[static_cast<size_t>(y) * rowBytes + x / 8];
      a = bit(image.andMask, sx, sy) ? (a | mask) : (a & ~mask);
      o = bit(image.xorMask, sx, sy) ? (o | mask) : (o & ~mask);
    }
  }
  // The hot spot is scaled like the image; a failed CreateCursor gives null, which both callers
  // check.
  return CreateCursor(GetModuleHandleW(nullptr), scaleToDpi(image.hotSpot.x, dpi), scaleToDpi(image.hotSpot.y, dpi),
                      size, size, andPlane.data(), xorPlane.data());
}

// Builds the controls of a definition into a window, each into its container.
struct Builder {
  Win32Toolkit& toolkit;
  Win32Form& form;

  void build(const FormControl& c, Container& container, const FontSpec& font) {
    // The spec is read with the font of the container, so a control without its own font takes the
    // one around it.
    const ControlSpec spec = readControlSpec(c, font);
    const ControlSite site{toolkit, form, container, c, spec};
    switch (knownKind(c.kind)) {
      case KnownKind::Panel: {
        Container& panel = buildPanel(site);
        // A panel's children are built into the panel with the panel's font, in definition order,
        // which is the order they are listed in children_.
        for (const FormControl& child : c.children) build(child, panel, spec.font);
        return;
      }
      case KnownKind::Picture:
        return buildPicture(site);
      case KnownKind::Label:
        return buildLabel(site);
      case KnownKind::ListBox:
        return buildListBox(site);
      case KnownKind::CheckBox:
        return buildCheckBox(site);
      case KnownKind::Timer:
        return buildTimer(site);
      case KnownKind::Hosted:
        // A hosted control gets the container's font, not the spec's.
        return buildHosted(site, font);
      case KnownKind::Form:
        return;  // refused by checkDefinition
    }
  }

  void buildHosted(const ControlSite& site, const FontSpec& containerFont) {
    const FormControl& c = site.definition;
    HWND parent = site.container.containerWindow();
    // The factory is given the container's window as a number, the definition, the font and the
    // scale, and must make its window as a child of that container.
    std::unique_ptr<Widget> widget =
        toolkit.factoryFor(c.kind)->create(
        HostedControlSite{c, reinterpret_cast<uint64_t>(parent), containerFont, site.container.dpi()});
    auto* node = dynamic_cast<Win32Node*>(widget.get());
    // Anything but a Win32Node with a window whose parent is this container is refused, since
    // adoption and painting rely on that window.
    if (!node || !node->hwnd() || GetParent(node->hwnd()) != parent)
      throw FormError(0, "\"" + c.name + "\": the factory for \"" + c.kind + "\" made no child window");
    // The factory is not given the spec, so a control defined hidden is hidden after it is made.
    if (!site.spec.visible) widget->setVisible(false);
    // Kept before the move: `widget` is empty once adopted.
    Widget& placed = *widget;
    site.adopt(std::move(widget), node);
    // The factory made the window at the definition's place; at another scale it goes where
    // the scaled place is.
    if (site.container.dpi() != kBaseDpi) placed.setBounds(Rect{c.left, c.top, c.left + c.width, c.top + c.height});
  }
};

}  // namespace

// ---- Building ----

namespace {

HWND createChildWindow(Container& container, const std::string& name, const wchar_t* windowClass, DWORD style,
                       DWORD exStyle, WindowHandler* self, const std::string& caption, const Rect& place,
                       bool visible, bool enabled) {
  // WS_CLIPSIBLINGS keeps overlapping siblings from painting over one another.
  style |= WS_CHILD | WS_CLIPSIBLINGS;
  if (visible) style |= WS_VISIBLE;
  if (!enabled) style |= WS_DISABLED;
  // Places are in the window's 96-DPI pixels; the container turns them into device pixels at its
  // scale and origin.
  const Rect d = container.toDevice(place);
  HWND hwnd = CreateWindowExW(exStyle, windowClass, toWide(caption).c_str(), style, d.left, d.top, d.right - d.left,
                              d.bottom - d.top, container.containerWindow(), nullptr, GetModuleHandleW(nullptr), self);
  // Throws std::runtime_error naming the control.
  if (!hwnd) throw std::runtime_error("the control \"" + name + "\" could not be created");
  return hwnd;
}

}  // namespace

HWND ControlSite::createWindow(const wchar_t* windowClass, DWORD style, DWORD exStyle, WindowHandler* self) const {
  const FormControl& c = definition;
  // The definition gives left, top, width and height; the place wants right and bottom.
  return createChildWindow(container, c.name, windowClass, style, exStyle, self, spec.caption,
                           Rect{c.left, c.top, c.left + c.width, c.top + c.height}, spec.visible, spec.enabled);
}

HWND createLaterWindow(Container& container, const Win32Node& node, const wchar_t* windowClass, DWORD style,
                       DWORD exStyle, WindowHandler* self, const std::string& caption, const Rect& place,
                       bool visible, bool enabled) {
  // Only a Control has a name to give the error; other nodes give an empty one.
  const auto* control = dynamic_cast<const Control*>(&node);
  HWND hwnd = createChildWindow(container, control ? control->name() : std::string(), windowClass, style, exStyle,
                                self, caption, place, visible, enabled);
  // Walks back from the node in children_ to the nearest earlier child with a window and puts the
  // new window just below it; with none, on top. Children A (window), B (none), C (new) put C
  // below A. A node not in children_ goes below the last listed child that has one.
  HWND above = HWND_TOP;
  auto it = std::find(container.children_.begin(), container.children_.end(), &node);
  while (it != container.children_.begin()) {
    --it;
    if ((*it)->hwnd()) {
      above = (*it)->hwnd();
      break;
    }
  }
  SetWindowPos(hwnd, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return hwnd;
}

void ControlSite::adopt(std::unique_ptr<Control> control, Win32Node* node) const {
  // The placement is set before the form takes the control, so its conversions go through this
  // container.
  if (node) node->setPlacement(&container);
  form.adopt(std::move(control), node, &container);
}

// ---- The toolkit ----

Win32Toolkit::Win32Toolkit() {
  // All four classes share one window procedure, which hands messages to the WindowHandler given
  // at creation.
  const wchar_t* classes[] = {kFormClass, kPanelClass, kPictureClass, kLabelClass};
  for (const wchar_t* name : classes) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &WindowHandler::windowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Compared as pointers, which holds because `name` runs over the same constants.
    if (name == kFormClass) {
      // The program's icon (resource 1) for the windows and the taskbar button, at the sizes the
      // system shows them at its scale; a program without one, such as a test, gets the system's.
      wc.hIcon = static_cast<HICON>(LoadImageW(wc.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
      wc.hIconSm = static_cast<HICON>(LoadImageW(wc.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    }
    wc.lpszClassName = name;
    ATOM atom = RegisterClassExW(&wc);
    // When the class is already registered in this process its atom is looked up, so a second
    // toolkit reuses it.
    if (!atom && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) {
      WNDCLASSEXW existing{};
      existing.cbSize = sizeof existing;
      atom = static_cast<ATOM>(GetClassInfoExW(wc.hInstance, name, &existing));
    }
    if (!atom) throw std::runtime_error("the window classes of the forms toolkit could not be registered");
    // formOf recognises the toolkit's top-level windows by this atom.
    if (name == kFormClass) formAtom_ = atom;
  }
}

Win32Toolkit::~Win32Toolkit() {
  // Only the cursors need destroying; fonts_ owns its fonts through UniqueHfont.
  for (const auto& [dpi, cursor] : handCursors_) DestroyCursor(cursor);
}

void Win32Toolkit::setHandPointer(const PointerImage& image) {
  // Made at the base scale first, so a failure keeps the hand in use, the program's earlier one or
  // the system's.
  HCURSOR made = makeHandCursor(image, kBaseDpi);
  if (made == nullptr) return;  // the system's hand stays
  for (const auto& [dpi, cursor] : handCursors_) DestroyCursor(cursor);
  // Cursors made from an earlier image at other scales go; they are made again from the new image
  // when asked.
  handCursors_ = {{kBaseDpi, made}};
  hand_ = image;
}

HCURSOR Win32Toolkit::handPointer(int dpi) {
  if (!hand_) return LoadCursorW(nullptr, IDC_HAND);
  // operator[] adds an empty slot for a new scale; it is filled on first use and retried while it
  // stays empty.
  HCURSOR& cursor = handCursors_[dpi];
  if (!cursor) cursor = makeHandCursor(*hand_, dpi);
  // Failing at this scale, the base-scale cursor, which setHandPointer made, stands in.
  return cursor ? cursor : handCursors_[kBaseDpi];
}

HFONT Win32Toolkit::font(const FontSpec& definition, int dpi, bool underline) {
  const FontSpec spec = fontAtDpi(definition, dpi);
  char flags[64];
  // The key is the name with size to four decimals and the three flags, as name|9.0000|1|0|0, so
  // two scales that give the same size share a font.
  snprintf(flags, sizeof flags, "|%.4f|%d|%d|%d", spec.size, spec.bold, spec.italic, underline);
  auto& slot = fonts_[spec.name + flags];
  // A failed createFont leaves the slot empty, so it is tried again next time, and the stock GUI
  // font stands in.
  if (!slot) slot = createFont(spec, underline);
  return slot ? slot.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int Win32Toolkit::dpiFor(HWND owner) {
  // Both from Windows 10 (1607); before it a process has one scale, the screen's.
  typedef UINT(WINAPI DpiForWindow)(HWND);
  typedef UINT(WINAPI DpiForSystem)();
  static auto* const forWindow = lateBound<DpiForWindow>(L"user32.dll", "GetDpiForWindow");
  static auto* const forSystem = lateBound<DpiForSystem>(L"user32.dll", "GetDpiForSystem");
  UINT dpi = 0;
  // A window's scale first, then the system's, then the screen's LOGPIXELSX; a zero at each step
  // moves on.
  if (owner && forWindow) dpi = forWindow(owner);
  if (!dpi && forSystem) dpi = forSystem();
  if (!dpi) {
    HDC screen = GetDC(nullptr);
    dpi = screen ? static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX)) : 0;
    if (screen) ReleaseDC(nullptr, screen);
  }
  // Never below kBaseDpi: a zero from every source gives kBaseDpi.
  return dpi >= kBaseDpi ? static_cast<int>(dpi) : kBaseDpi;
}

int Win32Toolkit::displayDpi() const { return dpiFor(nullptr); }

ImagePtr Win32Toolkit::createImage(int width, int height) { return createWin32Image(width, height); }

std::unique_ptr<Window> Win32Toolkit::loadWindow(std::string_view definition, Window* owner) {
  HWND ownerWindow = nullptr;
  if (owner) {
    // An owner must be a window of this toolkit, since only its handle is passed on.
    auto* form = dynamic_cast<Win32Form*>(owner);
    if (!form) throw std::invalid_argument("the owner is a window of another toolkit");
    ownerWindow = form->hwnd();
  }
  FormControl root = parseFormDefinition(definition);
  // The definition is checked whole before any window is made.
  checkDefinition(root, *this);
  ControlSpec spec = readControlSpec(root, FontSpec{});
  auto form = std::make_unique<Win32Form>(root, spec, *this, ownerWindow);
  Builder builder{*this, *form};
  // Top-level children get the window's font from its spec, read with a default FontSpec.
  for (const FormControl& child : root.children) builder.build(child, *form, spec.font);
  return form;
}

// ---- The message loop ----

void Win32Toolkit::dispatch(MSG& msg) {
  // The window's key handler sees key-downs first; when it takes the key, the focused control
  // never gets it.
  if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && previewKey(msg)) return;
  // With no control focused the window gets its keys as system keys, Alt held or not.
  const bool plainKey = msg.message == WM_KEYDOWN || (msg.message == WM_SYSKEYDOWN && GetKeyState(VK_MENU) >= 0);
  if (plainKey && msg.wParam == VK_TAB && handleTab(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

Win32Form* Win32Toolkit::formOf(HWND hwnd) const {
  HWND root = hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
  if (!root || GetClassLongPtrW(root, GCW_ATOM) != formAtom_) return nullptr;
  return dynamic_cast<Win32Form*>(WindowHandler::of(root));
}

// The window's own keys come before its focused control's. A key goes to the window itself,
// as WM_SYSKEYDOWN, while none of its controls has the focus.
bool Win32Toolkit::previewKey(const MSG& msg) {
  Win32Form* form = formOf(msg.hwnd);
  if (!form || !form->onKeyDown) return false;
  return form->onKeyDown(static_cast<int>(msg.wParam), keyboardModifiers());
}

// Tab and Shift+Tab in our windows move the focus through the tab stops, unless the focused
// control wants the key itself.
bool Win32Toolkit::handleTab(const MSG& msg) {
  Win32Form* form = formOf(msg.hwnd);
  if (!form) return false;
  MSG copy = msg;
  // WM_GETDLGCODE asks the control with the key whether it wants Tab; the copy is passed because
  // lParam points to a MSG.
  LRESULT code = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&copy));
  if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
  // Shift up moves forward, Shift down back.
  form->moveFocus(GetKeyState(VK_SHIFT) >= 0);
  return true;
}

void Win32Toolkit::doEvents() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The WM_QUIT is removed by PeekMessageW, so it is posted again and the outer loop still
      // ends.
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop that owns the program's end
      break;
    }
    dispatch(msg);
  }
  rethrowDeferredFailure();
}

void Win32Toolkit::loopUntilClosed(Win32Form& form) {
  MSG msg;
  while (!form.closed()) {
    // GetMessageW gives 0 for WM_QUIT and -1 on error; the quit is posted again for an enclosing
    // loop, an error just ends this one.
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got == -1) break;
    dispatch(msg);
    // Checked after each message, so a failure surfaces before the next message is waited for.
    rethrowDeferredFailure();
  }
}

void Win32Toolkit::runUntilClosed(Window& window) {
  auto* form = dynamic_cast<Win32Form*>(&window);
  // A window of another toolkit throws rather than being looped for.
  if (!form) throw std::invalid_argument("the window belongs to another toolkit");
  loopUntilClosed(*form);
}

std::unique_ptr<Forms> makeWin32Forms() { return std::make_unique<Win32Toolkit>(); }

}  // namespace tarnwick::forms
