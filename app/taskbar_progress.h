#pragma once
// Long work's progress on the taskbar button of a window (forms::Window::setTaskbarProgress),
// sent only when what the button shows would change: a scan reports thousands of keys a second,
// and every call to the taskbar is a round trip to the shell's process. A new state goes at
// once; a new percentage at most once per interval of the clock (a step held back goes with the
// next report after the interval); clearing always goes.
#include "platform/forms.h"
#include "platform/system.h"

namespace tarnwick {

class TaskbarProgress {
 public:
  TaskbarProgress(forms::Window& window, SystemInfo& clock, double interval = 0.25)
      : window_(window), clock_(clock), interval_(interval) {}

  void indeterminate();
  // `share` done, 0 to 1; shown in whole percents.
  void show(double share);
  void clear();

 private:
  void send(forms::ProgressState state, int percent);

  forms::Window& window_;
  SystemInfo& clock_;
  double interval_;
  forms::ProgressState state_ = forms::ProgressState::None;
  int percent_ = 0;
  double sentAt_ = 0;
};

}  // namespace tarnwick
