#include <windows.h>
#include <exdisp.h>
#include <servprov.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlobj.h>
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

// COM and OLE automation, bound at the first link a user clicks.
struct Com {
  decltype(::CoInitializeEx)* CoInitializeEx = lateBound<decltype(::CoInitializeEx)>(L"ole32.dll", "CoInitializeEx");
  decltype(::CoUninitialize)* CoUninitialize = lateBound<decltype(::CoUninitialize)>(L"ole32.dll", "CoUninitialize");
  decltype(::CoCreateInstance)* CoCreateInstance =
      lateBound<decltype(::CoCreateInstance)>(L"ole32.dll", "CoCreateInstance");
  decltype(::SysAllocString)* SysAllocString = lateBound<decltype(::SysAllocString)>(L"oleaut32.dll", "SysAllocString");
  decltype(::SysFreeString)* SysFreeString = lateBound<decltype(::SysFreeString)>(L"oleaut32.dll", "SysFreeString");
  bool complete() const { return CoInitializeEx && CoUninitialize && CoCreateInstance && SysAllocString && SysFreeString; }
};

const Com& com() {
  static const Com functions;
  return functions;
}

// COM for the calling thread for one call: an apartment of its own where the thread had none,
// the thread's own where it had one already.
class ComScope {
 public:
  ComScope() : hr_(com().CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) com().CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  // RPC_E_CHANGED_MODE: the thread is in another kind of apartment already, which serves too.
  bool usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT hr_;
};

// One reference to a COM object, released with the wrapper.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (p_) p_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T** put() { return &p_; }
  void** putVoid() { return reinterpret_cast<void**>(&p_); }

 private:
  T* p_ = nullptr;
};

// A BSTR for one call.
class Bstr {
 public:
  explicit Bstr(const wchar_t* text) : b_(com().SysAllocString(text)) {}
  ~Bstr() {
    if (b_) com().SysFreeString(b_);
  }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return b_; }

 private:
  BSTR b_;
};

// The desktop's own shell object (the automation object of Explorer's desktop window), through
// which a program started runs as the desktop runs, not with the rights of the caller. None
// where there is no such desktop (no Explorer, a session without a shell): false then.
bool openThroughDesktop(const std::wstring& address) {
  if (!com().complete()) return false;
  ComScope scope;
  if (!scope.usable()) return false;
  ComRef<IShellWindows> windows;
  if (FAILED(com().CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                    windows.putVoid())) ||
      !windows) {
    return false;
  }
  VARIANT none{};
  none.vt = VT_EMPTY;
  long desktopWindow = 0;
  ComRef<IDispatch> desktop;
  if (windows->FindWindowSW(&none, &none, SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH, desktop.put()) != S_OK ||
      !desktop) {
    return false;
  }
  ComRef<IServiceProvider> services;
  ComRef<IShellBrowser> browser;
  ComRef<IShellView> view;
  ComRef<IDispatch> background;
  ComRef<IShellFolderViewDual> folderView;
  ComRef<IDispatch> application;
  ComRef<IShellDispatch2> shell;
  if (FAILED(desktop->QueryInterface(IID_IServiceProvider, services.putVoid())) ||
      FAILED(services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.putVoid())) ||
      FAILED(browser->QueryActiveShellView(view.put())) ||
      FAILED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.putVoid())) ||
      FAILED(background->QueryInterface(IID_IShellFolderViewDual, folderView.putVoid())) ||
      FAILED(folderView->get_Application(application.put())) || !application ||
      FAILED(application->QueryInterface(IID_IShellDispatch2, shell.putVoid()))) {
    return false;
  }
  Bstr file(address.c_str());
  Bstr verb(L"open");
  if (!file.get() || !verb.get()) return false;
  VARIANT operation{};
  operation.vt = VT_BSTR;
  operation.bstrVal = verb.get();
  VARIANT show{};
  show.vt = VT_I4;
  show.lVal = SW_SHOWNORMAL;
  return SUCCEEDED(shell->ShellExecute(file.get(), none, none, operation, show));
}

class Win32Shell final : public Shell {
 public:
  explicit Win32Shell(bool keepStartedProcess) : keep_(keepStartedProcess) {}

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
    // The handler's process is asked for only when a test will wait for it; the program keeps
    // no handle of a program it started.
    info.fMask = SEE_MASK_FLAG_NO_UI | (keep_ ? SEE_MASK_NOCLOSEPROCESS : 0);
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!execute(&info)) {
      const DWORD error = GetLastError();
      const auto code = reinterpret_cast<INT_PTR>(info.hInstApp);
      return (error == ERROR_NO_ASSOCIATION || code == SE_ERR_NOASSOC) ? ShellOpenStatus::NoHandler
                                                                       : ShellOpenStatus::Failed;
    }
    if (keep_) last_.reset(info.hProcess);  // null when the handler was an existing process (DDE)
    return ShellOpenStatus::Started;
  }

  ShellOpenStatus openAsDesktopUser(const std::string& address, ShellRoute* route) override {
    if (openThroughDesktop(toWide(address))) {
      last_.reset();
      if (route) *route = ShellRoute::DesktopShell;
      return ShellOpenStatus::Started;
    }
    if (route) *route = ShellRoute::Direct;
    return open(address);
  }

  bool waitForLastOpen(uint32_t timeoutMs) override {
    if (!last_.valid()) return false;
    return WaitForSingleObject(last_.get(), timeoutMs) == WAIT_OBJECT_0;
  }

 private:
  bool keep_;
  UniqueProcess last_;
};

}  // namespace

std::unique_ptr<Shell> makeWin32Shell(bool keepStartedProcess) { return std::make_unique<Win32Shell>(keepStartedProcess); }

}  // namespace tarnwick
