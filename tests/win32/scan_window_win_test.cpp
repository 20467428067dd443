// The real scan window on real windows, opened modally by a small owner window and driven by a
// second thread with synthesized mouse input, as a user would: the auto-start, a close refused
// during the scan, Stop, Start again, a caption drag, Repair with its backup, and the exit
// button. A click on a row shows its key, data and missing file under the lists. Afterwards the
// registry, the backup file, history.log and ro.ini are checked.
//
// With TARNWICK_SHOTS set to a folder, the driver also saves pictures of the window there
// (scanning, finished, repaired) for the README.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/scan_window.h"
#include "controls/win32/command_factory_win.h"
#include "platform/memory/fake_http.h"
#include "platform/memory/memory_shell.h"
#include "platform/memory/png_writer.h"
#include "platform/text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"
#include "repair/settings_store.h"
#include "support/input_win.h"

namespace tarnwick {
namespace {

using namespace testing;

const char* const kOwnerWindow = R"(
begin Form FormOwner 0 0 320 200
  caption = "Tarnwick owner"
  startposition = "screen"
end
)";

// ---- The driver's side: real input, and what a screen reader could read ----

// The scan window: a top-level window of the toolkit titled "Tarnwick" (the owner has its own).
HWND scanWindow() { return FindWindowW(L"TarnwickForm", L"Tarnwick"); }

HWND messageBox() { return FindWindowW(L"#32770", L"Tarnwick"); }

std::wstring messageText(HWND box) {
  wchar_t buffer[2048] = {};
  GetDlgItemTextW(box, 0xFFFF, buffer, 2048);
  return buffer;
}

// Waits for a message box, reads it and presses its OK button with the mouse.
std::wstring answerMessage() {
  HWND box = nullptr;
  if (!waitFor([&] { return (box = messageBox()) != nullptr && IsWindowVisible(box); })) return L"(no message)";
  Sleep(100);
  const std::wstring text = messageText(box);
  clickAt(centreOf(GetDlgItem(box, IDOK)));
  waitFor([&] { return !IsWindow(box); }, 10000);
  return text;
}

// The window as the screen shows it, saved as PNG.
void shoot(HWND window, const std::string& path) {
  RECT r{};
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  const auto* src = static_cast<const uint32_t*>(bits);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint32_t bgr = src[i];
    pixels[i] = ((bgr >> 16) & 0xFF) | (bgr & 0xFF00) | ((bgr & 0xFF) << 16);  // to 0x00BBGGRR
  }
  writePngFile(path, w, h, pixels);
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

class Win32ScanWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = "Software\\TarnwickTest\\ScanWindow" + std::to_string(GetCurrentProcessId());
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    appFolder_ = fromWide(temp) + "TarnwickScanWindow" + std::to_string(GetCurrentProcessId());
    std::filesystem::remove_all(std::filesystem::path(toWide(appFolder_)));
    std::filesystem::create_directories(std::filesystem::path(toWide(appFolder_)));
    Registry& reg = platform_.ports().registry;
    // The first an expandable string, whose missing file is what it expands to.
    for (int i = 0; i < 3; ++i) {
      RegKey key;
      ASSERT_EQ(reg.createKey(kHkeyCurrentUser, utf8ToUtf16(base_ + "\\K" + std::to_string(i)), key), RegStatus::Ok);
      const std::u16string data =
          utf8ToUtf16((i == 0 ? "%ProgramFiles%" : "C:") + std::string("\\TarnwickMissing\\tool") + std::to_string(i) + ".exe");
      ASSERT_EQ(reg.setValue(key, u"Path", i == 0 ? kRegExpandSz : kRegSz, textToUtf16leBytes(data, true)),
                RegStatus::Ok);
    }
  }
  void TearDown() override {
    platform_.ports().registry.deleteKeyTree(kHkeyCurrentUser, utf8ToUtf16(base_));
    std::filesystem::remove_all(std::filesystem::path(toWide(appFolder_)));
  }

  bool ourValueExists(int i) {
    RegKey key;
    if (platform_.ports().registry.openKey(kHkeyCurrentUser, utf8ToUtf16(base_ + "\\K" + std::to_string(i)),
                                           RegAccess::Read, key) != RegStatus::Ok) {
      return false;
    }
    RegValue v;
    return platform_.ports().registry.queryValue(key, u"Path", v) == RegStatus::Ok;
  }

  Win32Platform platform_;
  std::string base_;
  std::string appFolder_;
};

