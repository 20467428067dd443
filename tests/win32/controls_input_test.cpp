// The command button as a real child window under synthesized mouse and keyboard input.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/win32/button_window_win.h"
#include "platform/forms.h"
#include "support/input_win.h"

namespace tarnwick {
namespace {

using testing::sendKey;
using testing::sendMouseButton;

class Recorder : public CommandEvents {
 public:
  void onClick() override { log.push_back("Click"); }
  void onKeyDown(int16_t& k, int16_t&) override { log.push_back("KeyDown " + std::to_string(k)); }
  void onKeyPress(int16_t& k) override { log.push_back("KeyPress " + std::to_string(k)); }
  void onKeyUp(int16_t& k, int16_t&) override { log.push_back("KeyUp " + std::to_string(k)); }
  void onMouseDown(int16_t& b, int16_t&, float&, float&) override { log.push_back("MouseDown " + std::to_string(b)); }
  void onMouseUp(int16_t& b, int16_t&, float&, float&) override { log.push_back("MouseUp " + std::to_string(b)); }
  void onMouseOut() override { log.push_back("MouseOut"); }
  int count(const std::string& e) const { return static_cast<int>(std::count(log.begin(), log.end(), e)); }
  std::vector<std::string> log;
};

// Alt held with a character key arrives here as WM_SYSCHAR; when routeAccessKey takes the
// character the message is consumed by returning 0, and otherwise default handling runs.
LRESULT CALLBACK parentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SYSCHAR && ButtonWindow::routeAccessKey(hwnd, static_cast<wchar_t>(wParam))) return 0;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Drains and dispatches every queued message, sleeping 1 ms between passes, until the time is up,
// and always makes at least one pass, even for 0. The signed difference keeps the loop correct
// when GetTickCount wraps around.
void pump(int milliseconds) {
  DWORD end = GetTickCount() + milliseconds;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(1);
  } while (static_cast<int>(end - GetTickCount()) > 0);
}

// Presses and releases a key; the Alt tests below show that false sends the press and true the
// release.
void tap(WORD vk) {
  sendKey(vk, false);
  sendKey(vk, true);
}

