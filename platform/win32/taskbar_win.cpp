#include "platform/win32/taskbar_win.h"

#include <objbase.h>
#include <shobjidl.h>

#include <algorithm>
#include <stdexcept>

#include "platform/win32/late_bound_win.h"
#include "platform/win32/toolkit_internal_win.h"

namespace tarnwick::forms {
namespace {

TBPFLAG flagOf(ProgressState state) {
  switch (state) {
    case ProgressState::Indeterminate: return TBPF_INDETERMINATE;
    case ProgressState::Normal: return TBPF_NORMAL;
    case ProgressState::None: break;
  }
  return TBPF_NOPROGRESS;
}

class SystemTaskbarShell final : public TaskbarShell {
 public:
  ~SystemTaskbarShell() override {
    if (list_) list_->Release();
    if (uninitialize_) uninitialize_();
  }

  void setProgressState(HWND button, ProgressState state) override {
    if (ITaskbarList3* list = taskbarList(button)) list->SetProgressState(button, flagOf(state));
  }
  void setProgressValue(HWND button, int percent) override {
    if (ITaskbarList3* list = taskbarList(button)) list->SetProgressValue(button, static_cast<ULONGLONG>(percent), 100);
  }
  void flash(HWND button, bool on) override {
    FLASHWINFO info{};
    info.cbSize = sizeof info;
    info.hwnd = button;
    info.dwFlags = on ? FLASHW_TRAY | FLASHW_TIMERNOFG : FLASHW_STOP;
    FlashWindowEx(&info);
  }
  bool programInForeground() override {
    DWORD process = 0;
    HWND foreground = GetForegroundWindow();
    return foreground && GetWindowThreadProcessId(foreground, &process) && process == GetCurrentProcessId();
  }
  UINT buttonCreatedMessage() const override { return buttonCreated_; }

 private:
  // The interface, obtained at the first call: null for good where the system has none.
  ITaskbarList3* taskbarList(HWND button) {
    if (!tried_) {
      tried_ = true;
      obtain();
    }
    if (list_ && buttonCreated_ != 0 && allowed_.end() == std::find(allowed_.begin(), allowed_.end(), button)) {
      allowed_.push_back(button);
      // A program run as administrator hears nothing from the shell of a lower level unless it
      // lets this one message through (Windows 7 and later, which are the ones with the list).
      static auto* const allow = lateBound<decltype(ChangeWindowMessageFilterEx)>(L"user32.dll", "ChangeWindowMessageFilterEx");
      if (allow) allow(button, buttonCreated_, MSGFLT_ALLOW, nullptr);
    }
    return list_;
  }

  void obtain() {
    // The button a window's progress goes on was made when the window was first shown, long
    // before any work could start from it; the message says so again after the shell restarts.
    buttonCreated_ = RegisterWindowMessageW(L"TaskbarButtonCreated");
    auto* const initialize = lateBound<decltype(CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
    auto* const create = lateBound<decltype(CoCreateInstance)>(L"ole32.dll", "CoCreateInstance");
    auto* const uninitialize = lateBound<decltype(CoUninitialize)>(L"ole32.dll", "CoUninitialize");
    if (!initialize || !create || !uninitialize) return;
    // The interface lives in the user-interface thread's apartment for as long as the toolkit.
    const HRESULT joined = initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (SUCCEEDED(joined)) uninitialize_ = uninitialize;
    else if (joined != RPC_E_CHANGED_MODE) return;
    ITaskbarList3* list = nullptr;
    if (FAILED(create(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, reinterpret_cast<void**>(&list))) || !list) {
      return;
    }
    if (FAILED(list->HrInit())) {
      list->Release();
      return;
    }
    list_ = list;
  }

  bool tried_ = false;
  ITaskbarList3* list_ = nullptr;
  decltype(CoUninitialize)* uninitialize_ = nullptr;
  UINT buttonCreated_ = 0;
  std::vector<HWND> allowed_;
};

}  // namespace

std::unique_ptr<TaskbarShell> makeSystemTaskbarShell() { return std::make_unique<SystemTaskbarShell>(); }

HWND taskbarButtonOf(HWND window) {
  for (HWND w = window; w && IsWindow(w);) {
    const LONG_PTR ex = GetWindowLongPtrW(w, GWL_EXSTYLE);
    if (ex & WS_EX_APPWINDOW) return w;
    HWND owner = GetWindow(w, GW_OWNER);
    if (!owner) return (ex & WS_EX_TOOLWINDOW) ? nullptr : w;
    w = owner;
  }
  return nullptr;
}

TaskbarButtons::TaskbarButtons() = default;
TaskbarButtons::~TaskbarButtons() = default;

void TaskbarButtons::setShell(std::unique_ptr<TaskbarShell> shell) {
  shell_ = std::move(shell);
  shown_.clear();
  flashing_ = nullptr;
}

TaskbarShell& TaskbarButtons::shell() {
  if (!shell_) shell_ = makeSystemTaskbarShell();
  return *shell_;
}

void TaskbarButtons::setProgress(HWND from, HWND button, ProgressState state, int percent) {
  percent = std::clamp(percent, 0, 100);
  auto it = std::find_if(shown_.begin(), shown_.end(), [&](const Shown& s) { return s.button == button; });
  const ProgressState before = it == shown_.end() ? ProgressState::None : it->state;
  const int percentBefore = it == shown_.end() ? 0 : it->percent;
  if (state != before) shell().setProgressState(button, state);
  if (state == ProgressState::Normal && (before != ProgressState::Normal || percent != percentBefore)) {
    shell().setProgressValue(button, percent);
  }
  if (state == ProgressState::None) {
    if (it != shown_.end()) shown_.erase(it);
  } else if (it == shown_.end()) {
    shown_.push_back({button, from, state, percent});
  } else {
    *it = {button, from, state, percent};
  }
}

void TaskbarButtons::flash(HWND button) {
  if (shell().programInForeground()) return;
  shell().flash(button, true);
  flashing_ = button;
}

void TaskbarButtons::programActivated() {
  if (!flashing_) return;
  // The system stops the flash only when the flashed window itself comes forward; the user may
  // have brought back another window of the program (the one the work ran in).
  if (IsWindow(flashing_)) shell().flash(flashing_, false);
  flashing_ = nullptr;
}

void TaskbarButtons::windowClosing(HWND window) {
  if (flashing_ == window) flashing_ = nullptr;
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (it->from != window && it->button != window) {
      ++it;
      continue;
    }
    if (it->button != window) shell().setProgressState(it->button, ProgressState::None);
    it = shown_.erase(it);
  }
}

bool TaskbarButtons::buttonCreated(HWND window, UINT message) {
  if (!shell_ || message == 0 || message != shell_->buttonCreatedMessage()) return false;
  for (const Shown& s : shown_) {
    if (s.button != window) continue;
    shell_->setProgressState(window, s.state);
    if (s.state == ProgressState::Normal) shell_->setProgressValue(window, s.percent);
  }
  return true;
}

void replaceTaskbarShell(Forms& win32Forms, std::unique_ptr<TaskbarShell> shell) {
  auto* toolkit = dynamic_cast<Win32Toolkit*>(&win32Forms);
  if (!toolkit) throw std::invalid_argument("not the Win32 forms toolkit");
  toolkit->taskbar().setShell(std::move(shell));
}

}  // namespace tarnwick::forms
