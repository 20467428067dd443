/*
 * Windows versions of the platform's system-information, code-page, INI-profile and console
 * services, and the constructor that builds them, together with registry and file-system services,
 * into Win32Platform. Text crosses the Win32 boundary as UTF-16 through toWide and fromWide.
 * machineFolders reads folder locations from the native registry view and resolves only the
 * %SystemDrive% and %SystemRoot% references, against the shared Windows folder; any other
 * reference leaves that folder empty. ports_ receives references to the services that the other
 * members own, except the console.
 */
#include <windows.h>

#include <utility>

#include "platform/unique_handle.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"

namespace tarnwick {
namespace {

struct HkeyCloser {
  void operator()(HKEY key) const noexcept { RegCloseKey(key); }
};
using UniqueHkey = UniqueHandle<HKEY, HkeyCloser>;

// A string value of HKEY_LOCAL_MACHINE in the native view, as stored (nothing expanded); empty
// when it is absent, of another type or unreadable. The 32-bit build must not read the
// redirected view, whose ProgramFilesDir names the 32-bit programs' folder.
std::wstring machineString(const wchar_t* path, const wchar_t* name) {
  HKEY raw = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &raw) != ERROR_SUCCESS) {
    return {};
  }
  // The key is adopted right after it opens, so every return below closes it.
  const UniqueHkey key(raw);
  constexpr DWORD kFlags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
  DWORD bytes = 0;
  // With a null buffer this asks only for the size in bytes, terminator included; any other error
  // skips the loop and yields an empty string.
  LONG rc = RegGetValueW(key.get(), nullptr, name, kFlags, nullptr, nullptr, &bytes);
  std::wstring text;
  // A value that grows between the two reads answers ERROR_MORE_DATA with its new size.
  while (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
    // The size is in bytes. For example, 42 bytes (20 characters and a terminator) gives 22 wide
    // characters, one more than needed, and then a 44-byte limit.
    text.assign(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    rc = RegGetValueW(key.get(), nullptr, name, kFlags, nullptr, text.data(), &bytes);
    // The value read may be shorter than the buffer, so the text is cut at the first NUL.
    if (rc == ERROR_SUCCESS) return text.substr(0, text.find(L'\0'));
  }
  return {};
}

// Only the first prefix.size() characters of text are compared, ordinally and ignoring case, so
// "%systemdrive%\x" matches "%SystemDrive%".
bool startsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() &&
         CompareStringOrdinal(text.data(), static_cast<int>(prefix.size()), prefix.data(),
                              static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

// The system writes some folders as "%SystemDrive%\ProgramData". Those two variables mean the
// same in every process and come from the Windows folder here; any other reference leaves the
// folder unknown rather than borrowing this process's environment.
std::string machineFolder(std::wstring value, const std::wstring& windows) {
  // The substitution works like this: with windows "C:\Windows", "%SystemDrive%\ProgramData"
  // becomes "C:\ProgramData". When windows is empty, both meanings are empty and are skipped.
  const std::pair<std::wstring_view, std::wstring> known[] = {{L"%SystemDrive%", windows.substr(0, 2)},
                                                              {L"%SystemRoot%", windows}};
  for (const auto& [name, meaning] : known) {
    if (!meaning.empty() && startsWithNoCase(value, name)) value = meaning + value.substr(name.size());
  }
  // A '%' still present means an unresolved reference, and the result is empty rather than a
  // partly expanded path.
  return value.find(L'%') == std::wstring::npos ? fromWide(value) : std::string();
}

class Win32SystemInfo final : public SystemInfo {
 public:
  std::string systemDirectory() override {
    wchar_t buf[MAX_PATH + 1];
    const UINT n = GetSystemDirectoryW(buf, MAX_PATH + 1);
    // A result above MAX_PATH is the size that would have been needed, so the path did not fit.
    return (n == 0 || n > MAX_PATH) ? std::string() : fromWide(std::wstring_view(buf, n));
  }

  std::string applicationFolder() override {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      // A truncated path returns the full buffer size, so n equal to size means the buffer is
      // doubled and the call repeated.
      const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (n == 0) return {};
      if (n < path.size()) {
        path.resize(n);
        break;
      }
      path.resize(path.size() * 2);
    }
    // Only the file name is dropped; a path with no backslash is returned whole.
    const size_t slash = path.rfind(L'\\');
    return fromWide(slash == std::wstring::npos ? path : path.substr(0, slash));
  }

  std::string generalDateTimeText() override {
    SYSTEMTIME st;
    GetLocalTime(&st);
    // The buffers start empty, so a failed format call adds empty text instead of garbage.
    wchar_t date[128] = L"";
    wchar_t time[128] = L"";
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128);
    // Exactly midnight shows the date alone; for example 00:00:00 gives "date" instead of "date
    // time".
    if (st.wHour == 0 && st.wMinute == 0 && st.wSecond == 0) return fromWide(date);
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 128);
    return fromWide(date) + " " + fromWide(time);
  }

  double monotonicSeconds() override {
    LARGE_INTEGER freq, now;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&now);
    // This is the counter divided by its ticks per second, counted from an unspecified start, so
    // only differences between calls mean anything.
    return static_cast<double>(now.QuadPart) / static_cast<double>(freq.QuadPart);
  }

  MachineFolders machineFolders() override {
    constexpr const wchar_t* kVersion = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    constexpr const wchar_t* kProfiles = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
    wchar_t buf[MAX_PATH + 1];
    // The shared Windows folder, not a terminal-server user's private one.
    const UINT n = GetSystemWindowsDirectoryW(buf, MAX_PATH + 1);
    // The result is empty if the call fails or the path is too long; machineFolder then resolves
    // no references.
    const std::wstring windows = (n == 0 || n > MAX_PATH) ? std::wstring() : std::wstring(buf, n);
    auto folder = [&](const wchar_t* key, const wchar_t* name) {
      return machineFolder(machineString(key, name), windows);
    };
    MachineFolders f;
    f.windows = fromWide(windows);
    f.programFiles = folder(kVersion, L"ProgramFilesDir");
    f.programFilesX86 = folder(kVersion, L"ProgramFilesDir (x86)");
    f.programW6432 = folder(kVersion, L"ProgramW6432Dir");
    f.commonFiles = folder(kVersion, L"CommonFilesDir");
    f.commonFilesX86 = folder(kVersion, L"CommonFilesDir (x86)");
    f.commonW6432 = folder(kVersion, L"CommonW6432Dir");
    f.programData = folder(kProfiles, L"ProgramData");
    // Wine records no W6432 folders; on 64-bit Windows they are the 64-bit programs' folders,
    // which is what Windows itself sets the two variables to.
    const bool windows64 = GetSystemWow64DirectoryW(buf, MAX_PATH + 1) != 0;
    // On 32-bit Windows the WOW64 directory call returns 0, so the W6432 folders stay as read.
    if (windows64 && f.programW6432.empty()) f.programW6432 = f.programFiles;
    if (windows64 && f.commonW6432.empty()) f.commonW6432 = f.commonFiles;
    return f;
  }
};

