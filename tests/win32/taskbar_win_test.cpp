// The taskbar button on real windows: which button a window's progress and flash go to, what
// is asked of the shell and when (through a recording shell in place of the system's), and the
// system's own ITaskbarList3 called for real, present or missing.
#include "platform/win32/taskbar_win.h"

#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/forms_win.h"

namespace tarnwick::forms {
namespace {

const char* const kMain = R"(
begin Form FormMain 0 0 320 200
  caption = "Tarnwick taskbar main"
  startposition = "screen"
end
)";
const char* const kOwned = R"(
begin Form FormOwned 0 0 200 100
  caption = "Tarnwick taskbar owned"
  taskbar = false
end
)";
const char* const kOwnedWithButton = R"(
begin Form FormOwnButton 0 0 200 100
  caption = "Tarnwick taskbar own button"
end
)";

HWND handleOf(const Window& w) { return dynamic_cast<const Win32Node&>(w).hwnd(); }

struct Call {
  HWND button;
  std::string what;
  bool operator==(const Call&) const = default;
};

void PrintTo(const Call& c, std::ostream* os) { *os << c.button << " " << c.what; }

class RecordingShell final : public TaskbarShell {
 public:
  RecordingShell(std::vector<Call>& calls, bool& foreground) : calls_(calls), foreground_(foreground) {}
  void setProgressState(HWND button, ProgressState state) override {
    const char* names[] = {"none", "indeterminate", "normal"};
    calls_.push_back({button, std::string("state ") + names[static_cast<int>(state)]});
  }
  void setProgressValue(HWND button, int percent) override {
    calls_.push_back({button, "value " + std::to_string(percent)});
  }
  void flash(HWND button, bool on) override { calls_.push_back({button, on ? "flash" : "flash stop"}); }
  bool programInForeground() override { return foreground_; }
  UINT buttonCreatedMessage() const override { return RegisterWindowMessageW(L"TaskbarButtonCreated"); }

 private:
  std::vector<Call>& calls_;
  bool& foreground_;
};

class TaskbarWinTest : public ::testing::Test {
 protected:
  void pump() {
    for (int i = 0; i < 20; ++i) {
      forms_->doEvents();
      Sleep(1);
    }
  }
  std::unique_ptr<Forms> forms_ = makeWin32Forms();
};

TEST_F(TaskbarWinTest, ProgressAndFlashGoToTheButtonTheUserSees) {
  std::vector<Call> calls;
  bool foreground = true;
  replaceTaskbarShell(*forms_, std::make_unique<RecordingShell>(calls, foreground));
  auto main = forms_->loadWindow(kMain);
  main->show();
  auto owned = forms_->loadWindow(kOwned, main.get());
  owned->show();
  auto ownButton = forms_->loadWindow(kOwnedWithButton, main.get());
  auto alone = forms_->loadWindow(kOwned);
  pump();
  const HWND m = handleOf(*main);
  EXPECT_EQ(taskbarButtonOf(handleOf(*owned)), m);
  EXPECT_EQ(taskbarButtonOf(handleOf(*ownButton)), handleOf(*ownButton));
  EXPECT_EQ(taskbarButtonOf(handleOf(*alone)), nullptr);

  alone->setTaskbarProgress(ProgressState::Normal, 10);  // no button anywhere: nothing asked
  alone->flashTaskbarButton();
  EXPECT_TRUE(calls.empty());

  // Only changes reach the shell: a state, then the values that differ.
  owned->setTaskbarProgress(ProgressState::Indeterminate);
  owned->setTaskbarProgress(ProgressState::Indeterminate);
  owned->setTaskbarProgress(ProgressState::Normal, 30);
  owned->setTaskbarProgress(ProgressState::Normal, 30);
  owned->setTaskbarProgress(ProgressState::Normal, 31);
  ownButton->setTaskbarProgress(ProgressState::Normal, 5);
  EXPECT_EQ(calls, (std::vector<Call>{{m, "state indeterminate"},
                                      {m, "state normal"},
                                      {m, "value 30"},
                                      {m, "value 31"},
                                      {handleOf(*ownButton), "state normal"},
                                      {handleOf(*ownButton), "value 5"}}));

  // The shell made the main window's button again (it restarted): the progress goes on it again.
  calls.clear();
  SendMessageW(m, RegisterWindowMessageW(L"TaskbarButtonCreated"), 0, 0);
  EXPECT_EQ(calls, (std::vector<Call>{{m, "state normal"}, {m, "value 31"}}));

  // A flash only while the program is behind another; it stops when the program comes forward,
  // whichever of its windows the user brings back.
  calls.clear();
  owned->flashTaskbarButton();
  EXPECT_TRUE(calls.empty());
  foreground = false;
  owned->flashTaskbarButton();
  EXPECT_EQ(calls, (std::vector<Call>{{m, "flash"}}));
  SendMessageW(handleOf(*owned), WM_ACTIVATEAPP, TRUE, 0);
  SendMessageW(handleOf(*owned), WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_EQ(calls, (std::vector<Call>{{m, "flash"}, {m, "flash stop"}}));

  // A closing window takes its progress off the button it put it on.
  calls.clear();
  owned->close();
  ownButton->close();  // its own button goes with it: nothing to ask
  EXPECT_EQ(calls, (std::vector<Call>{{m, "state none"}}));
  main->close();
}

// The class's server, as the machine registers it: the missing case points it elsewhere for a
// moment and puts it back.
class ServerOverride {
 public:
  ServerOverride() {
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key_) != ERROR_SUCCESS) return;
    DWORD size = sizeof saved_;
    if (RegQueryValueExW(key_, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(saved_), &size) != ERROR_SUCCESS) {
      RegCloseKey(key_);
      key_ = nullptr;
      return;
    }
    savedSize_ = size;
    const wchar_t kNowhere[] = L"C:\\nowhere\\explorerframe.dll";
    RegSetValueExW(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kNowhere), sizeof kNowhere);
  }
  ~ServerOverride() {
    if (!key_) return;
    RegSetValueExW(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(saved_), savedSize_);
    RegCloseKey(key_);
  }
  bool active() const { return key_ != nullptr; }

 private:
  static constexpr const wchar_t* kKey = L"Software\\Classes\\CLSID\\{56FDF344-FD6D-11d0-958A-006097C9A090}\\InprocServer32";
  HKEY key_ = nullptr;
  wchar_t saved_[MAX_PATH] = {};
  DWORD savedSize_ = 0;
};

