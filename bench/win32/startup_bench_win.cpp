// Start-up of the program against the least a Win32 program does to show a window of the same
// size (minimal_window_win.exe), both timed in the same run, with the cost of the skin and of
// each start-up step.
//
//   startup_bench_win [runs] [program.exe] [reference.exe]
//
// Defaults: 20 runs of each, ../app/tarnwick.exe and minimal_window_win.exe beside this bench.
// It prints, in this order:
//
//   1. The skin pictures on the Win32 toolkit's images: the main window's (painted at every
//      start) and the scan window's (painted when it first opens), the first painting in this
//      process and then min and median over more rounds; and a check that every picture holds
//      exactly the pixels the same painting leaves on a plain GDI surface (the bench fails
//      otherwise).
//   2. The program's start-up steps as its wWinMain takes them, timed inside new processes of
//      this bench (which links the same libraries; cold, as at a start), and again in this one.
//   3. The whole start-up, process against process. Both programs are copied to folders of
//      their own under %TEMP% first (the program keeps ro.ini, history.log and RegBackups beside
//      itself; none of them is made there). With no ro.ini the advertisement line asks the
//      build's site, a reserved name that never resolves, and only when its timer first fires
//      five seconds after the load: every run has ended long before that.
//
// One run: the clock starts just before CreateProcessW and stops when the main window (the
// process's first visible top-level window without owner) is on the screen and painted. Painted
// means: after the window became visible, a WM_NULL sent to it came back (its thread has come to
// take messages) and neither the window nor any visible child of it then had anything left to
// paint. A WM_PAINT is handled before the queue goes idle, so a window still waiting for one
// shows in its update region; then another round trip is made and its return is the time
// taken. The regions are read after the reply, so a paint that ended during the check counts as
// done at the reply: the check's own time bounds that error and is printed. The process is then
// ended, and the next run starts after a short pause. Neither program gets a console (the bench
// build links the reference as a console program; the program is a windows one).
//
// Runs alternate between the two programs (the order of each pair swapped every time), after
// one untimed run of each. The figures are wall-clock time on a machine that may be busy with
// other work, which stretches both sides alike only on average: the medians of many alternating
// runs are compared, and the minimums (the runs least disturbed) are shown beside them.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ad_line.h"
#include "app/main_window.h"
#include "app/scan_window.h"
#include "bench/win32/stats.h"
#include "controls/win32/command_factory_win.h"
#include "platform/http.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/win32/gdi_surface_win.h"
#include "platform/win32/wide_win.h"
#include "platform/win32/win32_platform.h"

using namespace tarnwick;
using bench::Stats;
using bench::statsOf;

namespace {

double now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "startup_bench_win: %s\n", what.c_str());
  std::exit(2);
}

// ---- 1. The skin ----

// Every call goes to the toolkit's image and to a plain GDI surface of the same size; reads
// come from the image.
class TeeSurface final : public Surface {
 public:
  TeeSurface(Surface& image, GdiSurface& plain) : image_(image), plain_(plain) {}
  int width() const override { return image_.width(); }
  int height() const override { return image_.height(); }
  void resize(int width, int height) override { both([&](Surface& s) { s.resize(width, height); }); }
  void clear(Color c) override { both([&](Surface& s) { s.clear(c); }); }
  void fillRect(const Rect& r, Color c) override { both([&](Surface& s) { s.fillRect(r, c); }); }
  void frameRect(const Rect& r, Color c) override { both([&](Surface& s) { s.frameRect(r, c); }); }
  void drawLine(int x1, int y1, int x2, int y2, Color c) override {
    both([&](Surface& s) { s.drawLine(x1, y1, x2, y2, c); });
  }
  void setPixel(int x, int y, Color c) override { both([&](Surface& s) { s.setPixel(x, y, c); }); }
  int64_t getPixel(int x, int y) const override { return image_.getPixel(x, y); }
  void drawFocusRect(const Rect& r) override { both([&](Surface& s) { s.drawFocusRect(r); }); }
  void setFont(const FontSpec& f) override { both([&](Surface& s) { s.setFont(f); }); }
  const FontSpec& font() const override { return image_.font(); }
  TextExtent measureText(std::string_view text) override {
    plain_.measureText(text);
    return image_.measureText(text);
  }
  void drawText(std::string_view text, const Rect& r, unsigned format, Color c) override {
    both([&](Surface& s) { s.drawText(text, r, format, c); });
  }