class Win32CodePage final : public CodePage {
 public:
  // The ANSI code page is read once, when the object is built.
  Win32CodePage() : utf8Acp_(GetACP() == CP_UTF8) {}

  // Returns false when some character had no exact ANSI form and the default character replaced
  // it. WC_NO_BEST_FIT_CHARS stops look-alike characters from being substituted silently. Empty
  // input gives true and an empty out.
  bool toNarrow(std::string_view utf8, std::string& out) const override {
    out.clear();
    const std::wstring w = toWide(utf8);
    if (w.empty()) return true;
    BOOL usedDefault = FALSE;
    // The used-default flag is refused for UTF-8, which holds every character anyway.
    const DWORD flags = utf8Acp_ ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL* used = utf8Acp_ ? nullptr : &usedDefault;
    const int n = WideCharToMultiByte(CP_ACP, flags, w.data(), static_cast<int>(w.size()), nullptr,
                                      0, nullptr, used);
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_ACP, flags, w.data(), static_cast<int>(w.size()), out.data(), n,
                        nullptr, used);
    return !usedDefault;
  }

  std::string fromNarrow(std::string_view bytes) const override {
    // Empty input returns early, because a zero length is an error to MultiByteToWideChar.
    if (bytes.empty()) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                      nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
    return fromWide(w);
  }

  // This is the byte count of text in the ANSI code page, terminator excluded; it is 0 for empty
  // text.
  size_t narrowSize(std::u16string_view text) const override {
    if (text.empty()) return 0;
    return static_cast<size_t>(WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(text.data()),
                                                   static_cast<int>(text.size()), nullptr, 0,
                                                   nullptr, nullptr));
  }

 private:
  bool utf8Acp_;
};

