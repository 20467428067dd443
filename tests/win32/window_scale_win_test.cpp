// Both windows on a display of another scale. scripts/test runs these tests again in prefixes set
// to 144 and 192 DPI; at 96 they check the same rules at 100 %. The windows are made on a thread
// aware of the display's scale, as the program's manifest makes its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/form_repair.h"
#include "app/form_scanner.h"
#include "app/scan_window.h"
#include "app/skin/hand_cursor.h"
#include "controls/win32/command_factory_win.h"
#include "platform/dpi.h"
#include "platform/form_definition.h"
#include "platform/win32/forms_win.h"
#include "platform/win32/gdi_surface_win.h"
#include "platform/win32/late_bound_win.h"

namespace tarnwick {
namespace {

// Per-monitor awareness for the windows this thread makes while it lives; nothing where the system
// has no such call (the windows are then laid out at 96).
class ScaleAwareThread {
 public:
  ScaleAwareThread() {
    if (set_) previous_ = set_(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4)));  // PER_MONITOR_AWARE_V2
  }
  ~ScaleAwareThread() {
    if (set_ && previous_) set_(previous_);
  }

 private:
  typedef HANDLE(WINAPI Set)(HANDLE);
  Set* const set_ = lateBound<Set>(L"user32.dll", "SetThreadDpiAwarenessContext");
  HANDLE previous_ = nullptr;
};

struct Expected {
  std::string name;
  int index;
  Rect device;  // pixels of the window's client area
};

void expectedPlaces(const FormControl& container, Point origin, Point deviceOrigin, int dpi,
                    std::vector<Expected>& out) {
  for (const FormControl& c : container.children) {
    if (c.kind == "Timer") continue;
    const Rect inContainer = placeAtDpi(Rect{c.left, c.top, c.left + c.width, c.top + c.height}, origin, dpi);
    const Rect device{deviceOrigin.x + inContainer.left, deviceOrigin.y + inContainer.top,
                      deviceOrigin.x + inContainer.right, deviceOrigin.y + inContainer.bottom};
    out.push_back({c.name, static_cast<int>(c.properties.readInteger("index", -1)), device});
    if (!c.children.empty())
      expectedPlaces(c, Point{origin.x + c.left, origin.y + c.top}, Point{device.left, device.top}, dpi, out);
  }
}

// Every control with a window at its scaled place in the window's client area; how many there were.
int expectPlacedAt(const FormControl& root, forms::Window& window, int dpi) {
  HWND form = dynamic_cast<forms::Win32Node&>(window).hwnd();
  std::vector<Expected> expected;
  expectedPlaces(root, Point{}, Point{}, dpi, expected);
  int checked = 0;
  for (const Expected& e : expected) {
    forms::Widget& widget = e.index >= 0 ? window.get<forms::Widget>(e.name, e.index) : window.get<forms::Widget>(e.name);
    HWND hwnd = dynamic_cast<forms::Win32Node&>(widget).hwnd();
    if (!hwnd) continue;  // drawn by its container, or made when its page is first shown
    RECT r{};
    GetWindowRect(hwnd, &r);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ((Rect{r.left, r.top, r.right, r.bottom}), e.device) << root.name << "." << e.name << " at " << dpi;
    ++checked;
  }
  return checked;
}

class WindowScaleWin : public ::testing::Test {
 protected:
  void SetUp() override { forms_->registerControl("Command", commands_); }
  ScaleAwareThread aware_;
  Win32CommandFactory commands_;
  std::unique_ptr<forms::Forms> forms_ = forms::makeWin32Forms();
};

TEST_F(WindowScaleWin, EveryChildWindowLiesAtItsScaledPlace) {
  for (const char* definition : {kFormScannerDefinition, kFormRepairDefinition}) {
    const FormControl root = parseFormDefinition(definition);
    std::unique_ptr<forms::Window> window = forms_->loadWindow(definition);
    const int dpi = window->dpi();
    EXPECT_EQ(dpi, forms_->displayDpi());
    // The scale the prefix was set to, so a prefix that lost its setting fails here.
    if (const char* wanted = std::getenv("TARNWICK_TEST_DPI")) EXPECT_EQ(dpi, std::atoi(wanted)) << root.name;
    window->show();
    forms_->doEvents();
    HWND form = dynamic_cast<forms::Win32Node&>(*window).hwnd();
    RECT client{};
    GetClientRect(form, &client);
    EXPECT_EQ(client.right, scaleToDpi(root.width, dpi)) << root.name;
    EXPECT_EQ(client.bottom, scaleToDpi(root.height, dpi)) << root.name;

    EXPECT_GT(expectPlacedAt(root, *window, dpi), 15) << root.name;
    // What the window's logic reads back is the place written, whatever the scale.
    for (const FormControl& c : root.children) {
      if (c.kind == "Timer" || c.properties.readInteger("index", -1) >= 0) continue;
      EXPECT_EQ(window->get<forms::Widget>(c.name).bounds(), (Rect{c.left, c.top, c.left + c.width, c.top + c.height}))
          << c.name;
    }
    window->close();
  }
}

