#include "platform/win32/ui_poster_win.h"

#include <memory>
#include <utility>

#include "platform/win32/forms_win.h"

namespace tarnwick::forms {
namespace {

constexpr const wchar_t* kPosterClass = L"TarnwickPoster";
constexpr UINT kRunTask = WM_APP + 1;  // lParam: a std::function<void()>* this message now owns

using Task = std::function<void()>;

}  // namespace

UiPoster::UiPoster() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &UiPoster::windowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kPosterClass;
  RegisterClassW(&wc);  // a second poster finds the class registered already
  hwnd_ = CreateWindowExW(0, kPosterClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

UiPoster::~UiPoster() {
  if (!hwnd_) return;
  MSG msg;
  while (PeekMessageW(&msg, hwnd_, kRunTask, kRunTask, PM_REMOVE)) delete reinterpret_cast<Task*>(msg.lParam);
  DestroyWindow(hwnd_);
}

void UiPoster::post(std::function<void()> task) {
  auto owned = std::make_unique<Task>(std::move(task));
  if (hwnd_ && PostMessageW(hwnd_, kRunTask, 0, reinterpret_cast<LPARAM>(owned.get()))) owned.release();
}

LRESULT CALLBACK UiPoster::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message != kRunTask) return DefWindowProcW(hwnd, message, wParam, lParam);
  const std::unique_ptr<Task> task(reinterpret_cast<Task*>(lParam));
  try {
    if (task && *task) (*task)();
  } catch (...) {
    // The same policy as every handler of the toolkit: the next loop call throws it.
    deferHandlerFailure(std::current_exception());
  }
  return 0;
}

}  // namespace tarnwick::forms
