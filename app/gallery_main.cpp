// The button gallery: every style of the command button in each of its looks, painted by the
// real control on GDI, plus a row of live buttons to click, tab through and press with Alt.
// Used for the README's screenshot and to look at the styles by eye.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/command.h"
#include "platform/memory/memory_button_host.h"
#include "controls/win32/button_window_win.h"
#include "platform/win32/gdi_surface_win.h"
#include "platform/win32/wide_win.h"

using namespace tarnwick;

namespace {

// Cell sizes, column pitch and row pitch in pixels; the window is sized from these, for example
// 170 + 5 × 112 + 10 = 740 wide.
constexpr int kButtonWidth = 97;
constexpr int kButtonHeight = 25;
constexpr int kLabelWidth = 170;
constexpr int kColumnWidth = 112;
constexpr int kRowHeight = 33;
constexpr int kTop = 34;
constexpr Color kBackground = rgb(236, 233, 216);
const FontSpec kCaptionFont{"SimSun", 9.0, false, false};

// One gallery row: the label drawn at its left, the three settings passed to the control, and the
// caption, where '&' marks the Alt key and '&&' stands for a literal ampersand.
struct Style {
  const char* label;
  int buttonType;
  int xpType;
  int colorScheme;
  const char* caption;
};

const Style kStyles[] = {
    {"1 themed, XpType 1", 1, 1, 1, "立刻扫描"},
    {"1 themed, XpType 2", 1, 2, 1, "修复"},
    {"1 themed, XpType 3", 1, 3, 1, "返回"},
    {"1 themed, XpType 0", 1, 0, 1, "&Scan"},
    {"1 themed, scheme 2", 1, 2, 2, "&Repair"},
    {"2 classic", 2, 1, 1, "&Options"},
    {"2 classic, scheme 3", 2, 1, 3, "A&&B 返回"},
    {"3 banded", 3, 1, 1, "立刻扫描"},
    {"3 banded, scheme 2", 3, 1, 2, "&Copy"},
    {"4 glass", 4, 1, 1, "&Glass 修复"},
    {"5 flat", 5, 1, 1, "修复 &Fix"},
    {"5 flat, scheme 3", 5, 1, 3, "返回"},
};

// Column headings, in the same order as the look numbers Cell's constructor switches on: 0 up, 1
// hover, 2 down, 3 focused, 4 disabled.
const char* const kLooks[] = {"up", "hover", "down", "focused", "disabled"};

PropertyBag settingsFor(const Style& s) {
  PropertyBag bag;
  bag.set("ButtonType", int64_t{s.buttonType});
  bag.set("XpType", int64_t{s.xpType});
  bag.set("ColorScheme", int64_t{s.colorScheme});
  bag.set("Caption", std::string(s.caption));
  bag.set("Font", kCaptionFont);
  // Only scheme 2 rows set an explicit back colour; the other schemes set no BackColor at all.
  if (s.colorScheme == 2) bag.set("BackColor", int64_t{rgb(170, 200, 230)});
  return bag;
}

// One painted look: the control driven into a state on a host without a window.
struct Cell {
  // The look number picks the single input that drives the control: 1 a mouse move, 2 a left
  // press, 3 focus, 4 disabled, and 0 leaves it as loaded.
  Cell(const Style& style, int look, const SystemColors& colors) : command(surface, host, colors) {
    command.load(settingsFor(style));
    // The glass style brings its own blues, as setting the type in a designer would.
    if (style.buttonType == 4) command.setButtonType(4);
    // The host's area and the control's size both match the 97 x 25 cell that paint() copies to
    // the window.
    host.area = {0, 0, kButtonWidth, kButtonHeight};
    command.resize(kButtonWidth, kButtonHeight);
    switch (look) {
      case 1: command.mouseMove(0, 0, 10, 10); break;
      case 2: command.mouseDown(kLeftButton, 0, 10, 10); break;
      case 3: command.gotFocus(); break;
      case 4: command.setEnabled(false); break;
      default: break;
    }
  }
  // These members are declared before `command`, so they are built first; the constructor hands
  // `command` references to them.
  GdiSurface surface;
  MemoryButtonHost host;
  Command command;
};

class Gallery : public CommandEvents {
 public:
  // Invalidates without erasing; paint() refills the whole client area, so the new click count
  // replaces the old one.
  void onClick() override {
    ++clicks_;
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

  bool create(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Gallery::windowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"TarnwickGallery";
    if (!RegisterClassExW(&wc)) return false;
    int rows = static_cast<int>(std::size(kStyles));
    // The client area as wanted: 12 style rows plus two more for the live row and the click count.
    // That is 34 + 14 × 33 + 30 = 526 high; AdjustWindowRect then grows it to the outer size.
    RECT rc{0, 0, kLabelWidth + 5 * kColumnWidth + 10, kTop + (rows + 2) * kRowHeight + 30};
    AdjustWindowRect(&rc, WS_OVERLAPPEDWINDOW, FALSE);
    hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"Tarnwick button gallery",
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                            nullptr, nullptr, instance, this);
    return hwnd_ != nullptr;
  }
  HWND hwnd() const { return hwnd_; }

