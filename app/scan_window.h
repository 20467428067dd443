#pragma once
// The scan window put together: its definition, its skin pictures, the chrome (caption drag,
// exit button, hover reset), FormRepair's logic and the advertisement line, in the load order of
// the window.
#include <array>
#include <memory>

#include "app/ad_line.h"
#include "app/form_repair.h"
#include "app/window_chrome.h"
#include "platform/forms.h"
#include "platform/http.h"
#include "platform/ports.h"
#include "platform/shell.h"

namespace tarnwick {

// The scan window's pictures at a display scale, painted once per start (and per scale the
// window is shown at) and shown by every opening.
struct ScanWindowSkin {
  int dpi = 0;
  forms::ImagePtr background;
  forms::ImagePtr caption;
  std::array<forms::ImagePtr, 3> exit;  // normal, hover, pressed
};
ScanWindowSkin paintScanWindowSkin(forms::Forms& toolkit, int dpi);

class ScanWindow {
 public:
  // Builds and loads the window, hidden, owned by `owner` (may be null). The advertisement line
  // fetches through `http` and opens its page through `shell`.
  ScanWindow(forms::Forms& toolkit, Ports& ports, HttpClient& http, Shell& shell, forms::Window* owner,
             const ScanWindowSkin& skin);
  ScanWindow(const ScanWindow&) = delete;
  ScanWindow& operator=(const ScanWindow&) = delete;

  // Switches the auto-start on and shows the window modally; returns when it has closed.
  void showModal();

  forms::Window& window() { return *window_; }
  FormRepair& logic() { return *logic_; }
  WindowChrome& chrome() { return *chrome_; }
  AdLine& adLine() { return *ad_; }

 private:
  void showSkin();

  forms::Forms& toolkit_;
  ScanWindowSkin skin_;
  std::unique_ptr<forms::Window> window_;
  std::unique_ptr<WindowChrome> chrome_;
  std::unique_ptr<FormRepair> logic_;
  std::unique_ptr<AdLine> ad_;
};

}  // namespace tarnwick
