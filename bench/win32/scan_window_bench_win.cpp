// The scan window's own costs on real windows, against the command line's work in the same run:
//
//   1. a whole scan in the window, from the auto-start to "扫描结束。", against a ScanSession
//      whose observer does nothing (what tarnwick-cli's scan runs). Both run in this process, on
//      the same registry caches, with the history loaded beforehand, and both end where
//      scanFinished is called, so the ratio is what the window adds: its event pumps, the
//      status line, the rows. Timing the tarnwick-cli.exe process instead would add Wine's
//      process start and the printing of the findings to the command line's side only.
//   2. how soon a Stop click is acted on: the longest time between two event pumps during whole
//      scans (a click waits at most that long in the queue), how many waits passed 50 ms and
//      which key the status line showed as the longest began, and real Stop clicks (SendInput) at
//      points spread over a scan, timed to the handler and to the end of the walk. A message
//      box's own loop counts as pumping while the box is up.
//   3. a repair of 10,000 rows in the window, from the Repair click to the repaired count,
//      against Repair with an observer that does nothing, over the same rows, without backup.
//      One opening lists the rows; each round puts the values back and repairs them once on
//      each side, both on the user-interface thread with the window open. With --backup the
//      backup comes first, as the program's default setting has it, and is timed to its message;
//      the message's own time (the user reads and closes it) is left out of the window's repair.
//      With --prefix-findings the rows are the prefix's own broken references instead of values
//      the bench makes: as many as asked, spread evenly over the scan's order, their values read
//      first and written back before every round.
//
// The window is the real one (ScanWindow, Win32 toolkit, owned by a small window), watched
// from the user-interface thread without changing it: the widgets' handlers are wrapped, the
// status labels are subclassed to see their text change, a CBT hook answers each message box,
// and the toolkit the logic pumps through is wrapped to log every pump. A second thread sends
// the clicks and waits on events in between, so it asks the server for nothing during a scan.
// The advertisement line's fetch fails at once, as with no network.
//
// Rounds alternate the order of the two sides; best and median of each are printed. The rows of
// (3) are made under HKLM\Software\TarnwickBench (or chosen, see above); every other finding of
// the prefix is put in the bench's own history.log first, so the window's Repair touches only
// those rows (and is not run at all when a finding could not be kept out that way).
//
//   scan_window_bench_win [rounds [rows]] [--prefix-findings] [--backup]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/scan_window.h"
#include "bench/win32/stats.h"
#include "controls/win32/command_factory_win.h"
#include "platform/memory/fake_http.h"
#include "platform/memory/memory_shell.h"
#include "platform/text.h"
#include "platform/win32/forms_win.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"
#include "repair/settings_store.h"
#include "support/input_win.h"

using namespace tarnwick;
using bench::Stats;
using bench::statsOf;
using testing::centreOf;
using testing::sendMouseMove;

namespace {

constexpr int kValuesPerKey = 100;
constexpr int kStops = 6;

const char* const kOwnerWindow = R"(
begin Form FormOwner 0 0 320 200
  caption = "Tarnwick bench owner"
  startposition = "screen"
end
)";

// The bench's rows live under HKLM: what HKCU holds the scan also meets under HKEY_USERS.
constexpr RootKey kMachine = kHkeyLocalMachine;

SystemInfo* gClock = nullptr;
double now() { return gClock->monotonicSeconds(); }

// ---- The toolkit the window's logic pumps through, logging every pump ----

class PumpLog final : public forms::Forms {
 public:
  explicit PumpLog(forms::Forms& inner) : inner_(inner) { pumps_.reserve(1 << 20); }

  std::unique_ptr<forms::Window> loadWindow(std::string_view definition, forms::Window* owner) override {
    return inner_.loadWindow(definition, owner);
  }
  int displayDpi() const override { return inner_.displayDpi(); }
  forms::ImagePtr createImage(int width, int height) override { return inner_.createImage(width, height); }
  void setHandPointer(const forms::PointerImage& image) override { inner_.setHandPointer(image); }
  void doEvents() override {
    const double in = now();
    inner_.doEvents();
    if (recording_) pumps_.push_back({in, now()});
  }
  void runUntilClosed(forms::Window& window) override { inner_.runUntilClosed(window); }
  void post(std::function<void()> task) override { inner_.post(std::move(task)); }

  void record(bool on) { recording_ = on; }
  void forget() { pumps_.clear(); }
  // A message box's own loop takes the window's messages while it is up: for a click that is a
  // pump as long as the box.
  void modal(double in, double out) {
    if (!recording_) return;
    const Pump box{in, out};
    pumps_.insert(std::upper_bound(pumps_.begin(), pumps_.end(), box,
                                   [](const Pump& a, const Pump& b) { return a.in < b.in; }),
                  box);
  }

