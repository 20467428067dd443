// Windows opened and closed again and again leave no GDI or USER objects behind: the scan
// window, built by the real toolkit from its definition, with its skin, logic and buttons.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/scan_window.h"
#include "controls/win32/command_factory_win.h"
#include "platform/memory/fake_http.h"
#include "platform/memory/memory_shell.h"
#include "platform/system.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"

namespace tarnwick {
namespace {

struct GuiObjects {
  DWORD gdi = 0;
  DWORD user = 0;
  bool operator==(const GuiObjects&) const = default;
};

void PrintTo(const GuiObjects& o, std::ostream* out) { *out << o.gdi << " GDI, " << o.user << " USER objects"; }

// Wine's GetGuiResources is a stub that answers 0. There the GDI objects are counted in Wine's
// handle table, where a handle's index alone (no generation in the high word) names the live
// object at that index, and the USER objects as this process's windows.
DWORD wineGdiObjects() {
  DWORD n = 0;
  for (ULONG_PTR index = 1; index < 0x10000; ++index) n += GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0;
  return n;
}

struct WindowCount {
  DWORD process = GetCurrentProcessId();
  DWORD windows = 0;
};

BOOL CALLBACK countWindow(HWND hwnd, LPARAM param) {
  auto* count = reinterpret_cast<WindowCount*>(param);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner == count->process) ++count->windows;
  return TRUE;
}

BOOL CALLBACK countTopLevel(HWND hwnd, LPARAM param) {
  countWindow(hwnd, param);
  EnumChildWindows(hwnd, &countWindow, param);  // every descendant, not just the children
  return TRUE;
}

DWORD ourWindows() {
  WindowCount count;
  EnumWindows(&countTopLevel, reinterpret_cast<LPARAM>(&count));
  for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
       w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr))
    countTopLevel(w, reinterpret_cast<LPARAM>(&count));
  return count.windows;
}

GuiObjects guiObjects() {
  const DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  if (gdi != 0 && user != 0) return GuiObjects{gdi, user};
  return GuiObjects{wineGdiObjects(), ourWindows()};
}

class WindowResources : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    appFolder_ = fromWide(temp) + "TarnwickWindowResources" + std::to_string(GetCurrentProcessId());
    std::filesystem::create_directories(std::filesystem::path(toWide(appFolder_)));
    toolkit_->registerControl("Command", commands_);
    SetCursorPos(1000, 900);  // off the windows, so no hover is left running
  }
  void TearDown() override {
    std::filesystem::remove_all(std::filesystem::path(toWide(appFolder_)));
  }

  void settle() {
    for (int i = 0; i < 3; ++i) {
      toolkit_->doEvents();
      Sleep(10);
    }
  }

  Win32Platform platform_;
  std::string appFolder_;
  Win32CommandFactory commands_;
  std::unique_ptr<forms::Forms> toolkit_ = forms::makeWin32Forms();
};

TEST_F(WindowResources, OpeningAndClosingTheScanWindowLeavesNoObjectsBehind) {
  RelocatedSystemInfo system(platform_.ports().system, appFolder_);
  Ports& real = platform_.ports();
  Ports ports{real.registry, real.files, real.profile, system, real.codePage};
  FakeHttp http;  // no network: the advertisement line stays hidden
  MemoryShell shell;
  const ScanWindowSkin skin = paintScanWindowSkin(*toolkit_, toolkit_->displayDpi());
  auto openAndClose = [&] {
    ScanWindow scan(*toolkit_, ports, http, shell, nullptr, skin);
    scan.window().show();
    settle();  // painted: every label, picture, list and button
    scan.window().close();
    settle();
  };
  // The first opening makes what lives on: the toolkit's fonts, the window classes.
  openAndClose();
  const GuiObjects warm = guiObjects();
  ASSERT_GT(warm.gdi, 0u);
  ASSERT_GT(warm.user, 0u);
  for (int i = 0; i < 20; ++i) openAndClose();
  EXPECT_EQ(guiObjects(), warm);
}

}  // namespace
}  // namespace tarnwick