// A label whose caption fits its line at 100 % fits it at every scale in the font made for that
// scale: fonts do not grow exactly with the scale (hinting rounds each glyph), and a caption that
// wrapped at 150 % would lose its second line below the label's height.
TEST_F(WindowScaleWin, ALabelThatFitsItsLineAt100PercentFitsItAtEveryScale) {
  GdiSurface surface;
  for (const char* definition : {kFormScannerDefinition, kFormRepairDefinition}) {
    const FormControl root = parseFormDefinition(definition);
    struct Walk {
      GdiSurface& surface;
      void labels(const FormControl& container, const FontSpec& font, Point origin) {
        for (const FormControl& c : container.children) {
          const forms::ControlSpec spec = forms::readControlSpec(c, font);
          if (c.kind == "Panel") labels(c, spec.font, Point{origin.x + c.left, origin.y + c.top});
          if (c.kind != "Label" || spec.caption.empty() || spec.caption.find('\n') != std::string::npos) continue;
          surface.setFont(spec.font);
          if (surface.measureText(spec.caption).width > c.width) continue;  // wraps by design
          for (int dpi : {120, 144, 168, 192}) {
            const Rect at = scaleToDpi(Rect{origin.x + c.left, 0, origin.x + c.left + c.width, 0}, dpi);
            surface.setFont(fontAtDpi(spec.font, dpi));
            EXPECT_LE(surface.measureText(spec.caption).width, at.right - at.left)
                << c.name << " \"" << spec.caption << "\" at " << dpi;
          }
        }
      }
    } walk{surface};
    walk.labels(root, forms::readControlSpec(root, FontSpec{}).font, Point{});
  }
}

BOOL CALLBACK collectChild(HWND child, LPARAM out) {
  if (IsWindowVisible(child)) reinterpret_cast<std::vector<HWND>*>(out)->push_back(child);
  return TRUE;
}

// The skin painted at the window's scale is what the window shows, pixel for pixel, wherever no
// control covers it: never stretched from a picture of another size.
TEST_F(WindowScaleWin, TheSkinIsShownPixelForPixelAtTheWindowsScale) {
  std::unique_ptr<forms::Window> window = forms_->loadWindow(kFormRepairDefinition);
  const int dpi = window->dpi();
  const ScanWindowSkin skin = paintScanWindowSkin(*forms_, dpi);
  ASSERT_EQ(skin.background->width(), scaleToDpi(786, dpi));
  window->setBackground(skin.background);
  window->show();
  for (int i = 0; i < 5; ++i) {
    forms_->doEvents();
    Sleep(50);
  }
  HWND form = dynamic_cast<forms::Win32Node&>(*window).hwnd();
  RECT client{};
  GetClientRect(form, &client);
  std::vector<HWND> children;
  EnumChildWindows(form, &collectChild, reinterpret_cast<LPARAM>(&children));
  std::vector<RECT> covered;
  for (HWND child : children) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    covered.push_back(r);
  }
  GdiSurface shown;
  shown.resize(client.right, client.bottom);
  HDC dc = GetDC(form);
  BitBlt(shown.dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  ReleaseDC(form, dc);
  // Only what lies on the screen can be read back: at 200 % the window is larger than the test
  // display.
  POINT origin{0, 0};
  ClientToScreen(form, &origin);
  const RECT onScreen{std::max(0L, -origin.x), std::max(0L, -origin.y),
                      std::min<LONG>(client.right, GetSystemMetrics(SM_CXSCREEN) - origin.x),
                      std::min<LONG>(client.bottom, GetSystemMetrics(SM_CYSCREEN) - origin.y)};
  long compared = 0, differing = 0;
  const Surface& painted = skin.background->surface();
  for (int y = onScreen.top; y < onScreen.bottom; ++y) {
    for (int x = onScreen.left; x < onScreen.right; ++x) {
      bool under = false;
      for (const RECT& r : covered) under = under || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
      if (under) continue;
      ++compared;
      differing += shown.getPixel(x, y) != painted.getPixel(x, y);
    }
  }
  EXPECT_GT(compared, static_cast<long>(onScreen.right - onScreen.left) * (onScreen.bottom - onScreen.top) / 3);
  EXPECT_EQ(differing, 0) << "of " << compared << " pixels at " << dpi;
  window->close();
}

