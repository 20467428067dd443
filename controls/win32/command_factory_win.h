#pragma once
// The command button for the Win32 forms toolkit: register it for the kind "Command" and every
// button of a window definition becomes a ButtonWindow loaded from its saved settings.
#include <memory>

#include "controls/win32/button_window_win.h"
#include "platform/forms.h"

namespace tarnwick {

class Win32CommandFactory final : public forms::ControlFactory {
 public:
  // Throws FormError for settings of the wrong type, std::runtime_error when the window cannot
  // be created.
  std::unique_ptr<forms::Widget> create(const forms::HostedControlSite& site) override;

 private:
  Win32SystemColors colors_;
  int nextId_ = 1000;
};

}  // namespace tarnwick
