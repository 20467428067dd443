// The memory the two programs take for a whole scan of the registry they run on: each started as
// a process of its own from a copy in a folder of its own, its working set read while it runs.
//
//   scan_memory_bench_win [folder holding tarnwick.exe and tarnwick-cli.exe]
//
// (default: ..\app beside this bench). It prints, in MB:
//
//   1. tarnwick-cli.exe: the peak of `records` (start, read ro.ini, print, exit: the floor of a
//      run) and the peak of `scan`, whose output goes to a file.
//   2. tarnwick.exe: the working set of its main window at rest (shown, painted, idle), then
//      "立刻扫描" clicked with real input and the peak until the scan window's summary message
//      appears at the end of the scan, with the scan's time; the program is then ended.
//
// The peak is the process's own (GetProcessMemoryInfo's PeakWorkingSetSize, which never falls),
// read every 10 ms while the process runs: the last reading before the end misses at most what
// the last 10 ms added, in the command line's case the printing of the findings. Under Wine the
// registry itself lives in the wineserver process, so what grows with the registry here is what
// the programs keep of it.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/input_win.h"

using namespace tarnwick::testing;

namespace {

double now() {
  LARGE_INTEGER frequency, counter;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "scan_memory_bench_win: %s\n", what.c_str());
  std::exit(2);
}

// A console child's output file may stay open a moment after the child has ended (its console
// host goes last).
void removeFolder(const std::filesystem::path& folder) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (!ec) return;
    Sleep(100);
  }
}

double megabytes(SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

struct Memory {
  SIZE_T workingSet = 0, peak = 0;
};

Memory memoryOf(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(process, &counters, sizeof counters)) return {};
  return {counters.WorkingSetSize, counters.PeakWorkingSetSize};
}

// A program copied to a folder of its own under %TEMP%: it keeps ro.ini, history.log and
// RegBackups beside itself, and none of them may come from an earlier run.
std::filesystem::path copyToOwnFolder(const std::filesystem::path& program, const wchar_t* tag) {
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  const std::filesystem::path folder =
      std::filesystem::path(temp) / (std::wstring(L"TarnwickMemoryBench ") + tag + std::to_wstring(GetCurrentProcessId()));
  removeFolder(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(program, folder / program.filename());
  return folder / program.filename();
}

class Child {
 public:
  // Starts `program args` from its own folder; standard output and error go to `output` when
  // given (inherited handles), else nowhere.
  Child(const std::filesystem::path& program, const std::wstring& args, HANDLE output = nullptr) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (output) {
      startup.dwFlags = STARTF_USESTDHANDLES;
      startup.hStdOutput = startup.hStdError = output;
      startup.hStdInput = nullptr;
    }
    std::wstring command = L"\"" + program.wstring() + L"\" " + args;
    const std::wstring folder = program.parent_path().wstring();
    started_ = now();
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, output != nullptr, CREATE_NO_WINDOW, nullptr,
                        folder.c_str(), &startup, &info_)) {
      fail("cannot start " + program.string());
    }
  }
  ~Child() {
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 1);
    WaitForSingleObject(info_.hProcess, 10000);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  HANDLE process() const { return info_.hProcess; }
  DWORD id() const { return info_.dwProcessId; }
  double started() const { return started_; }

  // Reads the working set every 10 ms until the process ends or `done` says so; the last reading.
  template <typename Done>
  Memory watch(Done done, int milliseconds = 30 * 60 * 1000) {
    Memory last;
    for (int waited = 0; waited < milliseconds; waited += 10) {
      const Memory m = memoryOf(info_.hProcess);
      if (m.peak != 0) last = m;
      if (done() || WaitForSingleObject(info_.hProcess, 10) != WAIT_TIMEOUT) break;
    }
    return last;
  }

 private:
  PROCESS_INFORMATION info_{};
  double started_ = 0;
};

// ---- The command line ----

void commandLine(const std::filesystem::path& original) {
  const std::filesystem::path program = copyToOwnFolder(original, L"cli ");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const std::wstring outPath = (program.parent_path() / L"scan.txt").wstring();
  HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) fail("cannot make " + program.parent_path().string() + "\\scan.txt");
  Memory floor, scan;
  double seconds = 0;
  DWORD code = 0;
  {
    Child records(program, L"records", out);
    floor = records.watch([] { return false; });
  }
  {
    Child child(program, L"scan", out);
    scan = child.watch([] { return false; });
    seconds = now() - child.started();
    GetExitCodeProcess(child.process(), &code);
  }
  CloseHandle(out);
  std::printf("tarnwick-cli.exe records: peak %.1f MB\n", megabytes(floor.peak));
  std::printf("tarnwick-cli.exe scan:    peak %.1f MB (%.1f MB above records), %.1f s from process start to exit, exit code %lu\n",
              megabytes(scan.peak), megabytes(scan.peak) - megabytes(floor.peak), seconds, code);
  removeFolder(program.parent_path());
}

// ---- The window ----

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

// The main window has no owner; the scan window is owned by it.
HWND topLevel(DWORD process, bool owned) {
  TopLevelSearch search{process, owned};
  EnumWindows(&matchTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The program's message box: at the end of a scan, its summary.
bool messageBoxShown(DWORD process) {
  HWND box = FindWindowW(L"#32770", nullptr);
  DWORD pid = 0;
  if (box) GetWindowThreadProcessId(box, &pid);
  return pid == process && IsWindowVisible(box);
}

void window(const std::filesystem::path& original) {
  const std::filesystem::path program = copyToOwnFolder(original, L"window ");
  Memory atRest, scan;
  double seconds = 0;
  {
    Child run(program, L"");
    HWND main = nullptr;
    if (!waitFor([&] { return (main = topLevel(run.id(), false)) != nullptr; })) fail("no main window");
    Sleep(1500);  // painted and idle: no timer of the main window fires before 5 s
    atRest = memoryOf(run.process());
    HWND scanNow = child(main, L"立刻扫描");
    if (!scanNow) fail("no 立刻扫描 button");
    clickAt(centreOf(scanNow));
    const double clicked = now();
    if (!waitFor([&] { return topLevel(run.id(), true) != nullptr; })) fail("no scan window");
    scan = run.watch([&] { return messageBoxShown(run.id()); });
    seconds = now() - clicked;
    if (!messageBoxShown(run.id())) fail("the scan did not end with its summary");
    scan.peak = std::max(scan.peak, memoryOf(run.process()).peak);
  }
  std::printf("tarnwick.exe main window at rest: %.1f MB (peak so far %.1f MB)\n", megabytes(atRest.workingSet),
              megabytes(atRest.peak));
  std::printf("tarnwick.exe through the scan:    peak %.1f MB (%.1f MB above the window at rest), %.1f s from the click to the summary\n",
              megabytes(scan.peak), megabytes(scan.peak) - megabytes(atRest.workingSet), seconds);
  removeFolder(program.parent_path());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::filesystem::path folder =
      argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(self).parent_path().parent_path() / L"app";
  for (const wchar_t* name : {L"tarnwick-cli.exe", L"tarnwick.exe"}) {
    if (!std::filesystem::exists(folder / name)) fail((folder / name).string() + " is missing");
  }
  commandLine(folder / L"tarnwick-cli.exe");
  window(folder / L"tarnwick.exe");
  return 0;
}
