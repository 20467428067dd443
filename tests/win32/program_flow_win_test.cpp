// The program as a user runs it: tarnwick.exe started as its own process from a folder whose
// name holds a space and Chinese characters, and driven with synthesized mouse input through
// the whole flow: pages, "立刻扫描", the scan to its end, a repair with a backup, "返回", the
// restore page's refresh and restore of the new backup (the values come back byte for byte),
// the backup setting applied, minimise and restore, and the exit button; the settings page's
// list of ignored values; and the rows' shortcut menu, from leaving a row out to ignoring one
// and taking it back.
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

struct DialogSearch {
  DWORD process;
  HWND found = nullptr;
};

BOOL CALLBACK matchDialog(HWND hwnd, LPARAM p) {
  auto* s = reinterpret_cast<DialogSearch*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == s->process && IsWindowVisible(hwnd) && classOf(hwnd) == L"#32770") {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

// Any dialog of the program (a message box, the save dialog).
HWND dialogOf(DWORD process) {
  DialogSearch search{process};
  EnumWindows(&matchDialog, reinterpret_cast<LPARAM>(&search));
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

// Keys alone, as SendInput gives them to the window in front (no pointer input at all).
void key(WORD vk, WORD held = 0) {
  if (held) sendKey(held, false);
  sendKey(vk, false);
  sendKey(vk, true);
  if (held) sendKey(held, true);
  Sleep(120);
}

// The control of the program's user-interface thread that has the keyboard focus.
HWND focusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// A message box of the program: its text, and Enter on its OK button.
std::wstring answerByKey(DWORD process, int milliseconds = 120000) {
  HWND box = nullptr;
  if (!waitFor([&] { return (box = messageBox(process)) != nullptr; }, milliseconds)) return L"(no message)";
  Sleep(150);
  wchar_t text[2048] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 2048);
  key(VK_RETURN);
  waitFor([&] { return !IsWindow(box); }, 10000);
  return text;
}

// The whole flow by keyboard: pages by Ctrl+digit, the arrows and Enter; "立刻扫描" by Enter;
// Escape refused during the scan; Tab to "修复" and Space; Escape back; Alt+F4 to leave.
TEST_F(Win32ProgramFlow, AUserScansAndRepairsByKeyboardAlone) {
  ASSERT_TRUE(std::filesystem::exists(program_)) << program_.string();
  std::filesystem::copy_file(program_, folder_ / L"tarnwick.exe");
  const std::string app = fromWide(folder_.wstring());
  // Enough keys that the scan is still running when Escape comes.
  {
    RegKey key;
    for (int i = 0; i < 3000; ++i) {
      ASSERT_EQ(registry().createKey(kHkeyCurrentUser, base_ + u"\\K" + utf8ToUtf16(std::to_string(i)), key),
                RegStatus::Ok);
    }
  }
  set(u"One", kRegSz, textToUtf16leBytes(u"C:\\TarnwickMissing\\one.exe", true));
  set(u"Two", kRegSz, textToUtf16leBytes(u"C:\\TarnwickMissing\\two.dll", true));
  WriteIniString(platform_.ports().profile, app + "\\ro.ini", kSectionSettings, kKeyBackupBeforeFix, "0");

  ASSERT_TRUE(start());
  const DWORD pid = process_.dwProcessId;
  HWND main = nullptr;
  ASSERT_TRUE(waitFor([&] { return (main = topLevel(pid, false)) != nullptr; }));
  Sleep(500);
  HWND scanNow = child(main, L"立刻扫描");
  ASSERT_TRUE(waitFor([&] { return focusOf(main) == scanNow; }, 5000));

  // Pages: Ctrl+2 chooses the restore page and focuses its selector; Down moves to the next
  // selector and Enter chooses it; Ctrl+1 goes back to the scan page, Shift+Tab to its button.
  key('2', VK_CONTROL);
  EXPECT_TRUE(waitFor([&] { return child(main, L"恢复", L"TarnwickPanel") != nullptr; }, 3000));
  EXPECT_EQ(focusOf(main), child(main, L"恢复", L"TarnwickPicture"));
  key(VK_DOWN);
  EXPECT_EQ(focusOf(main), child(main, L"设置", L"TarnwickPicture"));
  EXPECT_NE(child(main, L"恢复", L"TarnwickPanel"), nullptr);
  key(VK_RETURN);
  EXPECT_TRUE(waitFor([&] { return child(main, L"设置", L"TarnwickPanel") != nullptr; }, 3000));
  key('1', VK_CONTROL);
  EXPECT_TRUE(waitFor([&] { return child(main, L"扫描", L"TarnwickPanel") != nullptr; }, 3000));
  EXPECT_EQ(focusOf(main), child(main, L"扫描", L"TarnwickPicture"));
  for (int i = 0; i < 5 && focusOf(main) != scanNow; ++i) key(VK_TAB, VK_SHIFT);  // by the caption's buttons
  ASSERT_EQ(focusOf(main), scanNow);

  // Enter opens the scan window; Escape while it scans is refused as Return is.
  key(VK_RETURN);
  HWND scan = nullptr;
  ASSERT_TRUE(waitFor([&] { return (scan = topLevel(pid, true)) != nullptr; }));
  HWND stop = child(scan, L"停止");
  ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(stop) != FALSE; }, 10000)) << "the scan did not start";
  key(VK_ESCAPE);
  EXPECT_EQ(fromWide(answerByKey(pid, 20000)), "请停止扫描后再退出。");
  EXPECT_TRUE(IsWindow(scan));
  const std::wstring summary = answerByKey(pid);
  EXPECT_EQ(summary.rfind(L"扫描结果：", 0), 0u) << fromWide(summary);

  // Tab to "修复", Space repairs.
  HWND repair = child(scan, L"修复");
  for (int i = 0; i < 10 && focusOf(scan) != repair; ++i) key(VK_TAB);
  ASSERT_EQ(focusOf(scan), repair);
  key(VK_SPACE);
  const std::wstring repaired = answerByKey(pid);
  EXPECT_NE(repaired.find(L"个错误已修复"), std::wstring::npos) << fromWide(repaired);
  RegValue gone;
  EXPECT_FALSE(value(u"One", gone));
  EXPECT_FALSE(value(u"Two", gone));

  // Escape returns; Alt+F4 on the main window ends the program.
  key(VK_ESCAPE);
  EXPECT_TRUE(waitFor([&] { return topLevel(pid, true) == nullptr; }, 10000));
  Sleep(300);
  key(VK_F4, VK_MENU);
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

