/*
 * A timer control's interval and enabled settings, each change handed to its window through
 * Win32Form::updateTimer, which turns WM_TIMER back into fire while the timer is enabled.
 */
#include <stdexcept>

#include "platform/win32/toolkit_internal_win.h"

namespace tarnwick::forms {

void Win32Timer::setInterval(int milliseconds) {
  // A negative interval throws before anything changes.
  if (milliseconds < 0) throw std::invalid_argument("a timer interval cannot be negative");
  interval_ = milliseconds;
  update();
}

void Win32Timer::setEnabled(bool enabled) {
  enabled_ = enabled;
  update();
}

void Win32Timer::update() { form_.updateTimer(*this); }

void Win32Timer::fire() {
  if (enabled_ && onTick) runUnlessBusy(busy_, onTick);
}

void buildTimer(const ControlSite& site) {
  auto timer = std::make_unique<Win32Timer>(site.definition, site.spec, site.form, site.form.nextTimerId());
  timer->update();
  site.adopt(std::move(timer), nullptr);
}

}  // namespace tarnwick::forms
