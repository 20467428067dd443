// Whether a file is there, on the real file system (Wine), for paths that reach the system
// folder in other spellings than the plain one: each build must find a file that either kind of
// program would load, whatever way the path gets there.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"

namespace tarnwick {
namespace {

bool wow64() {
  BOOL wow = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow) && wow;
}

// Made in the native view (System32 of a 64-bit program) or in the process's own view.
void createFileIn(const std::wstring& path, bool nativeView) {
  PVOID old = nullptr;
  const bool off = nativeView && wow64() && Wow64DisableWow64FsRedirection(&old);
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  if (off) Wow64RevertWow64FsRedirection(old);
}

void deleteFileIn(const std::wstring& path, bool nativeView) {
  PVOID old = nullptr;
  const bool off = nativeView && wow64() && Wow64DisableWow64FsRedirection(&old);
  DeleteFileW(path.c_str());
  if (off) Wow64RevertWow64FsRedirection(old);
}

TEST(Win32PathState, TheSystemFolderReachedInAnySpellingCountsInBothViews) {
  wchar_t buf[MAX_PATH];
  const std::wstring win(buf, GetSystemWindowsDirectoryW(buf, MAX_PATH));  // "C:\windows"
  ASSERT_GT(win.size(), 3u);
  const std::wstring only64 = win + L"\\system32\\tarnwick_spelt64.dll";
  const std::wstring only32 = win + L"\\syswow64\\tarnwick_spelt32.dll";
  createFileIn(only64, true);
  createFileIn(only32, false);  // a 32-bit program's own System32, where it loads from
  Win32Platform platform;
  FileSystem& files = platform.ports().files;
  const std::string windows = fromWide(win);
  std::string upper = windows;
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  const std::string folders[] = {
      windows + "\\system32\\",
      upper + "\\SYSTEM32\\",
      windows + "\\system32\\.\\",
      windows + "\\system32\\\\",
      windows + "\\system32\\TarnwickNothing\\..\\",
      windows.substr(0, 3) + "TarnwickNothing\\..\\" + windows.substr(3) + "\\system32\\",
  };
  for (const std::string& folder : folders) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(files.pathState(folder + "tarnwick_spelt64.dll"), PathState::Exists);
    EXPECT_EQ(files.pathState(folder + "tarnwick_spelt32.dll"), PathState::Exists);
    EXPECT_EQ(files.pathState(folder + "tarnwick_nowhere.dll"), PathState::Missing);
  }
  deleteFileIn(only64, true);
  DeleteFileW(only32.c_str());
}

}  // namespace
}  // namespace tarnwick