class ControlsInputTest : public ::testing::Test {
 protected:
  // Registering the class again in a later test fails, and that failure is ignored because the
  // class is still registered from the first test. Each button i gets child id 10 + i and reports
  // its events to events_[i].
  void SetUp() override {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = parentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"TarnwickInputTestParent";
    RegisterClassExW(&wc);
    parent_ = CreateWindowExW(0, wc.lpszClassName, L"input", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 420, 160,
                              nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(parent_, nullptr);
    // The first two captions mark S and R as access keys; the third has no ampersand and so has no
    // access key.
    const char* captions[] = {"&Scan", "&Repair", "返回"};
    for (int i = 0; i < 3; ++i) {
      PropertyBag bag;
      bag.set("Caption", std::string(captions[i]));
      bag.set("XpType", int64_t{2});
      int x = 10 + i * 110;
      // Each button is 97 by 25 pixels; for example i = 1 gives x = 120, so the button spans 120
      // to 217.
      buttons_.push_back(ButtonWindow::create(parent_, 10 + i, Rect{x, 20, x + 97, 45}, bag, colors_));
      ASSERT_TRUE(buttons_.back());
      buttons_.back()->control().setEvents(&events_[i]);
    }
    // Synthesized keys go to the foreground window's focused child, so the keyboard tests need
    // both of these calls.
    SetForegroundWindow(parent_);
    SetFocus(buttons_[0]->hwnd());
    parkPointer();
    pump(100);
    // Clears what setup's focus and painting raised, so each test counts only its own events.
    for (Recorder& r : events_) r.log.clear();
  }
  void TearDown() override {
    // Buttons are destroyed before their parent and before the Recorder members, which are
    // declared after buttons_ and would otherwise be destroyed first while the buttons still point
    // at them.
    buttons_.clear();
    if (parent_) DestroyWindow(parent_);
    pump(20);
  }

  // Far from every button, so no hover or leave poll is left running.
  void parkPointer() { SetCursorPos(400, 300); }
  // GetWindowRect returns screen coordinates, which is what SetCursorPos takes, so the pointer
  // lands on the button's centre.
  void pointAt(int button) {
    RECT rc;
    GetWindowRect(buttons_[button]->hwnd(), &rc);
    SetCursorPos((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    sendMouseButton(MOUSEEVENTF_MOVE);  // a zero move, so the window hears of the new position
    pump(60);
  }
  // Reads the button's GDI surface row by row, so two looks can be compared whole.
  std::vector<int64_t> pixels(int button) {
    GdiSurface& s = buttons_[button]->surface();
    std::vector<int64_t> out;
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x) out.push_back(s.getPixel(x, y));
    return out;
  }

  HWND parent_ = nullptr;
  Win32SystemColors colors_;
  std::vector<std::unique_ptr<ButtonWindow>> buttons_;
  Recorder events_[3];
};

TEST_F(ControlsInputTest, LeftClickRaisesOneClick) {
  pointAt(1);
  sendMouseButton(MOUSEEVENTF_LEFTDOWN);
  pump(50);
  // While the left button is held the model shows the pressed state; after release it returns to
  // up, raises exactly one Click and takes the focus.
  EXPECT_EQ(buttons_[1]->control().model().ButtonState, kStateDown);
  sendMouseButton(MOUSEEVENTF_LEFTUP);
  pump(100);
  EXPECT_EQ(events_[1].count("Click"), 1);
  EXPECT_EQ(events_[1].count("MouseDown 1"), 1);
  EXPECT_EQ(events_[1].count("MouseUp 1"), 1);
  EXPECT_EQ(buttons_[1]->control().model().ButtonState, kStateUp);
  EXPECT_EQ(GetFocus(), buttons_[1]->hwnd());

  // Leaving the button raises exactly one MouseOut and clears the hover flag.
  parkPointer();
  sendMouseButton(MOUSEEVENTF_MOVE);
  pump(100);
  EXPECT_EQ(events_[1].count("MouseOut"), 1);
  EXPECT_FALSE(buttons_[1]->control().model().IsHover);
}

TEST_F(ControlsInputTest, RightPressRaisesMouseDownAndUpWithoutChangingTheLook) {
  pointAt(2);
  std::vector<int64_t> before = pixels(2);
  sendMouseButton(MOUSEEVENTF_RIGHTDOWN);
  pump(50);
  EXPECT_EQ(pixels(2), before);
  sendMouseButton(MOUSEEVENTF_RIGHTUP);
  pump(50);
  EXPECT_EQ(pixels(2), before);
  // The right button is reported as 2, with no Click; the pixels before and after show the look
  // did not change.
  EXPECT_EQ(events_[2].log, (std::vector<std::string>{"MouseDown 2", "MouseUp 2"}));
  parkPointer();
  sendMouseButton(MOUSEEVENTF_MOVE);
  pump(60);
}

TEST_F(ControlsInputTest, SpaceBarClicks) {
  tap(VK_SPACE);
  pump(100);
  // The space bar presses the button as a left mouse button would: MouseDown follows KeyDown, and
  // Click comes last, after the key and the mouse are released.
  EXPECT_EQ(events_[0].log, (std::vector<std::string>{"KeyDown 32", "MouseDown 1", "KeyPress 32", "KeyUp 32",
                                                       "MouseUp 1", "Click"}));
}

TEST_F(ControlsInputTest, ArrowsMoveTheFocus) {
  // Right and down move to the next button, left and up to the previous one, so the focus goes 0,
  // 1, 2, 1, 0.
  const std::pair<WORD, int> steps[] = {{VK_RIGHT, 1}, {VK_DOWN, 2}, {VK_LEFT, 1}, {VK_UP, 0}};
  for (const auto& [key, expected] : steps) {
    SCOPED_TRACE("key " + std::to_string(key));
    tap(key);
    pump(60);
    EXPECT_EQ(GetFocus(), buttons_[expected]->hwnd());
  }
  // 39 is VK_RIGHT; button 0 had the focus when it was pressed.
  EXPECT_EQ(events_[0].count("KeyDown 39"), 1);
}

TEST_F(ControlsInputTest, AltAndTheAccessKeyClicks) {
  sendKey(VK_MENU, false);
  // Alt plus R reaches parentProc as WM_SYSCHAR and clicks the button whose caption marks R.
  tap('R');
  sendKey(VK_MENU, true);
  pump(100);
  EXPECT_EQ(events_[1].count("Click"), 1);
  EXPECT_EQ(events_[0].count("Click"), 0);
}

TEST_F(ControlsInputTest, DisabledButtonIgnoresInputAndItsAccessKey) {
  // Disabling the control disables its window too, so neither the access key nor the mouse raises
  // any event.
  buttons_[1]->control().setEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(buttons_[1]->hwnd()));
  sendKey(VK_MENU, false);
  tap('R');
  sendKey(VK_MENU, true);
  pointAt(1);
  sendMouseButton(MOUSEEVENTF_LEFTDOWN);
  sendMouseButton(MOUSEEVENTF_LEFTUP);
  pump(100);
  EXPECT_TRUE(events_[1].log.empty());
  parkPointer();
}

// A handler's failure stops at the button's window procedure, as at the toolkit's, and the
// toolkit's next message loop call throws it; once.
TEST_F(ControlsInputTest, AFailingClickHandlerReachesTheToolkitsNextLoopCall) {
  struct FailingClick : CommandEvents {
    void onClick() override { throw std::runtime_error("the click handler failed"); }
  } failing;
  buttons_[1]->control().setEvents(&failing);
  // The loop calls doEvents for up to two seconds, until one call throws the handler's error; the
  // next call must not throw again.
  std::unique_ptr<forms::Forms> toolkit = forms::makeWin32Forms();
  pointAt(1);
  sendMouseButton(MOUSEEVENTF_LEFTDOWN);
  sendMouseButton(MOUSEEVENTF_LEFTUP);
  std::string reported;
  for (DWORD end = GetTickCount() + 2000; reported.empty() && static_cast<int>(end - GetTickCount()) > 0; Sleep(1)) {
    try {
      toolkit->doEvents();
    } catch (const std::runtime_error& e) {
      reported = e.what();
    }
  }
  EXPECT_EQ(reported, "the click handler failed");
  EXPECT_NO_THROW(toolkit->doEvents());
  // Hands the button back to the member Recorder before failing, a local, goes out of scope.
  buttons_[1]->control().setEvents(&events_[1]);
  parkPointer();
}

}  // namespace
}  // namespace tarnwick