  // Over [from, to]: the longest wait a click could have in the queue (from the end of one pump,
  // or `from`, to the start of the next, or `to`) and when it began (seconds after `from`), the
  // waits longer than the goal's 50 ms (length, start), the longest pump, the time in all pumps,
  // and the number of pumps.
  struct Gaps {
    double longestWait = 0, longestWaitAt = 0, longestPump = 0, busy = 0;
    std::vector<std::pair<double, double>> over50;
    size_t pumps = 0;
  };
  Gaps gaps(double from, double to) const {
    Gaps g;
    double free = from;
    auto wait = [&](double until) {
      if (until - free > 0.05) g.over50.push_back({until - free, free - from});
      if (until - free <= g.longestWait) return;
      g.longestWait = until - free;
      g.longestWaitAt = free - from;
    };
    for (const Pump& p : pumps_) {
      if (p.in < from || p.in > to) continue;
      wait(p.in);
      g.longestPump = std::max(g.longestPump, p.out - p.in);
      g.busy += p.out - p.in;
      free = p.out;
      ++g.pumps;
    }
    wait(to);
    return g;
  }

 private:
  struct Pump {
    double in, out;
  };
  forms::Forms& inner_;
  std::vector<Pump> pumps_;
  bool recording_ = false;
};

// ---- What the user-interface thread sees, stamped where it happens ----

struct Watch {
  HANDLE scanStarted = CreateEventW(nullptr, FALSE, FALSE, nullptr);   // auto-start or Start
  HANDLE handlerDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);   // tick or Start returned
  HANDLE walkEnded = CreateEventW(nullptr, FALSE, FALSE, nullptr);     // finished or stopped
  HANDLE repairDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);    // Repair's handler returned

  double scanStart = -1, scanEnd = -1;
  std::vector<double> stopHandled, stopReturned, stopWalkEnded;
  double repairStart = -1, repairEnd = -1;
  size_t boxes = 0;
  std::vector<double> boxTimes;  // when each message box was made
  double boxOpened = -1;
  double boxSeconds = 0;  // how long message boxes were up, summed
  double repairBoxSeconds = 0;  // of that, during the repair being timed
  // The status line's key, as it changed during a recorded scan.
  std::vector<std::pair<double, std::wstring>> keys;
  // What to do once the auto-started scan's tick has returned.
  std::function<void()> afterScan;
  std::function<void()> afterRepair;
};
Watch* gWatch = nullptr;
PumpLog* gPumps = nullptr;

WNDPROC gStatusProc = nullptr, gCountProc = nullptr, gOwnerProc = nullptr;

// Work the second thread hands to the user-interface thread: the command line's side runs on the
// same thread as the window's, with the same window open.
std::function<void()> gJob;
HANDLE gJobDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
LRESULT CALLBACK ownerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    gJob();
    SetEvent(gJobDone);
    return 0;
  }
  return CallWindowProcW(gOwnerProc, hwnd, message, wParam, lParam);
}

// lblCurrentKey: its text becomes "扫描结束。" or "扫描被中止。" first thing in scanFinished.
LRESULT CALLBACK statusLineProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT && lParam != 0) {
    const wchar_t* text = reinterpret_cast<const wchar_t*>(lParam);
    const bool finished = wcscmp(text, L"扫描结束。") == 0;
    const bool stopped = wcscmp(text, L"扫描被中止。") == 0;
    if (!finished && !stopped && gWatch->scanEnd < 0) gWatch->keys.push_back({now(), text});
    if (finished || stopped) {
      const double t = now();
      gPumps->record(false);
      if (finished) gWatch->scanEnd = t;
      if (stopped) gWatch->stopWalkEnded.push_back(t);
      SetEvent(gWatch->walkEnded);
    }
  }
  return CallWindowProcW(gStatusProc, hwnd, message, wParam, lParam);
}

// RepairCount: set once, after the last row, just before the repair's summary.
LRESULT CALLBACK repairCountProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT && gWatch->repairStart >= 0 && gWatch->repairEnd < 0) {
    gWatch->repairEnd = now();
    gWatch->repairBoxSeconds = gWatch->boxSeconds;
  }
  return CallWindowProcW(gCountProc, hwnd, message, wParam, lParam);
}