 private:
  template <typename F>
  void both(F&& f) {
    f(image_);
    f(plain_);
  }
  Surface& image_;
  GdiSurface& plain_;
};

class TeeImage final : public forms::Image {
 public:
  explicit TeeImage(forms::ImagePtr image) : image_(std::move(image)), tee_(image_->surface(), plain_) {
    plain_.resize(image_->width(), image_->height());
  }
  Surface& surface() override { return tee_; }
  const Surface& surface() const override { return tee_; }
  long pixels() const { return static_cast<long>(image_->width()) * image_->height(); }
  long differences() const {
    long n = 0;
    for (int y = 0; y < image_->height(); ++y)
      for (int x = 0; x < image_->width(); ++x) n += image_->surface().getPixel(x, y) != plain_.getPixel(x, y);
    return n;
  }

 private:
  forms::ImagePtr image_;
  GdiSurface plain_;
  TeeSurface tee_;
};

// The Win32 toolkit with its images teed.
class TeeForms final : public forms::Forms {
 public:
  std::unique_ptr<forms::Window> loadWindow(std::string_view definition, forms::Window* owner) override {
    return inner_->loadWindow(definition, owner);
  }
  int displayDpi() const override { return inner_->displayDpi(); }
  forms::ImagePtr createImage(int width, int height) override {
    auto image = std::make_shared<TeeImage>(inner_->createImage(width, height));
    images_.push_back(image);
    return image;
  }
  void setHandPointer(const forms::PointerImage& image) override { inner_->setHandPointer(image); }
  void doEvents() override { inner_->doEvents(); }
  void post(std::function<void()> task) override { inner_->post(std::move(task)); }
  void runUntilClosed(forms::Window& window) override { inner_->runUntilClosed(window); }
  const std::vector<std::shared_ptr<TeeImage>>& images() const { return images_; }

 private:
  std::unique_ptr<forms::Forms> inner_ = forms::makeWin32Forms();
  std::vector<std::shared_ptr<TeeImage>> images_;
};

// The first painting in this process, then min and median over `rounds` more.
template <typename Paint>
void timeSkin(const char* label, int rounds, Paint&& paint) {
  double start = now();
  paint();
  const double first = now() - start;
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    start = now();
    paint();
    times.push_back(now() - start);
  }
  const Stats s = statsOf(times);
  std::printf("  %-44s first %6.2f, then min %6.2f / median %6.2f\n", label, first * 1e3, s.min * 1e3,
              s.median * 1e3);
}

// False when a picture on the toolkit's images differs from plain GDI's.
bool timeSkins() {
  constexpr int kRounds = 20;
  std::printf("skin pictures on the Win32 toolkit's images, ms (%d more rounds):\n", kRounds);
  {
    std::unique_ptr<forms::Forms> toolkit = forms::makeWin32Forms();
    timeSkin("main window (painted at every start)", kRounds, [&] { paintMainWindowSkin(*toolkit, toolkit->displayDpi()); });
    timeSkin("scan window (painted when it first opens)", kRounds, [&] { paintScanWindowSkin(*toolkit, toolkit->displayDpi()); });
  }
  TeeForms tee;
  paintMainWindowSkin(tee, tee.displayDpi());
  paintScanWindowSkin(tee, tee.displayDpi());
  long pixels = 0, differing = 0;
  for (const auto& image : tee.images()) {
    pixels += image->pixels();
    differing += image->differences();
  }
  std::printf("  %zu pictures, %ld pixels: %ld differ from the same painting on a plain GDI surface\n",
              tee.images().size(), pixels, differing);
  return differing == 0;
}

// ---- 2. The start-up steps ----

// As wWinMain takes them. The skin and the window definition are timed alone first, so the
// constructor after them (which makes both again) finds warm caches: what it adds is the rest.
enum Step { kEntry, kToolkit, kSkin, kDefinition, kConstructor, kShow, kIdle, kSteps };
const char* const kStepNames[kSteps] = {
    "process creation to wmain",           "ports, toolkit, command factory, shell, HTTP",
    "main window skin",                    "main window definition loaded (then closed)",
    "MainWindow constructor (warm again)", "show: placed, shown, painted",
    "pending messages handled"};