 private:
  // Messages that arrive before WM_NCCREATE find no pointer stored and go to DefWindowProcW.
  // Setting hwnd_ here lets WM_CREATE's build() use it before CreateWindowExW returns. Exceptions
  // are caught so none crosses the system's callback; a throwing message returns 0.
  static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    try {
      if (message == WM_NCCREATE) {
        auto* self = static_cast<Gallery*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      }
      auto* self = reinterpret_cast<Gallery*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      if (self) return self->handle(message, wParam, lParam);
    } catch (...) {
      return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_CREATE:
        build();
        return 0;
      case WM_ERASEBKGND:
        // Claims the erase so the background is not painted twice; paint() fills the client area
        // itself.
        return 1;
      case WM_PAINT:
        paint();
        return 0;
      case WM_SYSCHAR:
        // An Alt key that matches no live button's access key falls through to DefWindowProcW.
        if (ButtonWindow::routeAccessKey(hwnd_, static_cast<wchar_t>(wParam))) return 0;
        break;
      case WM_TIMER:
        // Only the close-after timer from wWinMain is ever set, so any timer ends the gallery.
        DestroyWindow(hwnd_);
        return 0;
      case WM_DESTROY:
        // The live buttons are released while the parent window still exists; PostQuitMessage then
        // ends the loop in wWinMain.
        live_.clear();
        PostQuitMessage(0);
        return 0;
      default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

  void build() {
    labelFont_ = createFont(FontSpec{"Tahoma", 8.0, false, false});
    // Cells are pushed style by style, each with its five looks, which is the row * 5 + look order
    // that paint() indexes.
    for (const Style& s : kStyles)
      for (int look = 0; look < 5; ++look) cells_.push_back(std::make_unique<Cell>(s, look, colors_));
    // The live row: one button of each type, tabbing and Alt keys included.
    const Style live[] = {{"", 1, 2, 1, "立刻扫描(&S)"}, {"", 1, 1, 1, "修复(&R)"}, {"", 2, 1, 1, "&Options"},
                          {"", 3, 1, 1, "返回(&B)"},      {"", 5, 1, 1, "&Flat"}};
    // The live row sits 12 pixels below the last style row: 34 + 12 × 33 + 12 = 442.
    int y = kTop + static_cast<int>(std::size(kStyles)) * kRowHeight + 12;
    for (int i = 0; i < 5; ++i) {
      int x = kLabelWidth + i * kColumnWidth;
      // Child IDs run from 100 to 104. A button that fails to be made is skipped, so live_ may
      // hold fewer than five.
      auto button = ButtonWindow::create(hwnd_, 100 + i, Rect{x, y, x + kButtonWidth, y + kButtonHeight},
                                         settingsFor(live[i]), colors_);
      if (!button) continue;
      button->control().setEvents(this);
      live_.push_back(std::move(button));
    }
    if (!live_.empty()) SetFocus(live_.front()->hwnd());
  }

  void paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT client{};
    GetClientRect(hwnd_, &client);
    UniqueHbrush background(CreateSolidBrush(kBackground));
    FillRect(dc, &client, background.get());
    SelectGuard font(dc, labelFont_.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(40, 40, 40));
    auto text = [&](int x, int y, const std::string& s) {
      std::wstring w = toWide(s);
      TextOutW(dc, x, y, w.c_str(), static_cast<int>(w.size()));
    };
    text(8, 10, "ButtonType");
    for (int look = 0; look < 5; ++look) text(kLabelWidth + look * kColumnWidth + 30, 10, kLooks[look]);
    for (size_t row = 0; row < std::size(kStyles); ++row) {
      int y = kTop + static_cast<int>(row) * kRowHeight;
      text(8, y + 6, kStyles[row].label);
      for (int look = 0; look < 5; ++look) {
        // Example: the third style row (row 2) in its focused look (look 3) is cells_[13].
        Cell& cell = *cells_[row * 5 + look];
        int x = kLabelWidth + look * kColumnWidth;
        // Show each look through its window shape, as the real window would.
        const WindowShape& shape = cell.command.model().ButtonRegion;
        // The clip starts as the shape's full rectangle at the cell's place; each removed pixel is
        // then cut out as a 1 x 1 region.
        UniqueHrgn clip(CreateRectRgn(x, y, x + shape.width, y + shape.height));
        for (Point p : shape.removedPixels) {
          UniqueHrgn pixel(CreateRectRgn(x + p.x, y + p.y, x + p.x + 1, y + p.y + 1));
          CombineRgn(clip.get(), clip.get(), pixel.get(), RGN_DIFF);
        }
        SelectClipRgn(dc, clip.get());
        cell.surface.copyTo(dc, x, y);
        // The clip is cleared after every cell so that the labels and the next cell draw
        // unclipped.
        SelectClipRgn(dc, nullptr);
      }
    }
    int y = kTop + static_cast<int>(std::size(kStyles)) * kRowHeight + 12;
    text(8, y + 6, "live (Tab, arrows, Alt)");
    // Drawn one button height plus 8 below the live row, at y 475, inside the 526-pixel client
    // area.
    text(kLabelWidth, y + kButtonHeight + 8, "clicks: " + std::to_string(clicks_));
    EndPaint(hwnd_, &ps);
  }

  HWND hwnd_ = nullptr;
  Win32SystemColors colors_;
  UniqueHfont labelFont_;
  std::vector<std::unique_ptr<Cell>> cells_;
  std::vector<std::unique_ptr<ButtonWindow>> live_;
  int clicks_ = 0;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int show) {
  Gallery gallery;
  if (!gallery.create(instance)) return 1;
  // A number on the command line closes the gallery after that many milliseconds.
  int closeAfter = _wtoi(commandLine);
  if (closeAfter > 0) SetTimer(gallery.hwnd(), 1, static_cast<UINT>(closeAfter), nullptr);
  ShowWindow(gallery.hwnd(), show);
  MSG msg;
  // Stops on WM_QUIT, where GetMessageW returns 0, and also on its -1 error result.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