// Every message box is answered OK as soon as it exists; its own loop takes the answer.
LRESULT CALLBACK answerBoxes(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    HWND hwnd = reinterpret_cast<HWND>(wParam);
    wchar_t cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    if (wcscmp(cls, L"#32770") == 0) {
      ++gWatch->boxes;
      gWatch->boxOpened = now();
      gWatch->boxTimes.push_back(gWatch->boxOpened);
      PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
  } else if (code == HCBT_DESTROYWND && gWatch->boxOpened >= 0) {
    HWND hwnd = reinterpret_cast<HWND>(wParam);
    wchar_t cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    if (wcscmp(cls, L"#32770") == 0) {
      const double closed = now();
      gPumps->modal(gWatch->boxOpened, closed);
      gWatch->boxSeconds += closed - gWatch->boxOpened;
      gWatch->boxOpened = -1;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

HWND hwndOf(forms::Widget& widget) {
  auto* node = dynamic_cast<forms::Win32Node*>(&widget);
  return node ? node->hwnd() : nullptr;
}

// ---- The second thread's side: real clicks ----

// Press and release in one call; returns when both are queued.
double click() {
  INPUT in[2]{};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  const double t = now();
  SendInput(2, in, sizeof(INPUT));
  return t;
}

void pointAndClick(HWND target) {
  sendMouseMove(centreOf(target));
  Sleep(80);  // the hover look settles before the press
  click();
}

// A scan that lists many rows may take minutes; the window's side always signals in the end.
bool waitFor(HANDLE event) { return WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0; }

// ---- One opening of the scan window ----

class OpenWindow {
 public:
  OpenWindow(forms::Forms& pumps, Ports& ports, forms::Window& owner, const ScanWindowSkin& skin, Watch& watch)
      : window_(pumps, ports, noNetwork_, shell_, &owner, skin), watch_(watch) {
    forms::Window& w = window_.window();
    hwnd_ = hwndOf(w);
    start_ = hwndOf(w.get<forms::Button>("CommandStart"));
    stop_ = hwndOf(w.get<forms::Button>("CommandStop"));
    repair_ = hwndOf(w.get<forms::Button>("CommandRepair"));
    wrap(w.get<forms::Timer>("TimerRunScan").onTick, true);
    wrap(w.get<forms::Button>("CommandStart").onClick, false);
    auto& stopClick = w.get<forms::Button>("CommandStop").onClick;
    stopClick = [&watch, inner = stopClick] {
      watch.stopHandled.push_back(now());
      inner();
      watch.stopReturned.push_back(now());
    };
    auto& repairClick = w.get<forms::Button>("CommandRepair").onClick;
    repairClick = [this, inner = repairClick] {
      watch_.repairStart = now();
      watch_.repairEnd = -1;
      watch_.boxSeconds = 0;
      gPumps->record(true);
      inner();
      gPumps->record(false);
      if (watch_.afterRepair) watch_.afterRepair();
    };
    HWND status = hwndOf(w.get<forms::Label>("lblCurrentKey"));
    gStatusProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(status, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(statusLineProc)));
    HWND count = hwndOf(w.get<forms::Label>("RepairCount"));
    gCountProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(count, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(repairCountProc)));
  }

  void showModal() { window_.showModal(); }
  void close() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }
  FormRepair& logic() { return window_.logic(); }
  HWND start() const { return start_; }
  HWND stop() const { return stop_; }
  HWND repair() const { return repair_; }

 private:
  // The auto-start's tick and Start run the whole scan inside themselves.
  void wrap(std::function<void()>& handler, bool autoStart) {
    handler = [this, inner = handler, autoStart] {
      gPumps->forget();
      gPumps->record(true);
      watch_.scanStart = now();
      watch_.scanEnd = -1;
      watch_.keys.clear();
      SetEvent(watch_.scanStarted);
      inner();
      gPumps->record(false);
      if (autoStart && watch_.afterScan) watch_.afterScan();
      SetEvent(watch_.handlerDone);
    };
  }

  // No network: the figures are the program's own, not a web site's.
  FakeHttp noNetwork_;
  MemoryShell shell_;
  ScanWindow window_;
  Watch& watch_;
  HWND hwnd_ = nullptr, start_ = nullptr, stop_ = nullptr, repair_ = nullptr;
};

// ---- The command line's side ----

class QuietScan final : public ScanObserver {
 public:
  void scanFinished(int32_t) override { finished = now(); }
  double finished = -1;
};

class QuietRepair final : public RepairObserver {
 public:
  MessageAnswer showMessage(const Message&) override {
    if (firstMessage < 0) firstMessage = now();
    return MessageAnswer::Ok;
  }
  void repairCountSet(size_t) override { counted = now(); }
  double counted = -1;
  double firstMessage = -1;  // with a backup: the message naming the backup file
};