std::array<double, kSteps> timeSteps() {
  std::array<double, kSteps> times{};
  FILETIME created, exited, kernel, user, entered;
  GetSystemTimePreciseAsFileTime(&entered);
  double t = now();
  if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
    auto ticks = [](FILETIME f) { return static_cast<double>(f.dwHighDateTime) * 4294967296.0 + f.dwLowDateTime; };
    times[kEntry] = (ticks(entered) - ticks(created)) * 1e-7;
  }
  auto lap = [&](Step step) {
    const double n = now();
    times[step] = n - t;
    t = n;
  };
  Win32Platform platform;
  std::unique_ptr<forms::Forms> toolkit = forms::makeWin32Forms();
  Win32CommandFactory commands;
  toolkit->registerControl("Command", commands);
  std::unique_ptr<Shell> shell = makeWin32Shell();
  std::unique_ptr<HttpClient> http = makeWin32HttpClient(kHttpAgent);
  lap(kToolkit);
  paintMainWindowSkin(*toolkit, toolkit->displayDpi());
  lap(kSkin);
  toolkit->loadWindow(kFormScannerDefinition, nullptr).reset();
  lap(kDefinition);
  MainWindow main(*toolkit, platform.ports(), *shell, *http, [] {});
  lap(kConstructor);
  main.window().show();
  lap(kShow);
  toolkit->doEvents();
  lap(kIdle);
  return times;
}

// The steps in `fresh` new processes of this bench, then `warm` more times in this one.
void profileSteps(const std::filesystem::path& self, const std::filesystem::path& folder, int fresh, int warm) {
  std::vector<double> cold[kSteps], hot[kSteps];
  const std::filesystem::path file = folder / L"steps.txt";
  for (int i = 0; i < fresh; ++i) {
    std::wstring command = L"\"" + self.wstring() + L"\" --steps \"" + file.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr, &startup,
                        &process))
      fail("cannot start the step profile");
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    FILE* in = _wfopen(file.c_str(), L"r");
    if (!in) fail("the step profile wrote nothing");
    for (auto& column : cold) {
      double v = 0;
      if (std::fscanf(in, "%lf", &v) == 1) column.push_back(v);
    }
    std::fclose(in);
    std::filesystem::remove(file);
    Sleep(150);
  }
  for (int i = 0; i < warm; ++i) {
    const auto times = timeSteps();
    for (int k = kToolkit; k < kSteps; ++k) hot[k].push_back(times[k]);
  }
  std::printf("start-up steps, ms: median (min) of %d new processes | median in this one, %d times:\n", fresh, warm);
  for (int k = 0; k < kSteps; ++k) {
    const Stats c = statsOf(cold[k]);
    std::printf("  %-46s %7.2f (%7.2f)", kStepNames[k], c.median * 1e3, c.min * 1e3);
    if (k == kEntry)
      std::printf("\n");
    else
      std::printf(" | %7.2f\n", statsOf(hot[k]).median * 1e3);
  }
}

// ---- 3. Process against process ----

std::wstring classOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

// The enumeration callbacks are named functions: the system calls them with its own calling
// convention, which a lambda does not have in a 32-bit build.
BOOL CALLBACK takeUnownedVisible(HWND hwnd, LPARAM out) {
  if (!IsWindowVisible(hwnd) || GetWindow(hwnd, GW_OWNER) != nullptr) return TRUE;
  *reinterpret_cast<HWND*>(out) = hwnd;
  return FALSE;
}

// The thread's first visible top-level window that has no owner, or null.
HWND mainWindowOf(DWORD thread) {
  HWND found = nullptr;
  EnumThreadWindows(thread, takeUnownedVisible, reinterpret_cast<LPARAM>(&found));
  return found;
}

BOOL CALLBACK findUnpainted(HWND child, LPARAM clean) {
  // The visibility only when needed: every question about another process's window is a round
  // trip to the server, which the started program is using too.
  if (GetUpdateRect(child, nullptr, FALSE) && IsWindowVisible(child)) {
    *reinterpret_cast<bool*>(clean) = false;
    return FALSE;
  }
  return TRUE;
}

// True when neither the window nor any visible child of it waits for a paint.
bool nothingToPaint(HWND hwnd) {
  if (GetUpdateRect(hwnd, nullptr, FALSE)) return false;
  bool clean = true;
  EnumChildWindows(hwnd, findUnpainted, reinterpret_cast<LPARAM>(&clean));
  return clean;
}

struct Run {
  double shown = 0;    // seconds from CreateProcessW to the window's being visible
  double painted = 0;  // ... to its being painted
  double check = 0;    // the last update-region check's own time
  int roundTrips = 0;
  std::wstring windowClass;
};

