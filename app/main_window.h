#pragma once
// The program's main window put together: FormScanner's definition and logic, its skin, its
// chrome (caption drag, minimise, exit, hover reset) and the scan window it opens modally.
#include <functional>
#include <memory>

#include "app/ad_line.h"
#include "app/form_scanner.h"
#include "app/scan_window.h"
#include "app/window_chrome.h"
#include "platform/forms.h"
#include "platform/ports.h"
#include "platform/shell.h"

namespace tarnwick {

// The main window's pictures at a display scale, painted once per start (and again when the
// window moves to a display of another scale).
struct MainWindowSkin {
  int dpi = 0;
  forms::ImagePtr background;
  forms::ImagePtr caption;
  std::array<forms::ImagePtr, 3> minimise;
  std::array<forms::ImagePtr, 3> exit;
  // Per selector (scan, restore, settings, records): normal and selected.
  std::array<std::array<forms::ImagePtr, 2>, 4> selectors;
  forms::ImagePtr heading;
  forms::ImagePtr checkMark;
  forms::ImagePtr separator;
};
MainWindowSkin paintMainWindowSkin(forms::Forms& toolkit, int dpi);

class MainWindow {
 public:
  // `endProcess` ends the process at once (the exit operation's last step). Both windows'
  // advertisement lines fetch through `http` and open pages through `shell`.
  MainWindow(forms::Forms& toolkit, Ports& ports, Shell& shell, HttpClient& http,
             std::function<void()> endProcess);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  forms::Window& window() { return *window_; }
  FormScanner& logic() { return *logic_; }
  WindowChrome& chrome() { return *chrome_; }
  AdLine& adLine() { return *ad_; }
  // The scan window while it is open (made, not yet closed), else null.
  ScanWindow* scanWindow() { return scanWindow_.get(); }

  // "立刻扫描": loads the scan window, switches its auto-start on and shows it modally.
  void scanNow();
  // ExitProgram: the scan window closed if open, the main window closed, the process ended.
  void exitProgram();
  // A close the system asks for: see the .cpp.
  void closeRequest();

 private:
  // The pictures at the window's scale, painted anew if they were painted at another.
  void showSkin();

  forms::Forms& toolkit_;
  Ports& ports_;
  Shell& shell_;
  HttpClient& http_;
  std::function<void()> endProcess_;
  MainWindowSkin skin_;
  ScanWindowSkin scanSkin_;
  std::unique_ptr<forms::Window> window_;
  std::unique_ptr<WindowChrome> chrome_;
  std::unique_ptr<FormScanner> logic_;
  std::unique_ptr<AdLine> ad_;
  std::unique_ptr<ScanWindow> scanWindow_;
  bool scanOpen_ = false;  // from the start of the scan window's load until it has closed
};

}  // namespace tarnwick
