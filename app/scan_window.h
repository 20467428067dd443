#pragma once
// The scan window put together: its definition, its skin pictures, the chrome (caption drag,
// exit button, hover reset) and FormRepair's logic, in the load order of the window.
#include <array>
#include <memory>

#include "app/form_repair.h"
#include "app/window_chrome.h"
#include "platform/forms.h"
#include "platform/ports.h"

namespace tarnwick {

// The scan window's pictures, painted once per start and shown by every opening.
struct ScanWindowSkin {
  forms::ImagePtr background;
  forms::ImagePtr caption;
  std::array<forms::ImagePtr, 3> exit;  // normal, hover, pressed
};
ScanWindowSkin paintScanWindowSkin(forms::Forms& toolkit);

class ScanWindow {
 public:
  // Builds and loads the window, hidden, owned by `owner` (may be null).
  ScanWindow(forms::Forms& toolkit, Ports& ports, forms::Window* owner, const ScanWindowSkin& skin);
  ScanWindow(const ScanWindow&) = delete;
  ScanWindow& operator=(const ScanWindow&) = delete;

  // Switches the auto-start on and shows the window modally; returns when it has closed.
  void showModal();

  forms::Window& window() { return *window_; }
  FormRepair& logic() { return *logic_; }
  WindowChrome& chrome() { return *chrome_; }

 private:
  std::unique_ptr<forms::Window> window_;
  std::unique_ptr<WindowChrome> chrome_;
  std::unique_ptr<FormRepair> logic_;
};

}  // namespace tarnwick