// Moved to a display of another scale (the system's WM_DPICHANGED with its suggested place), the
// window takes that place and lays every control out again there, and back.
TEST_F(WindowScaleWin, AWindowMovedToADisplayOfAnotherScaleIsLaidOutThere) {
  const FormControl root = parseFormDefinition(kFormScannerDefinition);
  std::unique_ptr<forms::Window> window = forms_->loadWindow(kFormScannerDefinition);
  const int start = window->dpi();
  int repaints = 0;
  window->onDpiChanged = [&] { ++repaints; };
  window->show();
  forms_->doEvents();
  HWND form = dynamic_cast<forms::Win32Node&>(*window).hwnd();
  for (int dpi : {start == 192 ? 120 : 192, start}) {
    RECT suggested{40, 30, 40 + scaleToDpi(root.width, dpi), 30 + scaleToDpi(root.height, dpi)};
    SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    forms_->doEvents();
    EXPECT_EQ(window->dpi(), dpi);
    RECT r{};
    GetWindowRect(form, &r);
    EXPECT_EQ((Rect{r.left, r.top, r.right, r.bottom}), (Rect{suggested.left, suggested.top, suggested.right, suggested.bottom}));
    EXPECT_GT(expectPlacedAt(root, *window, dpi), 15);
    EXPECT_EQ(window->get<forms::Widget>("CommandScanNow").bounds().right,
              root.findChild("Picture1")->findChild("CommandScanNow")->left +
                  root.findChild("Picture1")->findChild("CommandScanNow")->width);
  }
  EXPECT_EQ(repaints, 2);
  window->close();
}

// Over a link the program's hand is shown at the size pointers have at the window's scale, the
// pixel art enlarged: its fingertip, the hot spot, at the scaled place.
TEST_F(WindowScaleWin, TheHandOverALinkHasThePointerSizeOfTheScale) {
  const skin::CursorMasks hand = skin::handCursorMasks();
  forms::PointerImage image;
  image.hotSpot = hand.hotSpot;
  image.andMask = hand.andMask;
  image.xorMask = hand.xorMask;
  forms_->setHandPointer(image);
  std::unique_ptr<forms::Window> window = forms_->loadWindow(kFormScannerDefinition);
  const int dpi = window->dpi();
  window->show();
  forms_->doEvents();
  HWND link = dynamic_cast<forms::Win32Node&>(window->get<forms::Widget>("LabelHomePage")).hwnd();
  ASSERT_NE(link, nullptr);
  RECT r{};
  GetWindowRect(link, &r);
  // At 200 % the window is taller than the test display and the link, at its bottom, off it.
  if (const LONG below = r.bottom + 20 - GetSystemMetrics(SM_CYSCREEN); below > 0) {
    HWND form = dynamic_cast<forms::Win32Node&>(*window).hwnd();
    RECT w{};
    GetWindowRect(form, &w);
    SetWindowPos(form, nullptr, w.left, w.top - below, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    forms_->doEvents();
    GetWindowRect(link, &r);
  }
  CURSORINFO info{sizeof info};
  for (int i = 0; i < 20; ++i) {
    SetCursorPos(r.left + 5, (r.top + r.bottom) / 2);
    forms_->doEvents();
    Sleep(20);
    info = CURSORINFO{sizeof info};
    if (GetCursorInfo(&info) && info.hCursor == GetCursor()) break;
  }
  ICONINFO icon{};
  ASSERT_TRUE(GetIconInfo(GetCursor(), &icon));
  BITMAP mask{};
  GetObjectW(icon.hbmMask, sizeof mask, &mask);
  if (icon.hbmMask) DeleteObject(icon.hbmMask);
  if (icon.hbmColor) DeleteObject(icon.hbmColor);
  EXPECT_EQ(mask.bmWidth, scaleToDpi(32, dpi));
  EXPECT_EQ(static_cast<int>(icon.xHotspot), scaleToDpi(hand.hotSpot.x, dpi));
  EXPECT_EQ(static_cast<int>(icon.yHotspot), scaleToDpi(hand.hotSpot.y, dpi));
  window->close();
}

}  // namespace
}  // namespace tarnwick