struct QuietScanResult {
  double seconds = 0;
  std::vector<Finding> findings;
};
QuietScanResult quietScan(Ports& ports) {
  QuietScan quiet;
  ScanSession session(ports, quiet);
  session.loadHistory();
  const double t0 = now();
  session.start();
  return {quiet.finished - t0, session.findings()};
}

// ---- The bench's own values ----

std::string keyPath(const std::string& base, int k) { return base + "\\K" + std::to_string(k); }
std::string dataText(int k, int v) {
  return "\"C:\\TarnwickMissing\\win" + std::to_string(k) + "\\tool" + std::to_string(v) + ".exe\" /run";
}

void createValues(Registry& registry, const std::string& base, int keys) {
  for (int k = 0; k < keys; ++k) {
    RegKey key;
    registry.createKey(kMachine, utf8ToUtf16(keyPath(base, k)), key);
    for (int v = 0; v < kValuesPerKey; ++v) {
      registry.setValue(key, utf8ToUtf16("value " + std::to_string(v)), kRegSz,
                        textToUtf16leBytes(utf8ToUtf16(dataText(k, v)), true));
    }
  }
}

size_t valuesLeft(Registry& registry, const std::string& base, int keys) {
  size_t left = 0;
  for (int k = 0; k < keys; ++k) {
    RegKey key;
    if (registry.openKey(kMachine, utf8ToUtf16(keyPath(base, k)), RegAccess::Read, key) != RegStatus::Ok) continue;
    RegValueEntry entry;
    for (uint32_t i = 0; registry.enumValue(key, i, entry) == RegStatus::Ok; ++i) ++left;
  }
  return left;
}

bool ours(const Finding& f, const std::string& base) {
  return f.root == "HKEY_LOCAL_MACHINE" && f.key.rfind(base + "\\", 0) == 0;
}

// ---- The rows of the repair ----

// What the repair of (3) works on: values put in place before every round, how to tell its rows
// from the other findings, and how many of its values are still in the registry.
struct RepairRows {
  size_t wanted = 0;
  std::function<void()> putBack;
  std::function<bool(const Finding&)> ours;
  std::function<size_t()> left;
};

RepairRows benchValues(Registry& registry, const std::string& base, int keys) {
  RepairRows rows;
  rows.wanted = static_cast<size_t>(keys) * kValuesPerKey;
  rows.putBack = [&registry, base, keys] { createValues(registry, base, keys); };
  rows.ours = [base](const Finding& f) { return ours(f, base); };
  rows.left = [&registry, base, keys] { return valuesLeft(registry, base, keys); };
  return rows;
}

using Identity = std::tuple<RootKey, std::u16string, std::u16string>;
Identity identityOf(const ValueIdentity& id) { return {id.root, id.keyPath, id.valueName}; }

struct SavedValue {
  ValueIdentity id;
  RegValue value;
};

// `count` of the prefix's own findings, spread evenly over the scan's order, with their values
// as they are now; the findings left over go to `rest`. A data text several findings share
// comes with all of them: the history that keeps the rest out of the window's list goes by data
// text, and would keep a chosen row out too.
RepairRows prefixFindings(Registry& registry, const std::vector<Finding>& findings, size_t count,
                          std::vector<Finding>& rest) {
  std::map<std::string, std::vector<size_t>> byText;
  for (size_t i = 0; i < findings.size(); ++i) byText[findings[i].value].push_back(i);
  std::vector<bool> chosen(findings.size(), false);
  size_t taken = 0;
  for (size_t pass = 0; pass < 2 && taken < count; ++pass) {
    const size_t stride = std::max<size_t>(1, findings.size() / std::max<size_t>(1, count));
    for (size_t i = pass; i < findings.size() && taken < count; i += pass == 0 ? stride : 1) {
      if (chosen[i]) continue;
      const std::vector<size_t>& group = byText[findings[i].value];
      if (taken + group.size() > count) continue;
      for (size_t j : group) chosen[j] = true;
      taken += group.size();
    }
  }
  auto saved = std::make_shared<std::vector<SavedValue>>();
  auto ids = std::make_shared<std::set<Identity>>();
  for (size_t i = 0; i < findings.size(); ++i) {
    const ValueIdentity& id = findings[i].id;
    RegKey key;
    RegValue value;
    if (chosen[i] && registry.openKey(id.root, id.keyPath, RegAccess::Read, key) == RegStatus::Ok &&
        registry.queryValue(key, id.valueName, value) == RegStatus::Ok) {
      saved->push_back({id, std::move(value)});
      ids->insert(identityOf(id));
    } else {
      rest.push_back(findings[i]);
    }
  }
  RepairRows rows;
  rows.wanted = saved->size();
  // Only what is gone or changed is written: under Wine a write makes the server save the whole
  // registry file 30 s later, holding every registry call meanwhile.
  rows.putBack = [&registry, saved] {
    for (const SavedValue& s : *saved) {
      RegKey key;
      RegValue now;
      if (registry.openKey(s.id.root, s.id.keyPath, RegAccess::Read, key) == RegStatus::Ok &&
          registry.queryValue(key, s.id.valueName, now) == RegStatus::Ok && now.type == s.value.type &&
          now.data == s.value.data) {
        continue;
      }
      if (registry.createKey(s.id.root, s.id.keyPath, key) == RegStatus::Ok) {
        registry.setValue(key, s.id.valueName, s.value.type, s.value.data);
      }
    }
  };
  rows.ours = [ids](const Finding& f) { return ids->count(identityOf(f.id)) != 0; };
  rows.left = [&registry, saved] {
    size_t left = 0;
    for (const SavedValue& s : *saved) {
      RegKey key;
      RegValue value;
      left += registry.openKey(s.id.root, s.id.keyPath, RegAccess::Read, key) == RegStatus::Ok &&
              registry.queryValue(key, s.id.valueName, value) == RegStatus::Ok;
    }
    return left;
  };
  return rows;
}

