#include <windows.h>

#include <algorithm>
#include <memory>

#include "platform/unique_handle.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"

namespace tarnwick {
namespace {

struct InvalidHandleValue {
  static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
};
struct FindCloser {
  void operator()(HANDLE h) const noexcept { FindClose(h); }
};
using UniqueFind = UniqueHandle<HANDLE, FindCloser, InvalidHandleValue>;
struct FileCloser {
  void operator()(HANDLE h) const noexcept { CloseHandle(h); }
};
using UniqueFile = UniqueHandle<HANDLE, FileCloser, InvalidHandleValue>;

FileStatus statusOf(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS: return FileStatus::Ok;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return FileStatus::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return FileStatus::AccessDenied;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return FileStatus::AlreadyExists;
    default: return FileStatus::Failed;
  }
}

// Paths past MAX_PATH reach the file system only with the \\?\ prefix.
std::wstring longPath(std::wstring w) {
  if (w.size() >= MAX_PATH && w.size() > 2 && w[1] == L':' && w[2] == L'\\') w = L"\\\\?\\" + w;
  return w;
}
std::wstring longPath(const std::string& path) { return longPath(toWide(path)); }

// The path as the system reads it before any redirection: ".", ".." and doubled separators
// folded, the last part's trailing dots and spaces dropped. Empty when it cannot be made.
std::wstring fullPathOf(const std::wstring& path) {
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  for (int attempt = 0; attempt < 2 && size != 0; ++attempt) {
    std::wstring out(size, L'\0');
    const DWORD n = GetFullPathNameW(path.c_str(), size, out.data(), nullptr);
    if (n == 0) return {};
    if (n < size) {
      out.resize(n);
      return out;
    }
    size = n;  // the current folder changed between the two calls
  }
  return {};
}

PathState stateOf(const std::wstring& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return PathState::Exists;
  const DWORD error = GetLastError();
  return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? PathState::Missing
                                                                          : PathState::Unknown;
}

bool startsWithFolder(const std::wstring& path, const std::wstring& folder) {
  if (folder.empty() || path.size() <= folder.size() || path[folder.size()] != L'\\') return false;
  return CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                              static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

FileStatus writeAll(HANDLE file, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    if (!::WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr)) {
      return statusOf(GetLastError());
    }
    if (wrote == 0) return FileStatus::Failed;
    done += wrote;
  }
  return FileStatus::Ok;
}

// No buffer of its own: each write is a WriteFile, after which the bytes are in the system's
// cache, which outlives the process.
class Win32AppendStream final : public AppendStream {
 public:
  explicit Win32AppendStream(UniqueFile file) : file_(std::move(file)) {}
  FileStatus write(std::string_view bytes) override { return writeAll(file_.get(), bytes); }

 private:
  UniqueFile file_;
};

std::wstring systemFolder(UINT (WINAPI* query)(LPWSTR, UINT)) {
  wchar_t buf[MAX_PATH + 1];
  const UINT n = query(buf, MAX_PATH + 1);
  return (n == 0 || n > MAX_PATH) ? std::wstring() : std::wstring(buf, n);
}

class Win32FileSystem final : public FileSystem {
 public:
  Win32FileSystem() {
    BOOL wow = FALSE;
    wow64Process_ = IsWow64Process(GetCurrentProcess(), &wow) && wow;
    system32_ = systemFolder(GetSystemDirectoryW);
    sysWow64_ = systemFolder(GetSystemWow64DirectoryW);  // empty on 32-bit Windows
    windows_ = systemFolder(GetSystemWindowsDirectoryW);
  }