// The row's place on the screen, in the middle of its text.
POINT rowPlace(HWND list, int row) {
  RECT r{};
  SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(list, &at);
  return at;
}

int rowOf(HWND list, const std::wstring& text) {
  for (int i = 0; i < listRows(list); ++i) {
    if (listRow(list, i) == text) return i;
  }
  return -1;
}

// A right click on a row, then a click on item `item` of the shortcut menu of `items` items that
// it opens (the menu's items share its height evenly, apart from a thin border).
bool chooseInRowMenu(HWND list, int row, int item, int items) {
  moveMouse(rowPlace(list, row));
  mouseButton(MOUSEEVENTF_RIGHTDOWN);
  mouseButton(MOUSEEVENTF_RIGHTUP);
  HWND menu = nullptr;
  if (!waitFor([&] { return (menu = FindWindowW(L"#32768", nullptr)) != nullptr && IsWindowVisible(menu); }, 5000)) {
    return false;
  }
  Sleep(150);
  RECT r{};
  GetWindowRect(menu, &r);
  clickAt(POINT{(r.left + r.right) / 2, r.top + static_cast<LONG>((r.bottom - r.top) * (2 * item + 1) / (2 * items))});
  return waitFor([&] { return !IsWindowVisible(menu); }, 5000);
}

BOOL CALLBACK closeRegistryEditor(HWND hwnd, LPARAM found) {
  if (classOf(hwnd) == L"RegEdit_RegEdit" && IsWindowVisible(hwnd)) {
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    *reinterpret_cast<bool*>(found) = true;
  }
  return TRUE;
}

