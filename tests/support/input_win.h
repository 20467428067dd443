#pragma once
// Driving real windows as a user does, for the tests under Wine: synthesized mouse input at
// screen places, and finding controls by their captions as a screen reader would.
#include <windows.h>

#include <functional>
#include <string>

namespace tarnwick::testing {

// Polls until `done` or the time is up; the last answer of `done` either way.
inline bool waitFor(const std::function<bool()>& done, int milliseconds = 60000) {
  for (int waited = 0; waited < milliseconds; waited += 25) {
    if (done()) return true;
    Sleep(25);
  }
  return done();
}

// Input sent at once, without waiting: for a test whose windows run on its own thread and that
// pumps their messages itself.

// An absolute move, so no pointer acceleration gets in the way.
inline void sendMouseMove(POINT to) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  const LONG w = GetSystemMetrics(SM_CXSCREEN);
  const LONG h = GetSystemMetrics(SM_CYSCREEN);
  in.mi.dx = static_cast<LONG>((to.x * 65536LL + w - 1) / w);  // rounded up: the system rounds down
  in.mi.dy = static_cast<LONG>((to.y * 65536LL + h - 1) / h);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
}

inline void sendMouseButton(DWORD flags) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  SendInput(1, &in, sizeof in);
}

inline void sendKey(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &in, sizeof in);
}

// For a driver on a second thread: each input is given time to reach the windows' thread.
inline void moveMouse(POINT to) {
  sendMouseMove(to);
  Sleep(40);
}

inline void mouseButton(DWORD flags) {
  sendMouseButton(flags);
  Sleep(40);
}

inline void clickAt(POINT at) {
  moveMouse(at);
  mouseButton(MOUSEEVENTF_LEFTDOWN);
  mouseButton(MOUSEEVENTF_LEFTUP);
  Sleep(100);
}

inline POINT centreOf(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A place given in the window's own pixels, on the screen.
inline POINT inWindow(HWND window, int x, int y) {
  RECT r{};
  GetWindowRect(window, &r);
  return POINT{r.left + x, r.top + y};
}

inline std::wstring textOf(HWND hwnd) {
  wchar_t buffer[1024] = {};
  GetWindowTextW(hwnd, buffer, 1024);
  return buffer;
}

inline std::wstring classOf(HWND hwnd) {
  wchar_t buffer[64] = {};
  GetClassNameW(hwnd, buffer, 64);
  return buffer;
}

struct ChildSearch {
  const std::wstring& caption;
  const wchar_t* className;
  HWND found = nullptr;
};

// A named callback, not a lambda: the 32-bit build needs the stdcall convention.
inline BOOL CALLBACK matchChild(HWND hwnd, LPARAM p) {
  auto* s = reinterpret_cast<ChildSearch*>(p);
  if (IsWindowVisible(hwnd) && textOf(hwnd) == s->caption &&
      (s->className == nullptr || _wcsicmp(classOf(hwnd).c_str(), s->className) == 0)) {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

// A visible child by its caption and, where captions repeat (a header and its list), its class.
inline HWND child(HWND parent, const std::wstring& caption, const wchar_t* className = nullptr) {
  ChildSearch search{caption, className};
  EnumChildWindows(parent, &matchChild, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline int listRows(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); }

inline std::wstring listRow(HWND list, int row) {
  wchar_t buffer[1024] = {};
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

}  // namespace tarnwick::testing
