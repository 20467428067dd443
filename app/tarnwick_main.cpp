// The program: the main window on the real platform, its message loop, and the exit operation
// that ends the process at once.
#include <windows.h>

#include <exception>
#include <string>

#include "app/main_window.h"
#include "controls/win32/command_factory_win.h"
#include "platform/text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    tarnwick::Win32Platform platform;
    std::unique_ptr<tarnwick::forms::Forms> toolkit = tarnwick::forms::makeWin32Forms();
    tarnwick::Win32CommandFactory commands;
    toolkit->registerControl("Command", commands);
    std::unique_ptr<tarnwick::Shell> shell = tarnwick::makeWin32Shell();
    std::unique_ptr<tarnwick::HttpClient> http = tarnwick::makeWin32HttpClient(tarnwick::kHttpAgent);
    // Nothing is saved at exit and no other event may run once the user has asked to leave.
    tarnwick::MainWindow main(*toolkit, platform.ports(), *shell, *http, [] { ExitProcess(0); });
    main.window().show();
    toolkit->runUntilClosed(main.window());
    return 0;
  } catch (const std::exception& e) {
    // A window definition that cannot be read or a window that cannot be made: say so plainly
    // rather than vanish.
    MessageBoxW(nullptr, tarnwick::toWide(std::string("Tarnwick cannot start: ") + e.what()).c_str(),
                L"Tarnwick", MB_ICONERROR | MB_OK);
    return 1;
  }
}