  // A path is missing only when neither a 64-bit nor a 32-bit program would find it: the
  // system folder differs between the two views (System32 and SysWOW64), and a value read by
  // either kind of program must not be offered for deletion.
  // Both views are asked about the path as the system resolves it, so a name that reaches the
  // system folder through "..", "." or another letter case counts there too.
  PathState pathState(const std::string& path) override {
    const std::wstring w = longPath(path);
    PathState native;
    if (wow64Process_) {
      PVOID old = nullptr;
      const BOOL off = Wow64DisableWow64FsRedirection(&old);
      native = stateOf(w);
      if (off) Wow64RevertWow64FsRedirection(old);
      if (native != PathState::Missing || !mayBeRedirected(path)) return native;
      return stateOf(w);  // as the 32-bit view sees it, redirection on
    }
    native = stateOf(w);
    if (native != PathState::Missing || sysWow64_.empty()) return native;
    const std::wstring full = fullPathOf(toWide(path));
    if (!startsWithFolder(full, system32_)) return native;
    return stateOf(longPath(sysWow64_ + full.substr(system32_.size())));
  }

  bool isDirectory(const std::string& path) override {
    const DWORD a = GetFileAttributesW(longPath(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  FileStatus createDirectory(const std::string& path) override {
    if (CreateDirectoryW(longPath(path).c_str(), nullptr)) return FileStatus::Ok;
    return statusOf(GetLastError());
  }

  FileStatus readFile(const std::string& path, std::string& bytes) override {
    bytes.clear();
    // Sharing delete too: a reader must not stop a writer from replacing the file whole (the
    // reader keeps what it opened).
    UniqueFile f(CreateFileW(longPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return statusOf(GetLastError());
    char buf[16384];
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(f.get(), buf, sizeof buf, &got, nullptr)) {
        // Half a file is not the file: a backup read in part must not be imported as whole.
        const DWORD error = GetLastError();
        bytes.clear();
        return error == ERROR_SUCCESS ? FileStatus::Failed : statusOf(error);
      }
      if (got == 0) return FileStatus::Ok;
      bytes.append(buf, got);
    }
  }

  FileStatus writeFile(const std::string& path, std::string_view bytes) override {
    UniqueFile f(CreateFileW(longPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return statusOf(GetLastError());
    return writeAll(f.get(), bytes);
  }

  // Append-only access: every WriteFile lands at the end of the file as it is then. Writers are
  // shared too, because a repair holds the log for its whole run and a second Tarnwick (the
  // command line beside the window) must still be able to log its own rows meanwhile.
  FileStatus openAppend(const std::string& path, std::unique_ptr<AppendStream>& stream) override {
    stream.reset();
    UniqueFile f(CreateFileW(longPath(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return statusOf(GetLastError());
    stream = std::make_unique<Win32AppendStream>(std::move(f));
    return FileStatus::Ok;
  }

  // CREATE_NEW refuses whatever is at the path. A failed write deletes through the handle it
  // wrote with, so it removes exactly the file it created and nothing that took its name since;
  // by name only where the handle cannot.
  FileStatus writeNewFile(const std::string& path, std::string_view bytes) override {
    const std::wstring w = longPath(path);
    UniqueFile f(CreateFileW(w.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) {
      // A file waiting to be deleted answers "access denied", yet its name is taken.
      const DWORD error = GetLastError();
      if (error == ERROR_ACCESS_DENIED && GetFileAttributesW(w.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return FileStatus::AlreadyExists;
      }
      return statusOf(error);
    }
    const FileStatus s = writeAll(f.get(), bytes);
    if (s == FileStatus::Ok) return s;
    FILE_DISPOSITION_INFO dispose{TRUE};
    if (!SetFileInformationByHandle(f.get(), FileDispositionInfo, &dispose, sizeof dispose)) {
      f.reset();
      DeleteFileW(w.c_str());
    }
    return s;
  }

  FileStatus replaceFile(const std::string& from, const std::string& to) override {
    // MOVEFILE_WRITE_THROUGH: the rename is on the disk when this returns.
    if (MoveFileExW(longPath(from).c_str(), longPath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return FileStatus::Ok;
    }
    return statusOf(GetLastError());
  }

  FileStatus deleteFile(const std::string& path) override {
    if (DeleteFileW(longPath(path).c_str())) return FileStatus::Ok;
    return statusOf(GetLastError());
  }

  // Windows marks links and junctions as reparse points. Wine 8 shows a unix symbolic link to
  // a file as a plain file and acts on its target, so the final path of the opened file, which
  // names the target, is what tells where the file really is.
  PlacedFile placeInFolder(const std::string& folder, const std::string& path) override {
    const std::wstring w = longPath(path);
    const DWORD attributes = GetFileAttributesW(w.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? PlacedFile::Missing
                                                                              : PlacedFile::Unknown;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return PlacedFile::Link;
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return PlacedFile::NotAFile;
    UniqueFile file(openForQuery(w, FILE_FLAG_OPEN_REPARSE_POINT));
    BY_HANDLE_FILE_INFORMATION info;
    if (!file || !GetFileInformationByHandle(file.get(), &info)) return PlacedFile::Unknown;
    // Swapped for something else since the attributes were read.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return PlacedFile::Link;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return PlacedFile::NotAFile;
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return PlacedFile::NotAFile;
    const std::wstring real = finalPath(file.get());
    UniqueFile folderHandle(openForQuery(longPath(folder), FILE_FLAG_BACKUP_SEMANTICS));
    const std::wstring realFolder = folderHandle ? finalPath(folderHandle.get()) : std::wstring();
    if (real.empty() || realFolder.empty()) return PlacedFile::Unknown;
    const size_t cut = real.rfind(L'\\');
    if (cut == std::wstring::npos || cut != realFolder.size()) return PlacedFile::Outside;
    return startsWithFolder(real, realFolder) ? PlacedFile::Inside : PlacedFile::Outside;
  }

  FileStatus listFiles(const std::string& folder, const std::string& pattern,
                       std::vector<std::string>& names) override {
    names.clear();
    WIN32_FIND_DATAW data;
    UniqueFind find(FindFirstFileW(longPath(joinPath(folder, pattern)).c_str(), &data));
    if (!find) {
      const DWORD e = GetLastError();
      return (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_NO_MORE_FILES)
                 ? FileStatus::Ok
                 : statusOf(e);
    }
    do {
      constexpr DWORD kSkip =
          FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
      if ((data.dwFileAttributes & kSkip) == 0) names.push_back(fromWide(data.cFileName));
    } while (FindNextFileW(find.get(), &data));
    return FileStatus::Ok;
  }

 private:
  // Opened for reading attributes only, sharing everything: looking must not get in the way of
  // anyone, nor fail because someone else has the file open.
  static HANDLE openForQuery(const std::wstring& path, DWORD flags) {
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
  }

  // "\\?\C:\Folder\name" with every link on the way resolved; empty on failure.
  static std::wstring finalPath(HANDLE file) {
    std::wstring out(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
      const DWORD n = GetFinalPathNameByHandleW(file, out.data(), static_cast<DWORD>(out.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      if (n == 0) return {};
      if (n < out.size()) {
        out.resize(n);
        return out;
      }
      out.resize(n);  // n counts the terminating NUL when the buffer was too small
    }
    return {};
  }

  // Whether the 32-bit view may name another file than the native one. The redirector renames
  // only names below the Windows folder (System32, lastgood\system32, regedit.exe); elsewhere
  // the native look has answered for both views, which halves the cost of every missing file
  // in the 32-bit build. A short name (~) may spell the Windows folder in other letters, and a
  // path that cannot be resolved is not judged: both are looked at twice.
  bool mayBeRedirected(const std::string& path) const {
    const std::wstring plain = toWide(path);
    if (windows_.empty() || plain.find(L'~') != std::wstring::npos) return true;
    const std::wstring full = fullPathOf(plain);
    return full.empty() || startsWithFolder(full, windows_);
  }

  bool wow64Process_ = false;
  std::wstring system32_;
  std::wstring sysWow64_;
  std::wstring windows_;
};

}  // namespace

std::unique_ptr<FileSystem> makeWin32FileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace tarnwick
