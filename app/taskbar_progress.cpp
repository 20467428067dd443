/*
 * Each public call is compared with the last state and percent sent, and only `send` records a new
 * state, percent and clock time before passing them to the window.
 */
#include "app/taskbar_progress.h"

#include <algorithm>
#include <cmath>

namespace tarnwick {

void TaskbarProgress::indeterminate() {
  if (state_ != forms::ProgressState::Indeterminate) send(forms::ProgressState::Indeterminate, 0);
}

void TaskbarProgress::show(double share) {
  // Floor, then clamp: a share of 0.999 shows 99, a share of 1.3 shows 100, and a negative share
  // shows 0.
  const int percent = static_cast<int>(std::clamp(std::floor(share * 100.0), 0.0, 100.0));
  if (state_ != forms::ProgressState::Normal) {
    send(forms::ProgressState::Normal, percent);
  } else if (percent != percent_ && clock_.monotonicSeconds() >= sentAt_ + interval_) {
    send(forms::ProgressState::Normal, percent);
  }
}

void TaskbarProgress::clear() {
  if (state_ != forms::ProgressState::None) send(forms::ProgressState::None, 0);
}

void TaskbarProgress::send(forms::ProgressState state, int percent) {
  state_ = state;
  percent_ = percent;
  sentAt_ = clock_.monotonicSeconds();
  window_.setTaskbarProgress(state, percent);
}

}  // namespace tarnwick