void printRange(const char* what, const std::vector<double>& seconds, double scale, const char* unit) {
  const Stats s = statsOf(seconds);
  std::printf("%s: min %.1f  median %.1f  max %.1f %s\n", what, s.min * scale, s.median * scale, s.max * scale, unit);
}

}  // namespace

// scan_window_bench_win [rounds [rows]] [--prefix-findings] [--backup]: 3 rounds and 10,000 rows
// to repair unless told (the bench's own rows go in keys of 100 values).
int wmain(int argc, wchar_t** argv) {
  std::vector<int> numbers;
  bool fromPrefix = false, backup = false;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--prefix-findings") {
      fromPrefix = true;
    } else if (arg == L"--backup") {
      backup = true;
    } else {
      numbers.push_back(_wtoi(argv[i]));
    }
  }
  const int rounds = numbers.size() > 0 ? std::max(1, numbers[0]) : 3;
  const int rowsAsked = numbers.size() > 1 ? std::max(1, numbers[1]) : 10000;
  const int keys = std::max(1, rowsAsked / kValuesPerKey);
  Win32Platform platform;
  Ports& real = platform.ports();
  gClock = &real.system;
  const std::string tag = std::to_string(GetCurrentProcessId());
  // One fixed key: what a killed run left behind is removed by the next.
  const std::string base = "Software\\TarnwickBench\\ScanWindow";
  real.registry.deleteKeyTree(kMachine, utf8ToUtf16(base));
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  const std::string folder = fromWide(temp) + "TarnwickScanWindowBench" + tag;
  std::filesystem::remove_all(std::filesystem::path(toWide(folder)));
  std::filesystem::create_directories(std::filesystem::path(toWide(folder)));
  RelocatedSystemInfo system(real.system, folder);
  Ports ports{real.registry, real.files, real.profile, system, real.codePage};
  const std::string ini = appFilePath(system, kIniFileName);
  const std::string historyPath = appFilePath(system, "history.log");
  WriteIniString(ports.profile, ini, kSectionSettings, kKeyBackupBeforeFix, backup ? "1" : "0");

  std::unique_ptr<forms::Forms> toolkit = forms::makeWin32Forms();
  Win32CommandFactory commands;
  toolkit->registerControl("Command", commands);
  PumpLog pumps(*toolkit);
  gPumps = &pumps;
  Watch watch;
  gWatch = &watch;
  HHOOK hook = SetWindowsHookExW(WH_CBT, answerBoxes, nullptr, GetCurrentThreadId());
  std::unique_ptr<forms::Window> owner = toolkit->loadWindow(kOwnerWindow);
  owner->show();
  HWND ownerHwnd = hwndOf(*owner);
  gOwnerProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(ownerHwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ownerProc)));
  const ScanWindowSkin skin = paintScanWindowSkin(*toolkit, toolkit->displayDpi());
  bool ok = true;

  // ---- 1. Whole scans, and the pumps during them ----
  std::vector<double> cliScan, windowScan, waits, longestPumps, pumpShares;
  std::vector<std::string> waitKeys;  // per scan: the waits over 50 ms, the longest and where
  std::string order;                  // every round's times, in the order they ran
  std::vector<size_t> pumpCounts;
  size_t cliFindings = 0, windowFindings = 0;
  // An untimed scan first: the first walk after the server starts reads colder caches.
  const std::vector<Finding> prefixOwn = quietScan(ports).findings;
  for (int round = 0; round < rounds; ++round) {
    for (int side = 0; side < 2; ++side) {
      if ((side == 0) == (round % 2 == 0)) {
        QuietScanResult r = quietScan(ports);
        cliScan.push_back(r.seconds);
        order += " cli " + std::to_string(static_cast<int>(r.seconds * 1e3));
        cliFindings = r.findings.size();
      } else {
        OpenWindow w(pumps, ports, *owner, skin, watch);
        watch.afterScan = [&w] { w.close(); };
        w.showModal();
        watch.afterScan = nullptr;
        if (watch.scanEnd < 0) {
          std::printf("the window's scan did not finish\n");
          ok = false;
          continue;
        }
        windowScan.push_back(watch.scanEnd - watch.scanStart);
        order += " window " + std::to_string(static_cast<int>(windowScan.back() * 1e3));
        windowFindings = w.logic().errorList().size();
        const PumpLog::Gaps g = pumps.gaps(watch.scanStart, watch.scanEnd);
        waits.push_back(g.longestWait);
        // Where the longest waits were: the key the status line showed when each began (it
        // changes at most every 0.1 s). The same places in every scan point at the walk; places
        // that differ from scan to scan, at the machine's other work.
        std::vector<std::pair<double, double>> worst = g.over50;
        std::sort(worst.rbegin(), worst.rend());
        std::string line = std::to_string(g.over50.size()) + " over 50 ms";
        for (size_t i = 0; i < worst.size() && i < 3; ++i) {
          std::wstring shown;
          for (const auto& [t, key] : watch.keys) {
            if (t > watch.scanStart + worst[i].second) break;
            shown = key;
          }
          char head[64];
          std::snprintf(head, sizeof head, "\n      %.0f ms at %.2f s, ", worst[i].first * 1e3, worst[i].second);
          line += head + fromWide(shown);
        }
        waitKeys.push_back(line);
        longestPumps.push_back(g.longestPump);
        pumpShares.push_back(g.busy / (watch.scanEnd - watch.scanStart));
        pumpCounts.push_back(g.pumps);
      }
    }
  }
  const double bestCli = statsOf(cliScan).min, bestWindow = statsOf(windowScan).min;
  std::printf("== 1. whole scan of the prefix (%zu findings by the command line's session, %zu in the window)\n",
              cliFindings, windowFindings);
  printRange("command line's session (quiet observer)", cliScan, 1e3, "ms");
  printRange("scan window, auto-start to 扫描结束。  ", windowScan, 1e3, "ms");
  std::printf("ratio window / command line, best of %d: %.3f   medians: %.3f   (limit 1.10)\n", rounds,
              bestWindow / bestCli, statsOf(windowScan).median / statsOf(cliScan).median);
  std::printf("in the order they ran, ms:%s\n", order.c_str());
  if (cliFindings != windowFindings) ok = false;

  std::printf("== 2. Stop\n");
  if (!pumpCounts.empty()) {
    std::printf("pumps per whole scan: %zu .. %zu (at most one every 12 ms)\n",
                *std::min_element(pumpCounts.begin(), pumpCounts.end()),
                *std::max_element(pumpCounts.begin(), pumpCounts.end()));
  }
  printRange("longest wait of a click between two pumps, per whole scan", waits, 1e3, "ms");
  std::printf("  per scan, the waits over 50 ms; the longest three, when each began and the key then shown:\n");
  for (const std::string& line : waitKeys) std::printf("    %s\n", line.c_str());
  printRange("longest single pump, per whole scan", longestPumps, 1e3, "ms");
  printRange("share of a whole scan spent in the pumps", pumpShares, 1e2, "%");

  // ---- 2. Real Stop clicks, spread over a scan ----
  // Each click is matched with the stop it caused; a click that came after its scan had ended
  // by itself (a scan may run faster than the best one) stopped nothing and is left out.
  std::vector<double> handled, returned, walkEnded;
  int missed = 0;
  const double firstAt = 0.1, lastAt = 0.1 + bestWindow * 0.7;
  {
    OpenWindow w(pumps, ports, *owner, skin, watch);
    watch.stopHandled.clear();
    watch.stopReturned.clear();
    watch.stopWalkEnded.clear();
    ResetEvent(watch.scanStarted);
    ResetEvent(watch.walkEnded);
    ResetEvent(watch.handlerDone);
    std::thread driver([&] {
      for (int i = 0; i < kStops; ++i) {
        if (!waitFor(watch.scanStarted)) return;
        // From early in the first root to late in the biggest one.
        Sleep(static_cast<DWORD>((firstAt + (lastAt - firstAt) * i / (kStops - 1)) * 1000));
        sendMouseMove(centreOf(w.stop()));
        Sleep(80);
        const size_t before = watch.stopWalkEnded.size();
        const double at = click();
        if (!waitFor(watch.walkEnded) || !waitFor(watch.handlerDone)) return;
        if (watch.stopWalkEnded.size() > before && watch.stopReturned.size() > before) {
          handled.push_back(watch.stopHandled[before] - at);
          returned.push_back(watch.stopReturned[before] - at);
          walkEnded.push_back(watch.stopWalkEnded[before] - at);
        } else {
          ++missed;
        }
        if (i + 1 < kStops) pointAndClick(w.start());
      }
      w.close();
    });
    w.showModal();
    driver.join();
  }
  std::printf("%zu Stop clicks (SendInput) from %.2f to %.2f s into a scan%s:\n", handled.size(), firstAt, lastAt,
              missed ? " (some came after their scan had ended)" : "");
  std::printf("  per click, ms to handler / handler done / walk ended (扫描被中止。):");
  for (size_t i = 0; i < walkEnded.size(); ++i) {
    std::printf(" %.0f/%.0f/%.0f", handled[i] * 1e3, returned[i] * 1e3, walkEnded[i] * 1e3);
  }
  std::printf("\n");
  printRange("  click to the Stop handler (buttons flip, stop asked)", handled, 1e3, "ms");
  printRange("  click to the handler's end (ro.ini written)", returned, 1e3, "ms");
  printRange("  click to the walk's end (扫描被中止。)", walkEnded, 1e3, "ms");
  if (walkEnded.empty()) ok = false;

  // ---- 3. Repair of 10,000 rows ----
  // The other findings of the prefix go to the history, so both scans list only the rows.
  std::vector<Finding> others;
  const RepairRows chosen = fromPrefix ? prefixFindings(real.registry, prefixOwn, rowsAsked, others)
                                       : benchValues(real.registry, base, keys);
  if (!fromPrefix) others = prefixOwn;
  std::string history;
  size_t unloggable = 0;
  for (const Finding& f : others) {
    std::string line;
    if (f.valueTextExact && f.value.find_first_of("\r\n") == std::string::npos &&
        ports.codePage.toNarrow(f.value, line) && ports.codePage.fromNarrow(line) == f.value) {
      history += line + "\r\n";
    } else {
      ++unloggable;
    }
  }
  auto resetHistory = [&] {
    if (history.empty()) {
      DeleteFileW(toWide(historyPath).c_str());
    } else {
      ports.files.writeFile(historyPath, history);
    }
  };
  resetHistory();
  chosen.putBack();
  std::vector<Finding> rows;
  bool onlyOurs = true;
  QuietScanResult listing = quietScan(ports);
  for (Finding& f : listing.findings) {
    if (chosen.ours(f)) {
      rows.push_back(std::move(f));
    } else {
      onlyOurs = false;
    }
  }
  const size_t wanted = chosen.wanted;
  std::printf("== 3. repair of %zu rows (%s), %s\n", rows.size(),
              fromPrefix ? "the prefix's own findings, spread over it" : "values made by the bench",
              backup ? "backed up first" : "no backup");
  if (!onlyOurs || rows.size() != wanted) {
    std::printf("the scan lists %s (%zu of the prefix's findings cannot be kept out by the history): "
                "the window's Repair is not run\n",
                onlyOurs ? "too few rows" : "other values too", unloggable);
    ok = false;
  } else {
    // One opening: its scan lists the rows once, then each round puts the values back and
    // repairs them again, in the window (a Repair click) and on the command line's side.
    std::vector<double> cliRepair, windowRepair, repairWaits, repairWaitsAt, repairPumpShares, cliBackup, windowBackup;
    double listingScan = -1;
    bool listed = false;
    OpenWindow w(pumps, ports, *owner, skin, watch);
    watch.afterScan = [&] {
      listingScan = watch.scanEnd - watch.scanStart;
      const ErrorList& list = w.logic().errorList();
      listed = list.size() == wanted;
      for (size_t i = 0; listed && i < list.size(); ++i) listed = chosen.ours(list.row(i));
    };
    watch.afterRepair = [&] { SetEvent(watch.repairDone); };
    ResetEvent(watch.handlerDone);
    ResetEvent(watch.repairDone);
    std::thread driver([&] {
      if (!waitFor(watch.handlerDone) || !listed) {
        w.close();
        return;
      }
      for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
          chosen.putBack();
          resetHistory();
          // Under Wine the values written back keep the registry's other readers busy for a
          // moment (a repair started at once took up to ten times as long); both sides start
          // after it.
          Sleep(2000);
          if ((side == 0) == (round % 2 == 0)) {
            gJob = [&] {
              ErrorList list(rows);
              QuietRepair quiet;
              Repair repair(ports, quiet);
              const double t0 = now();
              const RepairReport report = repair.run(list);
              cliRepair.push_back(quiet.counted - t0);
              if (backup) cliBackup.push_back(quiet.firstMessage - t0);
              if (report.repaired != wanted) {
                std::printf("the command line's repair repaired %zu rows\n", report.repaired);
                ok = false;
              }
            };
            PostMessageW(ownerHwnd, WM_APP, 0, 0);
            waitFor(gJobDone);
            continue;
          }
          watch.repairStart = watch.repairEnd = -1;
          const size_t boxesBefore = watch.boxTimes.size();
          pointAndClick(w.repair());
          if (!waitFor(watch.repairDone)) break;
          size_t repaired = 0;
          const ErrorList& list = w.logic().errorList();
          for (size_t i = 0; i < list.size(); ++i) repaired += list.mark(i) == RowMark::Repaired;
          if (watch.repairEnd < 0 || repaired != wanted || chosen.left() != 0) {
            std::printf("the window's repair did not repair every row (%zu listed rows repaired)\n", repaired);
            ok = false;
            continue;
          }
          // A user reads and closes the backup's message; its time is not the repair's.
          const double repairTime = watch.repairEnd - watch.repairStart - watch.repairBoxSeconds;
          windowRepair.push_back(repairTime);
          // The first message of a repair with a backup names the backup file, written and checked.
          if (backup && watch.boxTimes.size() > boxesBefore) {
            windowBackup.push_back(watch.boxTimes[boxesBefore] - watch.repairStart);
          }
          const PumpLog::Gaps g = pumps.gaps(watch.repairStart, watch.repairEnd);
          repairWaits.push_back(g.longestWait);
          repairWaitsAt.push_back(g.longestWaitAt);
          repairPumpShares.push_back((g.busy - watch.repairBoxSeconds) / repairTime);
        }
      }
      w.close();
    });
    w.showModal();
    driver.join();
    chosen.putBack();
    watch.afterScan = nullptr;
    watch.afterRepair = nullptr;
    if (listingScan >= 0) {
      std::printf("the scan that lists them: command line's session %.0f ms, scan window %.0f ms\n",
                  listing.seconds * 1e3, listingScan * 1e3);
    }
    if (!listed) {
      std::printf("the window did not list exactly the chosen rows: its Repair is not run\n");
      ok = false;
    }
    if (!cliRepair.empty() && !windowRepair.empty()) {
      printRange("command line's repair (quiet observer)", cliRepair, 1e3, "ms");
      printRange("scan window, Repair click to the repaired count (a message box's time left out)", windowRepair, 1e3, "ms");
      std::printf("per row: %.1f us and %.1f us; ratio window / command line, best of %d: %.3f   medians: %.3f   (limit 1.2)\n",
                  statsOf(cliRepair).min / wanted * 1e6, statsOf(windowRepair).min / wanted * 1e6, rounds,
                  statsOf(windowRepair).min / statsOf(cliRepair).min,
                  statsOf(windowRepair).median / statsOf(cliRepair).median);
      if (!cliBackup.empty() && !windowBackup.empty()) {
        printRange("  of which the backup, command line's", cliBackup, 1e3, "ms");
        printRange("  of which the backup, scan window's ", windowBackup, 1e3, "ms");
      }
      printRange("longest wait between two pumps during the window's repair", repairWaits, 1e3, "ms");
      std::printf("  each repair's, in ms, and when it began:");
      for (size_t i = 0; i < repairWaits.size(); ++i) std::printf(" %.0f at %.2f s", repairWaits[i] * 1e3, repairWaitsAt[i]);
      std::printf("\n");
      printRange("share of the window's repair spent in the pumps", repairPumpShares, 100, "%");
    }
  }

  real.registry.deleteKeyTree(kMachine, utf8ToUtf16(base));
  RegKey parent;
  if (real.registry.openKey(kMachine, u"Software\\TarnwickBench", RegAccess::Read, parent) == RegStatus::Ok) {
    std::u16string name;
    const bool empty = real.registry.enumKey(parent, 0, name) != RegStatus::Ok;
    parent.reset();
    if (empty) real.registry.deleteKeyTree(kMachine, u"Software\\TarnwickBench");
  }
  std::filesystem::remove_all(std::filesystem::path(toWide(folder)));
  owner->close();
  UnhookWindowsHookEx(hook);
  std::printf("message boxes answered: %zu\n", watch.boxes);
  return ok ? 0 : 1;
}