// The scan window's shortcut menu on the rows, driven as a user does: a row left out is not
// repaired (and Space does the same), a row ignored leaves the list and later scans, shows on
// the settings page and comes back once removed there; the list is exported to a CSV file; the
// registry editor is started at the row's key; the row is copied.
TEST_F(Win32ProgramFlow, AUserChoosesWhichRowsAreRepaired) {
  ASSERT_TRUE(std::filesystem::exists(program_)) << program_.string();
  std::filesystem::copy_file(program_, folder_ / L"tarnwick.exe");
  const std::string app = fromWide(folder_.wstring());
  for (const char16_t* name : {u"One", u"Two", u"Three"}) {
    set(name, kRegSz, textToUtf16leBytes(u"C:\\TarnwickMissing\\" + std::u16string(name) + u".exe", true));
  }
  WriteIniString(platform_.ports().profile, app + "\\ro.ini", kSectionSettings, kKeyBackupBeforeFix, "0");
  const std::wstring key = toWide(base_);
  const std::wstring fullKey = L"HKEY_CURRENT_USER\\" + key;

  ASSERT_TRUE(start());
  const DWORD pid = process_.dwProcessId;
  HWND main = nullptr;
  ASSERT_TRUE(waitFor([&] { return (main = topLevel(pid, false)) != nullptr; }));
  Sleep(500);
  clickAt(centreOf(child(main, L"立刻扫描")));
  HWND scan = nullptr;
  ASSERT_TRUE(waitFor([&] { return (scan = topLevel(pid, true)) != nullptr; }));
  EXPECT_EQ(answer(pid).rfind(L"扫描结果：", 0), 0u);
  HWND listKey = child(scan, L"错误项目", L"ListBox");
  HWND listError = child(scan, L"错误类型", L"ListBox");
  ASSERT_NE(listKey, nullptr);
  ASSERT_NE(listError, nullptr);
  auto row = [&](const wchar_t* name) { return rowOf(listKey, key + L"\\" + name); };
  ASSERT_GE(row(L"One"), 0);
  ASSERT_GE(row(L"Two"), 0);
  ASSERT_GE(row(L"Three"), 0);
  const std::wstring typeText = listRow(listError, row(L"Three"));

  // One is left out from the menu; Three is left out and put back with Space.
  ASSERT_TRUE(chooseInRowMenu(listKey, row(L"One"), 0, 5));
  EXPECT_EQ(listRow(listError, row(L"One")), L"不修复");
  clickAt(rowPlace(listKey, row(L"Three")));
  sendKey(VK_SPACE, false);
  sendKey(VK_SPACE, true);
  EXPECT_TRUE(waitFor([&] { return listRow(listError, row(L"Three")) == L"不修复"; }, 3000));
  sendKey(VK_SPACE, false);
  sendKey(VK_SPACE, true);
  EXPECT_TRUE(waitFor([&] { return listRow(listError, row(L"Three")) == typeText; }, 3000));

  // Two is ignored for good: it leaves the list and the file names it.
  const int rowsBefore = listRows(listKey);
  ASSERT_TRUE(chooseInRowMenu(listKey, row(L"Two"), 1, 5));
  ASSERT_TRUE(waitFor([&] { return listRows(listKey) == rowsBefore - 1; }, 5000));
  EXPECT_EQ(row(L"Two"), -1);
  auto read = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string ignored = read(folder_ / L"ignore.txt");
  EXPECT_NE(ignored.find(fromWide(fullKey) + "\tTwo\r\n"), std::string::npos) << ignored;

  // Copied: the key and the value name lead.
  ASSERT_TRUE(chooseInRowMenu(listKey, row(L"One"), 3, 5));
  std::wstring copied;
  waitFor([&] {
    if (!OpenClipboard(nullptr)) return false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
        copied = text;
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
    return !copied.empty();
  }, 5000);
  EXPECT_EQ(copied.rfind(fullKey + L"\r\nOne\r\n", 0), 0u) << fromWide(copied);

  // Exported where the save dialog says.
  const std::filesystem::path csv = folder_ / L"导出 列表.csv";
  ASSERT_TRUE(chooseInRowMenu(listKey, row(L"One"), 4, 5));
  HWND save = nullptr;
  ASSERT_TRUE(waitFor([&] { return (save = dialogOf(pid)) != nullptr; }, 10000));
  Sleep(300);
  // The name box is a combo box in the newer dialogs and an edit box in the older ones.
  if (!SetDlgItemTextW(save, 0x47c, csv.wstring().c_str())) SetDlgItemTextW(save, 0x480, csv.wstring().c_str());
  clickAt(centreOf(GetDlgItem(save, IDOK)));
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(csv); }, 10000));
  waitFor([&] { return !IsWindow(save); }, 5000);
  const std::string exported = read(csv);
  EXPECT_EQ(exported.rfind("\xEF\xBB\xBF", 0), 0u);
  EXPECT_NE(exported.find(fromWide(fullKey) + ",One,"), std::string::npos) << exported;
  EXPECT_NE(exported.find("不修复"), std::string::npos) << exported;
  EXPECT_EQ(exported.find(fromWide(fullKey) + ",Two,"), std::string::npos) << exported;

  // The registry editor is started at the row's key.
  ASSERT_TRUE(chooseInRowMenu(listKey, row(L"Three"), 2, 5));
  RegValue lastKey;
  EXPECT_TRUE(waitFor([&] {
    RegKey settings;
    return registry().openKey(kHkeyCurrentUser, u"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit",
                              RegAccess::Read, settings) == RegStatus::Ok &&
           registry().queryValue(settings, u"LastKey", lastKey) == RegStatus::Ok &&
           lastKey.data == textToUtf16leBytes(u"Computer\\HKEY_CURRENT_USER\\" + base_, true);
  }, 5000));
  bool editor = false;
  EXPECT_TRUE(waitFor([&] {
    EnumWindows(&closeRegistryEditor, reinterpret_cast<LPARAM>(&editor));
    return editor;
  }, 20000));
  // Gone before the next click, which it would otherwise take.
  EXPECT_TRUE(waitFor([&] {
    bool open = false;
    EnumWindows(&closeRegistryEditor, reinterpret_cast<LPARAM>(&open));
    return !open;
  }, 10000));

  // The repair deletes Three only and says why One stays.
  SetForegroundWindow(scan);
  clickAt(centreOf(child(scan, L"修复")));
  const std::wstring repaired = answer(pid);
  EXPECT_NE(repaired.find(L"个错误按您的选择未修复。"), std::wstring::npos) << fromWide(repaired);
  RegValue v;
  EXPECT_TRUE(value(u"One", v));
  EXPECT_TRUE(value(u"Two", v));
  EXPECT_FALSE(value(u"Three", v));

  // A new scan lists One again and Two no more.
  clickAt(centreOf(child(scan, L"扫描")));
  EXPECT_EQ(answer(pid).rfind(L"扫描结果：", 0), 0u);
  EXPECT_GE(row(L"One"), 0);
  EXPECT_EQ(row(L"Two"), -1);
  clickAt(centreOf(child(scan, L"返回")));
  ASSERT_TRUE(waitFor([&] { return topLevel(pid, true) == nullptr; }, 10000));

  // The settings page lists Two; once removed there, the next scan finds it again.
  auto selectPage = [&](int top, const wchar_t* panel) {
    clickAt(inWindow(main, 100, top));
    return waitFor([&] { return child(main, panel, L"TarnwickPanel") != nullptr; }, 3000);
  };
  if (!selectPage(204 + 18, L"设置")) {
    ASSERT_TRUE(selectPage(204 + 18, L"设置"));
  }
  HWND ignoredList = child(main, L"忽略的项目", L"ListBox");
  ASSERT_NE(ignoredList, nullptr);
  const int listed = rowOf(ignoredList, fullKey + L"  Two");
  ASSERT_GE(listed, 0);
  clickAt(rowPlace(ignoredList, listed));
  ASSERT_EQ(SendMessageW(ignoredList, LB_GETCURSEL, 0, 0), listed);
  clickAt(centreOf(child(main, L"移除", L"TarnwickCommand")));
  ASSERT_TRUE(waitFor([&] { return rowOf(ignoredList, fullKey + L"  Two") == -1; }, 5000));
  ASSERT_TRUE(selectPage(134 + 18, L"扫描"));
  clickAt(centreOf(child(main, L"立刻扫描")));
  ASSERT_TRUE(waitFor([&] { return (scan = topLevel(pid, true)) != nullptr; }));
  EXPECT_EQ(answer(pid).rfind(L"扫描结果：", 0), 0u);
  listKey = child(scan, L"错误项目", L"ListBox");
  EXPECT_GE(row(L"Two"), 0);
  EXPECT_GE(row(L"One"), 0);
  clickAt(centreOf(child(scan, L"返回")));
  ASSERT_TRUE(waitFor([&] { return topLevel(pid, true) == nullptr; }, 10000));
  clickAt(inWindow(main, 752 + 14, 6 + 7));
  EXPECT_EQ(WaitForSingleObject(process_.hProcess, 10000), WAIT_OBJECT_0);
}

}  // namespace
}  // namespace tarnwick
