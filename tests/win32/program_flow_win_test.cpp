// The program as a user runs it: tarnwick.exe started as its own process from a folder whose
// name holds a space and Chinese characters, and driven with synthesized mouse input through
// the whole flow: pages, "立刻扫描", the scan to its end, a repair with a backup, "返回", the
// restore page's refresh and restore of the new backup (the values come back byte for byte),
// the backup setting applied, minimise and restore, and the exit button; and the settings
// page's list of ignored values.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"
#include "repair/settings_store.h"
#include "support/input_win.h"

namespace tarnwick {
namespace {

using namespace std::string_literals;
using namespace testing;

struct TopLevelSearch {
  DWORD process;
  bool owned;
  HWND found = nullptr;
};

BOOL CALLBACK matchTopLevel(HWND hwnd, LPARAM p) {
  auto* s = reinterpret_cast<TopLevelSearch*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == s->process && IsWindowVisible(hwnd) && classOf(hwnd) == L"TarnwickForm" &&
      (GetWindow(hwnd, GW_OWNER) != nullptr) == s->owned) {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

// The program's top-level windows titled "Tarnwick": the main window has no owner, the scan
// window is owned by it.
HWND topLevel(DWORD process, bool owned) {
  TopLevelSearch search{process, owned};
  EnumWindows(&matchTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND messageBox(DWORD process) {
  HWND box = FindWindowW(L"#32770", L"Tarnwick");
  DWORD pid = 0;
  if (box) GetWindowThreadProcessId(box, &pid);
  return pid == process && IsWindowVisible(box) ? box : nullptr;
}

// Waits for a message box of the program, reads it and presses `button` (IDOK, IDYES) on it.
std::wstring answer(DWORD process, int button = IDOK, int milliseconds = 120000) {
  HWND box = nullptr;
  if (!waitFor([&] { return (box = messageBox(process)) != nullptr; }, milliseconds)) return L"(no message)";
  Sleep(150);
  wchar_t text[2048] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 2048);
  clickAt(centreOf(GetDlgItem(box, button)));
  waitFor([&] { return !IsWindow(box); }, 10000);
  return text;
}

class Win32ProgramFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    program_ = std::filesystem::path(self).parent_path().parent_path() / L"app" / L"tarnwick.exe";
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    folder_ = std::filesystem::path(temp) / (L"Tarnwick 流程 " + std::to_wstring(GetCurrentProcessId()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    base_ = u"Software\\TarnwickTest\\Flow" + utf8ToUtf16(std::to_string(GetCurrentProcessId()));
    registry().deleteKeyTree(kHkeyCurrentUser, base_);
  }
  void TearDown() override {
    if (process_.hProcess) {
      TerminateProcess(process_.hProcess, 1);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
    registry().deleteKeyTree(kHkeyCurrentUser, base_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Starts the copy of the program in the folder, from the folder.
  bool start() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring command = L"\"" + (folder_ / L"tarnwick.exe").wstring() + L"\"";
    return CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.wstring().c_str(),
                          &startup, &process_) != FALSE;
  }
  Registry& registry() { return platform_.ports().registry; }
  void set(const std::u16string& name, uint32_t type, const std::vector<uint8_t>& data) {
    RegKey key;
    ASSERT_EQ(registry().createKey(kHkeyCurrentUser, base_, key), RegStatus::Ok);
    ASSERT_EQ(registry().setValue(key, name, type, data), RegStatus::Ok);
  }
  bool value(const std::u16string& name, RegValue& out) {
    RegKey key;
    return registry().openKey(kHkeyCurrentUser, base_, RegAccess::Read, key) == RegStatus::Ok &&
           registry().queryValue(key, name, out) == RegStatus::Ok;
  }

  Win32Platform platform_;
  std::filesystem::path program_;
  std::filesystem::path folder_;
  std::u16string base_;
  PROCESS_INFORMATION process_{};
};

TEST_F(Win32ProgramFlow, AUserScansRepairsRestoresAndLeaves) {
  ASSERT_TRUE(std::filesystem::exists(program_)) << program_.string();
  std::filesystem::copy_file(program_, folder_ / L"tarnwick.exe");
  const std::string app = fromWide(folder_.wstring());
  // Two values with bytes the list does not show: a string with text after its NUL, and a
  // multi-string with a second string.
  const std::vector<uint8_t> one = textToUtf16leBytes(u"C:\\TarnwickMissing\\one.exe\0after"s, true);
  const std::vector<uint8_t> two = textToUtf16leBytes(u"C:\\TarnwickMissing\\two.dll\0second\0"s, true);
  set(u"One", kRegSz, one);
  set(u"Two", kRegMultiSz, two);
  WriteIniString(platform_.ports().profile, app + "\\ro.ini", kSectionSettings, kKeyBackupBeforeFix, "1");

  ASSERT_TRUE(start());
  const DWORD pid = process_.dwProcessId;
  HWND main = nullptr;
  ASSERT_TRUE(waitFor([&] { return (main = topLevel(pid, false)) != nullptr; }));
  Sleep(500);
  EXPECT_EQ(textOf(main), L"Tarnwick");

  // Pages: each selector shows its page.
  auto selectPage = [&](int top, const wchar_t* panel) {
    clickAt(inWindow(main, 100, top));
    return waitFor([&] { return child(main, panel, L"TarnwickPanel") != nullptr; }, 3000);
  };
  EXPECT_TRUE(selectPage(169 + 18, L"恢复"));
  EXPECT_TRUE(selectPage(204 + 18, L"设置"));
  EXPECT_TRUE(selectPage(239 + 18, L"记录"));
  EXPECT_TRUE(selectPage(134 + 18, L"扫描"));

  // Scan now: the scan window opens over the main window and scans by itself.
  clickAt(centreOf(child(main, L"立刻扫描")));
  HWND scan = nullptr;
  ASSERT_TRUE(waitFor([&] { return (scan = topLevel(pid, true)) != nullptr; }));
  const std::wstring summary = answer(pid);
  EXPECT_EQ(summary.rfind(L"扫描结果：", 0), 0u) << fromWide(summary);
  HWND listKey = child(scan, L"错误项目", L"ListBox");
  int ours = 0;
  for (int i = 0; i < listRows(listKey); ++i) ours += listRow(listKey, i).find(toWide(base_)) == 0;
  EXPECT_EQ(ours, 2);

  // Repair with the backup on, then back to the main window.
  clickAt(centreOf(child(scan, L"修复")));
  const std::wstring backupMessage = answer(pid);
  ASSERT_EQ(backupMessage.rfind(L"Backup file:", 0), 0u) << fromWide(backupMessage);
  answer(pid);
  RegValue gone;
  EXPECT_FALSE(value(u"One", gone));
  EXPECT_FALSE(value(u"Two", gone));
  clickAt(centreOf(child(scan, L"返回")));
  EXPECT_TRUE(waitFor([&] { return topLevel(pid, true) == nullptr; }, 10000));

  // The restore page shows the new backup after its refresh; restoring it brings both values
  // back with their bytes.
  if (!selectPage(169 + 18, L"恢复")) {
    // The first click after the modal window may only give the main window its activation back.
    EXPECT_TRUE(selectPage(169 + 18, L"恢复"));
  }
  HWND list = child(main, L"备份文件", L"ListBox");
  ASSERT_NE(list, nullptr);
  clickAt(centreOf(child(main, L"刷新", L"TarnwickCommand")));
  const std::wstring backupName = std::filesystem::path(backupMessage.substr(12)).filename().wstring();
  ASSERT_TRUE(waitFor([&] { return listRows(list) == 1; }, 5000));
  EXPECT_EQ(listRow(list, 0), backupName);
  RECT first{};
  SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  POINT at{(first.left + first.right) / 2, (first.top + first.bottom) / 2};
  ClientToScreen(list, &at);
  clickAt(at);
  clickAt(centreOf(child(main, L"恢复", L"TarnwickCommand")));
  // Where the system has no handler for registry files the program offers to import the file
  // itself; either way the values come back.
  waitFor([&] {
    RegValue v;
    return value(u"One", v) || messageBox(pid) != nullptr;
  }, 20000);
  if (messageBox(pid)) {
    answer(pid, IDYES);
    answer(pid);
  }
  RegValue back;
  ASSERT_TRUE(waitFor([&] { return value(u"One", back) && value(u"Two", back); }, 20000));
  ASSERT_TRUE(value(u"One", back));
  EXPECT_EQ(back.type, kRegSz);
  EXPECT_EQ(back.data, one);
  ASSERT_TRUE(value(u"Two", back));
  EXPECT_EQ(back.type, kRegMultiSz);
  EXPECT_EQ(back.data, two);

  // The backup setting: cleared and applied.
  EXPECT_TRUE(selectPage(204 + 18, L"设置"));
  clickAt(centreOf(child(main, L"修复错误前进行备份")));
  clickAt(centreOf(child(main, L"应用")));
  EXPECT_EQ(ReadIniString(platform_.ports().profile, app + "\\ro.ini", kSectionSettings, kKeyBackupBeforeFix), "0");

  // Minimise with the picture button, restore as the taskbar button would.
  clickAt(inWindow(main, 720 + 14, 6 + 7));
  EXPECT_TRUE(waitFor([&] { return IsIconic(main) != FALSE; }, 5000));
  SendMessageW(main, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(waitFor([&] { return IsIconic(main) == FALSE; }, 5000));
  Sleep(300);

  // The exit button ends the program at once.
  clickAt(inWindow(main, 752 + 14, 6 + 7));
  EXPECT_EQ(WaitForSingleObject(process_.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(process_.hProcess, &code);
  EXPECT_EQ(code, 0u);
}

// Task Manager's "End task" and a session ending post WM_CLOSE to the main window, also while
// the scan window scans: the walk on the stack must not lose its windows. The request is
// refused as the scan window's own exit button is; once the scan is over it ends the program.
TEST_F(Win32ProgramFlow, ACloseAskedForDuringAScanWaitsForIt) {
  ASSERT_TRUE(std::filesystem::exists(program_)) << program_.string();
  std::filesystem::copy_file(program_, folder_ / L"tarnwick.exe");
  // Enough keys that the scan is still running when the request comes.
  {
    RegKey key;
    for (int i = 0; i < 3000; ++i) {
      ASSERT_EQ(registry().createKey(kHkeyCurrentUser, base_ + u"\\K" + utf8ToUtf16(std::to_string(i)), key),
                RegStatus::Ok);
    }
  }
  set(u"One", kRegSz, textToUtf16leBytes(u"C:\\TarnwickMissing\\one.exe", true));
  ASSERT_TRUE(start());
  const DWORD pid = process_.dwProcessId;
  HWND main = nullptr;
  ASSERT_TRUE(waitFor([&] { return (main = topLevel(pid, false)) != nullptr; }));
  Sleep(500);
  clickAt(centreOf(child(main, L"立刻扫描")));
  HWND scan = nullptr;
  ASSERT_TRUE(waitFor([&] { return (scan = topLevel(pid, true)) != nullptr; }));
  HWND stop = child(scan, L"停止");
  ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(stop) != FALSE; }, 10000)) << "the scan did not start";

  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(fromWide(answer(pid, IDOK, 20000)), "请停止扫描后再退出。");
  EXPECT_TRUE(IsWindow(main));
  EXPECT_TRUE(IsWindow(scan));
  EXPECT_EQ(WaitForSingleObject(process_.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  // The scan runs on to its summary; then the same request closes both windows and the program.
  const std::wstring summary = answer(pid);
  EXPECT_EQ(summary.rfind(L"扫描结果：", 0), 0u) << fromWide(summary);
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(process_.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(process_.hProcess, &code);
  EXPECT_EQ(code, 0u);
}

// The settings page's ignored values on the real window: the list shows ignore.txt as the
// program finds it, "移除" without a chosen row says so, a chosen row leaves the list and the
// file, and the page reads the file again each time it is selected.
TEST_F(Win32ProgramFlow, TheSettingsPageShowsTheIgnoredValuesAndRemovesOne) {
  ASSERT_TRUE(std::filesystem::exists(program_)) << program_.string();
  std::filesystem::copy_file(program_, folder_ / L"tarnwick.exe");
  const std::filesystem::path file = folder_ / L"ignore.txt";
  auto write = [&](const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
  };
  auto read = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  write("HKEY_CURRENT_USER\\Software\\Vendor\\Run\tUpdater\r\n"
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\程序\t\r\n"
        "HKEY_CURRENT_USER\\Software\\Odd\trun<U+0000>x\r\n");
  ASSERT_TRUE(start());
  const DWORD pid = process_.dwProcessId;
  HWND main = nullptr;
  ASSERT_TRUE(waitFor([&] { return (main = topLevel(pid, false)) != nullptr; }));
  Sleep(500);
  auto selectPage = [&](int top, const wchar_t* panel) {
    clickAt(inWindow(main, 100, top));
    return waitFor([&] { return child(main, panel, L"TarnwickPanel") != nullptr; }, 3000);
  };
  ASSERT_TRUE(selectPage(204 + 18, L"设置"));
  HWND list = child(main, L"忽略的项目", L"ListBox");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(listRows(list), 3);
  EXPECT_EQ(listRow(list, 0), L"HKEY_CURRENT_USER\\Software\\Vendor\\Run  Updater");
  EXPECT_EQ(listRow(list, 1), L"HKEY_LOCAL_MACHINE\\SOFTWARE\\程序  (默认)");
  EXPECT_EQ(listRow(list, 2), L"HKEY_CURRENT_USER\\Software\\Odd  run<U+0000>x");
  HWND remove = child(main, L"移除", L"TarnwickCommand");
  ASSERT_NE(remove, nullptr);

  clickAt(centreOf(remove));
  EXPECT_EQ(fromWide(answer(pid)), "请先选择要移除的项目。");
  EXPECT_EQ(listRows(list), 3);

  RECT row{};
  SendMessageW(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
  POINT at{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
  ClientToScreen(list, &at);
  clickAt(at);
  clickAt(centreOf(remove));
  ASSERT_TRUE(waitFor([&] { return listRows(list) == 2; }, 5000));
  EXPECT_EQ(listRow(list, 1), L"HKEY_CURRENT_USER\\Software\\Odd  run<U+0000>x");
  const std::string saved = read();
  EXPECT_EQ(saved.find("程序"), std::string::npos) << saved;
  EXPECT_NE(saved.find("HKEY_CURRENT_USER\\Software\\Vendor\\Run\tUpdater\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("HKEY_CURRENT_USER\\Software\\Odd\trun<U+0000>x\r\n"), std::string::npos) << saved;

  // Another writer adds a value; the page shows it once it is selected again.
  write(saved + "HKEY_USERS\\.DEFAULT\\New\tadded\r\n");
  ASSERT_TRUE(selectPage(239 + 18, L"记录"));
  ASSERT_TRUE(selectPage(204 + 18, L"设置"));
  ASSERT_TRUE(waitFor([&] { return listRows(list) == 3; }, 5000));
  EXPECT_EQ(listRow(list, 2), L"HKEY_USERS\\.DEFAULT\\New  added");

  clickAt(inWindow(main, 752 + 14, 6 + 7));
  EXPECT_EQ(WaitForSingleObject(process_.hProcess, 10000), WAIT_OBJECT_0);
}

}  // namespace
}  // namespace tarnwick
