#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include "platform/shell.h"
#include "platform/unique_handle.h"
#include "platform/win32/late_bound_win.h"
#include "platform/win32/wide_win.h"

namespace tarnwick {
namespace {

struct HandleCloser {
  void operator()(HANDLE h) const noexcept { CloseHandle(h); }
};
using UniqueProcess = UniqueHandle<HANDLE, HandleCloser>;

class Win32Shell final : public Shell {
 public:
  bool hasOpenHandler(std::string_view extension) override {
    static auto* const query = lateBound<decltype(AssocQueryStringW)>(L"shlwapi.dll", "AssocQueryStringW");
    if (!query) return false;
    const std::wstring ext = toWide(extension);
    DWORD chars = 0;
    // Asking for the size only: S_FALSE with the size when a command is registered. The
    // "Unknown" fallback class is not a handler.
    const HRESULT hr = query(ASSOCF_INIT_IGNOREUNKNOWN, ASSOCSTR_COMMAND, ext.c_str(),
                                         L"open", nullptr, &chars);
    return (hr == S_OK || hr == S_FALSE) && chars > 1;
  }

  ShellOpenStatus open(const std::string& path) override {
    static auto* const execute = lateBound<decltype(ShellExecuteExW)>(L"shell32.dll", "ShellExecuteExW");
    last_.reset();
    if (!execute) return ShellOpenStatus::Failed;
    const std::wstring file = toWide(path);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // No "open with" dialog in place of a missing association: the caller offers its own way.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!execute(&info)) {
      const DWORD error = GetLastError();
      const auto code = reinterpret_cast<INT_PTR>(info.hInstApp);
      return (error == ERROR_NO_ASSOCIATION || code == SE_ERR_NOASSOC) ? ShellOpenStatus::NoHandler
                                                                       : ShellOpenStatus::Failed;
    }
    last_.reset(info.hProcess);  // null when the handler was an existing process (DDE)
    return ShellOpenStatus::Started;
  }

  bool waitForLastOpen(uint32_t timeoutMs) override {
    if (!last_.valid()) return false;
    return WaitForSingleObject(last_.get(), timeoutMs) == WAIT_OBJECT_0;
  }

 private:
  UniqueProcess last_;
};

}  // namespace

std::unique_ptr<Shell> makeWin32Shell() { return std::make_unique<Win32Shell>(); }

}  // namespace tarnwick
