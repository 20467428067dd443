#pragma once
// The file-system port. Paths are Windows paths ("C:\Folder\name") in UTF-8 on every platform;
// the portable implementation maps drive letters onto host folders.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Whether something exists at a path. Unknown is any failure other than "file not found" or
// "path not found" (access denied, device not ready ...): such a path must not be judged
// missing, or a valid registry value would be offered for deletion.
enum class PathState { Exists, Missing, Unknown };

enum class FileStatus { Ok, NotFound, AccessDenied, AlreadyExists, Failed };
const char* fileStatusText(FileStatus status);

// What a path names, seen from a folder the program keeps its own files in. Only Inside may be
// deleted or read as one of those files: a link (Wine shows a unix symbolic link as the file it
// points at, and deletes that file) or a name that ends up elsewhere would make the program act
// on something the user never gave it.
enum class PlacedFile {
  Inside,   // a plain file whose final location lies directly in the folder's final location
  Missing,  // nothing there
  NotAFile, // a folder or a device
  Link,     // a symbolic link, junction or other reparse point
  Outside,  // a plain file whose final location is elsewhere
  Unknown,  // could not be checked (access denied, device not ready ...)
};

// A file held open for appending, closed when destroyed. Each write goes to the end of the file
// as it is at that moment, so another writer's appends meanwhile stay whole, and is handed to
// the system before write() returns: nothing waits inside the program, so every byte written
// is in the file whether the stream is closed or the program is ended by force.
class AppendStream {
 public:
  virtual ~AppendStream() = default;
  // All bytes, or a failure that may have written some of them.
  virtual FileStatus write(std::string_view bytes) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // A file or a folder at the path. "C:" alone names the drive's current folder and exists.
  virtual PathState pathState(const std::string& path) = 0;
  virtual bool isDirectory(const std::string& path) = 0;
  // One level; the parent must exist. AlreadyExists when anything (file or folder) is there.
  virtual FileStatus createDirectory(const std::string& path) = 0;
  // The whole file, or a failure with `bytes` empty: a read that fails part-way is a failure.
  virtual FileStatus readFile(const std::string& path, std::string& bytes) = 0;
  // Creates or truncates the file and writes all bytes.
  virtual FileStatus writeFile(const std::string& path, std::string_view bytes) = 0;
  // Creates the file only when nothing (file, folder, link) is at the path, AlreadyExists
  // otherwise, and writes all bytes. A write that fails part-way removes the file it created:
  // Ok leaves the whole file, anything else leaves nothing.
  virtual FileStatus writeNewFile(const std::string& path, std::string_view bytes) = 0;
  // Opens for appending, creating the file when absent; others may read it and append to it
  // while it is open. `stream` is set only on Ok.
  virtual FileStatus openAppend(const std::string& path, std::unique_ptr<AppendStream>& stream) = 0;
  // openAppend, one write, close.
  FileStatus appendFile(const std::string& path, std::string_view bytes);
  virtual FileStatus deleteFile(const std::string& path) = 0;
  // Puts the file at `from` in the place of `to` in one step (a file already at `to` is
  // replaced), so a reader finds the old file or the new one, never half of either.
  virtual FileStatus replaceFile(const std::string& from, const std::string& to) = 0;
  // Where the file at `path` really is, as seen from `folder` (see PlacedFile).
  virtual PlacedFile placeInFolder(const std::string& folder, const std::string& path) = 0;
  // Names (no folder) of the plain files in `folder` matching `pattern` ("*.reg"; letter case
  // ignored), hidden and system files left out, in the order the platform lists them. A missing
  // folder gives no names and Ok.
  virtual FileStatus listFiles(const std::string& folder, const std::string& pattern,
                               std::vector<std::string>& names) = 0;
};

// Joins a folder and a name with one backslash.
std::string joinPath(std::string_view folder, std::string_view name);
// Windows wildcard match of one name ('*' and '?'), letter case ignored.
bool matchesPattern(std::string_view name, std::string_view pattern);

}  // namespace tarnwick