TEST_F(Win32ScanWindow, ScansStopsRepairsAndClosesUnderRealInput) {
  RelocatedSystemInfo system(platform_.ports().system, appFolder_);
  Ports& real = platform_.ports();
  Ports ports{real.registry, real.files, real.profile, system, real.codePage};
  const std::string ini = appFolder_ + "\\ro.ini";
  WriteIniString(ports.profile, ini, kSectionSettings, kKeyBackupBeforeFix, "1");
  const char* shots = std::getenv("TARNWICK_SHOTS");

  std::unique_ptr<forms::Forms> toolkit = forms::makeWin32Forms();
  Win32CommandFactory commands;
  toolkit->registerControl("Command", commands);
  std::unique_ptr<forms::Window> owner = toolkit->loadWindow(kOwnerWindow);
  owner->show();
  const ScanWindowSkin skin = paintScanWindowSkin(*toolkit, toolkit->displayDpi());
  FakeHttp http;  // no network: the advertisement line stays hidden
  MemoryShell shell;
  ScanWindow window(*toolkit, ports, http, shell, owner.get(), skin);

  struct Seen {
    std::wstring refusal, stoppedStatus, stoppedSummary, finishedStatus, summary, backupMessage, repairedMessage;
    int rowsAfterStop = -1, rowsFinished = -1, repairedRows = 0, ourRows = 0;
    POINT moved{-1, -1};
    bool repairDisabledAtLoad = false, closedByExit = false;
    bool rowValueShown = false, missingFileShown = false, missingFileAboveButtons = false;
  } seen;
  std::atomic<bool> driverDone{false};
  std::thread driver([&] {
    HWND w = nullptr;
    if (!waitFor([&] { return (w = scanWindow()) != nullptr && IsWindowVisible(w); })) return;
    seen.repairDisabledAtLoad = !IsWindowEnabled(child(w, L"修复"));
    HWND stop = child(w, L"停止"), start = child(w, L"扫描"), repair = child(w, L"修复");
    HWND listError = child(w, L"错误类型", L"ListBox"), listKey = child(w, L"错误项目", L"ListBox");
    // The auto-start: Stop comes on by itself.
    waitFor([&] { return IsWindowEnabled(stop) != FALSE; });
    if (shots) {
      Sleep(300);
      shoot(w, std::string(shots) + "/scan-window-scanning.png");
    }
    // The exit button during the scan: refused.
    clickAt(inWindow(w, 752 + 14, 6 + 7));
    seen.refusal = answerMessage();
    clickAt(centreOf(stop));
    waitFor([&] { return textOf(child(w, L"扫描被中止。")) == L"扫描被中止。" || messageBox() != nullptr; });
    seen.rowsAfterStop = listRows(listError);
    if (seen.rowsAfterStop > 0) seen.stoppedSummary = answerMessage();
    seen.stoppedStatus = child(w, L"扫描被中止。") ? L"扫描被中止。" : L"";
    // Start again and let it run to its end.
    waitFor([&] { return IsWindowEnabled(start) != FALSE; });
    clickAt(centreOf(start));
    seen.summary = answerMessage();
    seen.finishedStatus = child(w, L"扫描结束。") ? L"扫描结束。" : L"";
    seen.rowsFinished = listRows(listError);
    for (int i = 0; i < seen.rowsFinished; ++i) {
      if (listRow(listKey, i).find(toWide(base_)) == 0) ++seen.ourRows;
    }
    // A click on the expandable row: its data as stored, and the file its expansion names.
    for (int i = 0; i < seen.rowsFinished; ++i) {
      if (listRow(listKey, i).find(toWide(base_ + "\\K0\\")) != 0) continue;
      RECT item{};
      SendMessageW(listKey, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
      ClientToScreen(listKey, &at);
      clickAt(at);
      HWND missing = nullptr;
      seen.missingFileShown =
          waitFor([&] { return (missing = child(w, L"C:\\Program Files\\TarnwickMissing\\tool0.exe")) != nullptr; }, 10000);
      seen.rowValueShown = child(w, L"%ProgramFiles%\\TarnwickMissing\\tool0.exe") != nullptr;
      RECT label{}, button{};
      GetWindowRect(missing, &label);
      GetWindowRect(start, &button);
      seen.missingFileAboveButtons = missing != nullptr && label.bottom <= button.top;
      break;
    }
    if (shots) shoot(w, std::string(shots) + "/scan-window-finished.png");
    // A caption drag moves the window by what the pointer moved.
    RECT before{}, after{};
    GetWindowRect(w, &before);
    const POINT grip = inWindow(w, 300, 12);
    moveMouse(grip);
    mouseButton(MOUSEEVENTF_LEFTDOWN);
    Sleep(300);  // the system's move loop starts from where the press was
    moveMouse(POINT{grip.x + 20, grip.y + 10});
    moveMouse(POINT{grip.x + 40, grip.y + 30});
    Sleep(100);
    mouseButton(MOUSEEVENTF_LEFTUP);
    Sleep(200);
    GetWindowRect(w, &after);
    seen.moved = POINT{after.left - before.left, after.top - before.top};
    // Repair with the backup on: the backup's path first, then the count.
    clickAt(centreOf(repair));
    seen.backupMessage = answerMessage();
    seen.repairedMessage = answerMessage();
    for (int i = 0; i < listRows(listError); ++i) seen.repairedRows += listRow(listError, i) == L"已修复";
    if (shots) shoot(w, std::string(shots) + "/scan-window-repaired.png");
    // The exit button after the scan: the window closes at once.
    clickAt(inWindow(w, 752 + 14, 6 + 7));
    seen.closedByExit = waitFor([&] { return scanWindow() == nullptr; }, 10000);
    driverDone = true;
  });
  window.showModal();
  driver.join();
  owner->close();

  ASSERT_TRUE(driverDone);
  EXPECT_TRUE(seen.repairDisabledAtLoad);
  EXPECT_EQ(seen.refusal, L"请停止扫描后再退出。");
  EXPECT_EQ(seen.finishedStatus, L"扫描结束。");
  EXPECT_EQ(seen.ourRows, 3);
  EXPECT_TRUE(seen.missingFileShown);
  EXPECT_TRUE(seen.rowValueShown);
  EXPECT_TRUE(seen.missingFileAboveButtons);
  EXPECT_NE(seen.summary.find(L"共发现： " + std::to_wstring(seen.rowsFinished) + L" 个错误。"), std::wstring::npos);
  EXPECT_EQ(seen.moved.x, 40);
  EXPECT_EQ(seen.moved.y, 30);
  EXPECT_EQ(seen.backupMessage.rfind(L"Backup file:" + toWide(appFolder_) + L"\\RegBackups\\Backup (", 0), 0u);
  EXPECT_GE(seen.repairedRows, 3);
  EXPECT_TRUE(seen.closedByExit);

  // What the user's files and registry say afterwards.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(ourValueExists(i)) << i;
  const std::wstring backupPath = seen.backupMessage.substr(std::wstring(L"Backup file:").size());
  std::string backup;
  ASSERT_EQ(ports.files.readFile(fromWide(backupPath), backup), FileStatus::Ok);
  EXPECT_NE(backup.find("tool2.exe"), std::string::npos);
  std::string history;
  ASSERT_EQ(ports.files.readFile(appFolder_ + "\\history.log", history), FileStatus::Ok);
  EXPECT_NE(history.find("%ProgramFiles%\\TarnwickMissing\\tool0.exe\r\n"), std::string::npos);
  EXPECT_NE(history.find("C:\\TarnwickMissing\\tool1.exe\r\n"), std::string::npos);
  EXPECT_EQ(ReadIniString(ports.profile, ini, kSectionRecords, kKeyErrorCount), std::to_string(seen.rowsAfterStop));
  EXPECT_FALSE(ReadIniString(ports.profile, ini, kSectionRecords, kKeyLastScanTime).empty());
  EXPECT_EQ(ReadIniString(ports.profile, ini, kSectionRecords, kKeyFixedCount), std::to_string(seen.repairedRows));
}

}  // namespace
}  // namespace tarnwick
