#pragma once
// Work handed to the user-interface thread from any other thread: each task is one message to a
// message-only window of that thread, so whatever loop runs there next (the main loop, a modal
// window's, a message box's, a doEvents) runs it, in the order posted.
#include <windows.h>

#include <functional>

namespace tarnwick::forms {

class UiPoster {
 public:
  // On the thread that is to run the tasks.
  UiPoster();
  // Drops the tasks still queued, unrun.
  ~UiPoster();
  UiPoster(const UiPoster&) = delete;
  UiPoster& operator=(const UiPoster&) = delete;

  // Any thread. A task that cannot be queued (the poster is going) is dropped.
  void post(std::function<void()> task);

 private:
  static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  HWND hwnd_ = nullptr;
};

}  // namespace tarnwick::forms