// What the system's shell makes of the calls (Wine 8: the interface is there, its progress
// methods are stubs that answer S_OK and show nothing, so only that they are called without harm
// is checked), and with the class's server missing, as on a system without it: nothing is called
// and nothing fails. The missing case goes first, before the server is loaded into the process.
TEST_F(TaskbarWinTest, TheSystemsTaskbarListIsCalledWithoutHarmPresentOrMissing) {
  for (bool missing : {true, false}) {
    SCOPED_TRACE(missing);
    std::unique_ptr<ServerOverride> override;
    if (missing) {
      override = std::make_unique<ServerOverride>();
      if (!override->active()) {
        std::printf("[ taskbar ] the class's registration cannot be changed here: missing case not run\n");
        continue;
      }
    }
    // What the system offers, said in the test's output.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ITaskbarList3* list = nullptr;
    const HRESULT made = CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                          reinterpret_cast<void**>(&list));
    HRESULT value = E_FAIL;
    if (SUCCEEDED(made) && list) {
      list->HrInit();
      value = list->SetProgressValue(GetDesktopWindow(), 1, 100);
      list->Release();
    }
    CoUninitialize();
    std::printf("[ taskbar ] ITaskbarList3 %s (0x%08lx), SetProgressValue 0x%08lx\n",
                SUCCEEDED(made) ? "obtained" : "not obtained", static_cast<unsigned long>(made),
                static_cast<unsigned long>(value));
    if (missing) EXPECT_FALSE(SUCCEEDED(made));

    auto forms = makeWin32Forms();
    auto main = forms->loadWindow(kMain);
    main->show();
    auto owned = forms->loadWindow(kOwned, main.get());
    owned->show();
    owned->setTaskbarProgress(ProgressState::Indeterminate);
    for (int percent = 0; percent <= 100; percent += 25) owned->setTaskbarProgress(ProgressState::Normal, percent);
    owned->flashTaskbarButton();
    SendMessageW(handleOf(*main), WM_ACTIVATEAPP, TRUE, 0);
    owned->setTaskbarProgress(ProgressState::None);
    owned->setTaskbarProgress(ProgressState::Normal, 50);
    owned->close();  // takes the progress off
    for (int i = 0; i < 20; ++i) forms->doEvents();
    EXPECT_TRUE(IsWindow(handleOf(*main)));
    EXPECT_TRUE(IsWindowVisible(handleOf(*main)));
    main->close();
  }
}

}  // namespace
}  // namespace tarnwick::forms
