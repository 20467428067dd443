#pragma once
// Work handed to the user-interface thread from any other thread: each task is one message to a
// message-only window of that thread, so whatever loop runs there next (the main loop, a modal
// window's, a message box's, a doEvents) runs it, in the order posted.
#include <windows.h>

#include <functional>

#include "platform/win32/window_proc_win.h"

namespace tarnwick::forms {

class UiPoster final : private WindowHandler {
 public:
  // On the thread that is to run the tasks.
  UiPoster();
  // Drops the tasks still queued, unrun.
  ~UiPoster();

  // Any thread. A task that cannot be queued (the poster is going) is dropped.
  void post(std::function<void()> task);

 private:
  // A task that fails is a handler's failure like any other (the one window procedure's).
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  HWND window_ = nullptr;  // kept apart from hwnd(): other threads read it, and it never changes
};

}  // namespace tarnwick::forms
