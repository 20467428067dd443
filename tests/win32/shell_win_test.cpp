// Links open as the desktop's user: the address goes to the desktop shell's automation object,
// which starts the handler itself. A scheme of the test's own stands for the browser: its
// handler records the address it was given.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/shell.h"
#include "platform/win32/wide_win.h"
#include "support/input_win.h"

namespace tarnwick {
namespace {

constexpr const wchar_t* kScheme = L"tarnwick-test-link";

// The scheme's handler, registered for the test and removed after it.
class RecordingHandler {
 public:
  explicit RecordingHandler(const std::filesystem::path& record) {
    const std::wstring command = L"\"C:\\windows\\system32\\cmd.exe\" /c echo %1> \"" + record.wstring() + L"\"";
    set(kScheme, L"", L"URL:Tarnwick test link");
    set(kScheme, L"URL Protocol", L"");
    set(std::wstring(kScheme) + L"\\shell\\open\\command", L"", command);
  }
  ~RecordingHandler() { RegDeleteTreeW(HKEY_CLASSES_ROOT, kScheme); }

 private:
  static void set(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), *name ? name : nullptr, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
};

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(Win32ShellLinks, AnAddressReachesItsHandlerThroughTheDesktopShell) {
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  const std::filesystem::path record =
      std::filesystem::path(temp) / (L"TarnwickLink" + std::to_wstring(GetCurrentProcessId()) + L".txt");
  std::filesystem::remove(record);
  RecordingHandler handler(record);
  const std::string address = "tarnwick-test-link://127.0.0.1/ad/kpl/page/";

  const auto shell = makeWin32Shell();
  ShellRoute route = ShellRoute::Direct;
  ASSERT_EQ(shell->openAsDesktopUser(address, &route), ShellOpenStatus::Started);
  std::printf("[ info     ] route: %s\n", route == ShellRoute::DesktopShell ? "desktop shell" : "direct");
  EXPECT_EQ(route, ShellRoute::DesktopShell);
  ASSERT_TRUE(testing::waitFor([&] { return contents(record).find(address) != std::string::npos; }, 30000))
      << "recorded: " << contents(record);
  // The program keeps no handle of what it started.
  EXPECT_FALSE(shell->waitForLastOpen(0));
  std::filesystem::remove(record);
}

}  // namespace
}  // namespace tarnwick
