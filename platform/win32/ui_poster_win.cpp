/*
 * Runs tasks from any thread on the thread that built the poster, through a message-only window
 * created there. post boxes each task on the heap and sends its pointer as a message's lParam, and
 * the message owns it once the post succeeds. handleMessage takes that ownership back, runs the
 * task and frees it. The destructor frees the tasks still queued, unrun, before destroying the
 * window.
 */
#include "platform/win32/ui_poster_win.h"

#include <memory>
#include <utility>

namespace tarnwick::forms {
namespace {

constexpr const wchar_t* kPosterClass = L"TarnwickPoster";
constexpr UINT kRunTask = WM_APP + 1;  // lParam: a std::function<void()>* this message now owns

using Task = std::function<void()>;

}  // namespace

UiPoster::UiPoster() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &WindowHandler::windowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kPosterClass;
  RegisterClassW(&wc);  // a second poster finds the class registered already
  window_ = CreateWindowExW(0, kPosterClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                            static_cast<WindowHandler*>(this));
}

UiPoster::~UiPoster() {
  if (!window_) return;
  MSG msg;
  while (PeekMessageW(&msg, window_, kRunTask, kRunTask, PM_REMOVE)) delete reinterpret_cast<Task*>(msg.lParam);
  DestroyWindow(window_);
}

void UiPoster::post(std::function<void()> task) {
  auto owned = std::make_unique<Task>(std::move(task));
  // Ownership passes to the queue only when the post succeeds; otherwise the unique_ptr frees the
  // task, so it is dropped.
  if (window_ && PostMessageW(window_, kRunTask, 0, reinterpret_cast<LPARAM>(owned.get()))) owned.release();
}

LRESULT UiPoster::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kRunTask) return DefWindowProcW(hwnd(), message, wParam, lParam);
  // The task is taken back before it runs, so it is freed even if it throws.
  const std::unique_ptr<Task> task(reinterpret_cast<Task*>(lParam));
  if (task && *task) (*task)();
  return 0;
}

}  // namespace tarnwick::forms