class Win32ProfileStore final : public ProfileStore {
 public:
  size_t getString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& defaultValue, size_t bufferSize, std::string& out) override {
    // The API is told bufferSize. A value too long for it is truncated with n equal to bufferSize
    // - 1, so a bufferSize of 10 gives n of 9. The caller can use that to detect truncation.
    std::wstring buf(bufferSize + 1, L'\0');
    const DWORD n = GetPrivateProfileStringW(toWide(section).c_str(), toWide(key).c_str(),
                                             toWide(defaultValue).c_str(), buf.data(),
                                             static_cast<DWORD>(bufferSize), toWide(file).c_str());
    out = fromWide(std::wstring_view(buf.data(), n));
    return n;
  }

  bool writeString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override {
    return WritePrivateProfileStringW(toWide(section).c_str(), toWide(key).c_str(),
                                      toWide(value).c_str(), toWide(file).c_str()) != 0;
  }
};

class Win32Console final : public Console {
 public:
  void out(std::string_view text) override { write(STD_OUTPUT_HANDLE, text); }
  void err(std::string_view text) override { write(STD_ERROR_HANDLE, text); }
  // FILE_TYPE_CHAR covers a console as well as other character devices.
  bool errIsTerminal() override {
    return GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR;
  }
  std::optional<std::string> readLine() override {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    std::string line;
    // GetConsoleMode succeeds only on a console. There one ReadConsoleW takes up to 512 UTF-16
    // units, so a longer line arrives over several calls.
    if (GetConsoleMode(in, &mode)) {
      wchar_t buf[512];
      DWORD got = 0;
      if (!ReadConsoleW(in, buf, 512, &got, nullptr) || got == 0) return std::nullopt;
      line = fromWide(std::wstring_view(buf, got));
    } else {
      char c;
      DWORD got = 0;
      bool any = false;
      // Without a console, bytes are read one at a time, with no conversion, until a newline or
      // the end. End of input before any byte gives nullopt.
      while (::ReadFile(in, &c, 1, &got, nullptr) && got == 1) {
        any = true;
        if (c == '\n') break;
        line.push_back(c);
      }
      if (!any) return std::nullopt;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
  }

 private:
  // A real console takes UTF-16; a pipe, a file or Wine's terminal gets the UTF-8 bytes.
  static void write(DWORD which, std::string_view text) {
    HANDLE h = GetStdHandle(which);
    DWORD mode = 0;
    DWORD wrote = 0;
    // The same console test as readLine chooses the UTF-16 or the byte path.
    if (GetConsoleMode(h, &mode)) {
      const std::wstring w = toWide(text);
      WriteConsoleW(h, w.data(), static_cast<DWORD>(w.size()), &wrote, nullptr);
    } else {
      ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr);
    }
  }
};

}  // namespace

std::unique_ptr<SystemInfo> makeWin32SystemInfo() { return std::make_unique<Win32SystemInfo>(); }
std::unique_ptr<CodePage> makeWin32CodePage() { return std::make_unique<Win32CodePage>(); }
std::unique_ptr<ProfileStore> makeWin32ProfileStore() { return std::make_unique<Win32ProfileStore>(); }
std::unique_ptr<Console> makeWin32Console() { return std::make_unique<Win32Console>(); }

// Each service is created by its factory, and ports_ keeps references to five of them.
Win32Platform::Win32Platform()
    : registry_(makeWin32Registry()),
      files_(makeWin32FileSystem()),
      profile_(makeWin32ProfileStore()),
      system_(makeWin32SystemInfo()),
      codePage_(makeWin32CodePage()),
      console_(makeWin32Console()),
      ports_{*registry_, *files_, *profile_, *system_, *codePage_} {}

Win32Platform::~Win32Platform() = default;

}  // namespace tarnwick