Run startOnce(const std::filesystem::path& program) {
  const std::string name = fromWide(program.wstring());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + program.wstring() + L"\"";
  const std::wstring folder = program.parent_path().wstring();
  Run run;
  const double start = now();
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, folder.c_str(),
                      &startup, &process))
    fail("cannot start " + name + " (error " + std::to_string(GetLastError()) + ")");
  HWND window = nullptr;
  while ((window = mainWindowOf(process.dwThreadId)) == nullptr) {
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) fail(name + " ended before it showed a window");
    if (now() - start > 60) fail(name + " showed no window within a minute");
    Sleep(1);
  }
  run.shown = now() - start;
  run.windowClass = classOf(window);
  if (run.windowClass == L"#32770") fail(name + " showed a message box instead of its window");
  for (;;) {
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored))
      fail(name + " did not answer its window's messages within a minute");
    const double reply = now();
    ++run.roundTrips;
    const bool clean = nothingToPaint(window);
    run.check = now() - reply;
    if (clean) {
      run.painted = reply - start;
      break;
    }
  }
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return run;
}

std::filesystem::path copyInto(const std::filesystem::path& folder, const std::filesystem::path& program) {
  std::filesystem::create_directories(folder);
  std::filesystem::path copy = folder / program.filename();
  std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

struct Side {
  std::filesystem::path program;
  std::vector<Run> runs;
  std::vector<double> painted() const {
    std::vector<double> v;
    for (const Run& r : runs) v.push_back(r.painted);
    return v;
  }
};

void printSide(const Side& side) {
  std::vector<double> shown;
  double check = 0;
  int trips = 0;
  for (const Run& r : side.runs) {
    shown.push_back(r.shown);
    check = std::max(check, r.check);
    trips = std::max(trips, r.roundTrips);
  }
  const Stats p = statsOf(side.painted());
  std::printf("  %-24s %7.1f / %7.1f / %7.1f   (visible at %.1f; %s; round trips <= %d, check <= %.2f ms)\n",
              fromWide(side.program.filename().wstring()).c_str(), p.min * 1e3, p.median * 1e3, p.max * 1e3,
              statsOf(shown).median * 1e3, fromWide(side.runs.front().windowClass).c_str(), trips, check * 1e3);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"--steps") {
    const auto times = timeSteps();
    FILE* out = _wfopen(argv[2], L"w");
    if (!out) return 1;
    for (double t : times) std::fprintf(out, "%.9f\n", t);
    std::fclose(out);
    return 0;
  }
  const int runs = argc > 1 ? std::max(1, _wtoi(argv[1])) : 20;
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::filesystem::path here = std::filesystem::path(self).parent_path();
  const std::filesystem::path program =
      argc > 2 ? std::filesystem::path(argv[2]) : here.parent_path() / L"app" / L"tarnwick.exe";
  const std::filesystem::path reference = argc > 3 ? std::filesystem::path(argv[3]) : here / L"minimal_window_win.exe";
  for (const auto& p : {program, reference})
    if (!std::filesystem::exists(p)) fail(fromWide(p.wstring()) + " is missing");

  // First, while nothing else has drawn in this process, as at the program's start.
  const bool skinExact = timeSkins();

  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  const std::filesystem::path work =
      std::filesystem::path(temp) / (L"tarnwick-startup-" + std::to_wstring(GetCurrentProcessId()));
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work);
  profileSteps(self, work, 5, 5);

  Side sides[] = {{copyInto(work / L"reference", reference), {}}, {copyInto(work / L"program", program), {}}};
  for (Side& side : sides) startOnce(side.program);  // untimed: the first start fills caches
  for (int i = 0; i < runs; ++i) {
    for (int k = 0; k < 2; ++k) {
      Side& side = sides[(i + k) % 2];
      side.runs.push_back(startOnce(side.program));
      Sleep(150);  // the ended process's windows go before the next start
    }
  }
  std::printf("process creation to the painted main window, %d runs each, alternating, ms (min / median / max):\n",
              runs);
  for (const Side& side : sides) printSide(side);
  const Stats minimal = statsOf(sides[0].painted());
  const Stats measured = statsOf(sides[1].painted());
  std::printf("  ratio of medians %.2f (goal: at most 1.5), of minimums %.2f\n", measured.median / minimal.median,
              measured.min / minimal.min);

  std::error_code ignored;
  std::filesystem::remove_all(work, ignored);
  if (!skinExact) fail("the skin on the toolkit's images is not what plain GDI paints");
  return 0;
}
