/*
 * Maps drive-letter paths such as "C:\..." onto a host folder tree under a root, with one
 * subfolder per upper-cased drive letter, and answers the program's file calls from that tree.
 * Each operation first checks the hidden, read-only and inaccessible marks a test sets, which are
 * stored upper-cased, so access can be refused without touching the disk. It then resolves the
 * path with resolve, which matches each component exactly first and then without regard to case.
 * Writes draw on a shared free-space budget through takeSpace, so a write larger than the budget
 * leaves a shorter file and reports Failed.
 */
#include "platform/memory/host_files.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

#include "platform/text.h"

namespace fs = std::filesystem;

namespace tarnwick {
namespace {

// Splits on backslashes and drops empty pieces, so "\a\\b\" gives {"a", "b"}; a forward slash
// stays inside its component.
std::vector<std::string> components(std::string_view rest) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find('\\', start);
    if (end == std::string_view::npos) end = rest.size();
    if (end > start) parts.emplace_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

HostFileSystem::HostFileSystem(fs::path root) : root_(std::move(root)) {}

// Found only when every component exists. After the first miss, the remaining components are
// appended as written, so `out` still names where the file would go; createDirectory and
// writeNewFile create it there. Example: "c:\Data\new.txt" with root/C/data present gives
// root/C/data/new.txt and Missing. On BadPath, `out` is left untouched.
HostFileSystem::Resolve HostFileSystem::resolve(const std::string& path, fs::path& out) const {
  if (path.size() < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0]))) {
    return Resolve::BadPath;
  }
  // "c:" and "C:" both map to root/C.
  out = root_ / std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
  std::error_code ec;
  if (!fs::is_directory(out, ec)) return Resolve::Missing;
  bool found = true;
  for (const auto& part : components(std::string_view(path).substr(2))) {
    if (part == ".") continue;
    if (part == "..") {
      // Only the drive folder equals root joined with its own name, so ".." stops there: "C:\..\x"
      // stays inside root/C.
      if (out != root_ / out.filename()) out = out.parent_path();
      continue;
    }
    if (!found) {
      out /= part;
      continue;
    }
    fs::path exact = out / part;
    // symlink_status rather than status, so a link whose target is gone still counts as present.
    if (fs::exists(fs::symlink_status(exact, ec))) {
      out = exact;
      continue;
    }
    bool matched = false;
    // The first entry the iterator yields with an equal upper-cased name wins.
    if (fs::is_directory(out, ec)) {
      const std::string want = upperUtf8(part);
      for (const auto& entry : fs::directory_iterator(out, ec)) {
        if (upperUtf8(entry.path().filename().string()) == want) {
          out = entry.path();
          matched = true;
          break;
        }
      }
    }
    if (!matched) {
      found = false;
      out = exact;
    }
  }
  return found ? Resolve::Found : Resolve::Missing;
}

// The Resolve result is dropped: a malformed path gives an empty path, and a missing one gives the
// spot where it would be.
fs::path HostFileSystem::hostPath(const std::string& path) const {
  fs::path out;
  resolve(path, out);
  return out;
}

// With `prefix`, a mark also covers everything below it: a mark on "C:\A" covers "C:\A\B" but not
// "C:\AB", because the next character must be a backslash.
bool HostFileSystem::marked(const std::set<std::string>& set, const std::string& path,
                            bool prefix) const {
  const std::string up = upperUtf8(path);
  for (const auto& m : set) {
    if (up == m) return true;
    if (prefix && up.size() > m.size() && up.compare(0, m.size(), m) == 0 && up[m.size()] == '\\') {
      return true;
    }
  }
  return false;
}

void HostFileSystem::setHidden(const std::string& path) { hidden_.insert(upperUtf8(path)); }
void HostFileSystem::setReadOnly(const std::string& path) { readOnly_.insert(upperUtf8(path)); }
void HostFileSystem::setInaccessible(const std::string& path) {
  inaccessible_.insert(upperUtf8(path));
}

PathState HostFileSystem::pathState(const std::string& path) {
  // Counted before any check, so refused queries count too.
  ++existenceQueries_;
  if (marked(inaccessible_, path, true)) return PathState::Unknown;
  fs::path host;
  switch (resolve(path, host)) {
    case Resolve::Found: return PathState::Exists;
    case Resolve::Missing: return PathState::Missing;
    case Resolve::BadPath: return PathState::Unknown;
  }
  return PathState::Unknown;
}

bool HostFileSystem::isDirectory(const std::string& path) {
  fs::path host;
  std::error_code ec;
  return !marked(inaccessible_, path, true) && resolve(path, host) == Resolve::Found &&
         fs::is_directory(host, ec);
}

FileStatus HostFileSystem::createDirectory(const std::string& path) {
  if (marked(inaccessible_, path, true) || marked(readOnly_, path, true)) {
    return FileStatus::AccessDenied;
  }
  fs::path host;
  const Resolve r = resolve(path, host);
  if (r == Resolve::Found) return FileStatus::AlreadyExists;
  if (r == Resolve::BadPath) return FileStatus::Failed;
  std::error_code ec;
  // Only the last level is created; a missing parent gives NotFound.
  if (!fs::is_directory(host.parent_path(), ec)) return FileStatus::NotFound;
  return fs::create_directory(host, ec) ? FileStatus::Ok : FileStatus::Failed;
}

FileStatus HostFileSystem::readFile(const std::string& path, std::string& bytes) {
  // Cleared first, so every failure leaves `bytes` empty.
  bytes.clear();
  if (marked(inaccessible_, path, true)) return FileStatus::AccessDenied;
  fs::path host;
  if (resolve(path, host) != Resolve::Found) return FileStatus::NotFound;
  std::error_code ec;
  if (fs::is_directory(host, ec)) return FileStatus::AccessDenied;
  std::ifstream in(host, std::ios::binary);
  if (!in) return FileStatus::Failed;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    bytes.clear();
    return FileStatus::Failed;
  }
  return FileStatus::Ok;
}

// A missing target is accepted, with `host` naming where it will go; only a folder at the path or
// a missing parent folder stops the write.
FileStatus HostFileSystem::placeForWriting(const std::string& path, fs::path& host) const {
  if (marked(inaccessible_, path, true) || marked(readOnly_, path, true)) {
    return FileStatus::AccessDenied;
  }
  if (resolve(path, host) == Resolve::BadPath) return FileStatus::Failed;
  std::error_code ec;
  if (fs::is_directory(host, ec)) return FileStatus::AccessDenied;
  if (!fs::is_directory(host.parent_path(), ec)) return FileStatus::NotFound;
  return FileStatus::Ok;
}

FileStatus HostFileSystem::writeFile(const std::string& path, std::string_view bytes) {
  fs::path host;
  if (const FileStatus s = placeForWriting(path, host); s != FileStatus::Ok) return s;
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  if (!out) return FileStatus::Failed;
  // The file is already truncated; with 10 bytes wanted and 4 free, 4 are written, the budget
  // drops to 0, and the result is Failed.
  const size_t room = takeSpace(bytes.size());
  out.write(bytes.data(), static_cast<std::streamsize>(room));
  return out && room == bytes.size() ? FileStatus::Ok : FileStatus::Failed;
}

// Flushed at every write, as a Windows handle keeps nothing back: a test that reads the file
// while the stream is open sees every byte written so far. The file system must outlive it.
class HostFileSystem::HostAppendStream final : public AppendStream {
 public:
  HostAppendStream(HostFileSystem& files, std::ofstream out) : files_(files), out_(std::move(out)) {}

  FileStatus write(std::string_view bytes) override {
    const size_t room = files_.takeSpace(bytes.size());
    out_.write(bytes.data(), static_cast<std::streamsize>(room));
    out_.flush();
    return out_ && room == bytes.size() ? FileStatus::Ok : FileStatus::Failed;
  }

 private:
  HostFileSystem& files_;
  std::ofstream out_;
};

FileStatus HostFileSystem::openAppend(const std::string& path, std::unique_ptr<AppendStream>& stream) {
  // Counted even when the open fails; the reset means a failure leaves `stream` null.
  ++appendOpens_;
  stream.reset();
  fs::path host;
  if (const FileStatus s = placeForWriting(path, host); s != FileStatus::Ok) return s;
  // Append mode goes to the end of the file at every write, as FILE_APPEND_DATA does.
  std::ofstream out(host, std::ios::binary | std::ios::app);
  if (!out) return FileStatus::Failed;
  stream = std::make_unique<HostAppendStream>(*this, std::move(out));
  return FileStatus::Ok;
}

size_t HostFileSystem::takeSpace(size_t wanted) {
  // The maximum value stands for an unlimited budget that is never drawn down; otherwise the bytes
  // granted are subtracted.
  const size_t room = static_cast<size_t>(std::min<uint64_t>(wanted, freeSpace_));
  if (freeSpace_ != std::numeric_limits<uint64_t>::max()) freeSpace_ -= room;
  return room;
}

FileStatus HostFileSystem::writeNewFile(const std::string& path, std::string_view bytes) {
  if (marked(inaccessible_, path, true) || marked(readOnly_, path, true)) {
    return FileStatus::AccessDenied;
  }
  fs::path host;
  // Found covers a folder and a dangling link too: anything at the path.
  switch (resolve(path, host)) {
    case Resolve::Found: return FileStatus::AlreadyExists;
    case Resolve::BadPath: return FileStatus::Failed;
    case Resolve::Missing: break;
  }
  std::error_code ec;
  if (!fs::is_directory(host.parent_path(), ec)) return FileStatus::NotFound;
  // The look above is this stand-in's create-new; nothing races it in a test.
  bool ok = false;
  {
    std::ofstream out(host, std::ios::binary);
    if (!out) return FileStatus::Failed;
    const size_t room = takeSpace(bytes.size());
    out.write(bytes.data(), static_cast<std::streamsize>(room));
    out.close();
    ok = out && room == bytes.size();
  }
  if (ok) return FileStatus::Ok;
  // A short or failed write removes the file, so no partial new file remains.
  fs::remove(host, ec);
  return FileStatus::Failed;
}

FileStatus HostFileSystem::deleteFile(const std::string& path) {
  // Read-only is checked without prefix, so only a mark on the file itself blocks deletion, not a
  // mark on its folder.
  if (marked(inaccessible_, path, true) || marked(readOnly_, path, false)) {
    return FileStatus::AccessDenied;
  }
  fs::path host;
  if (resolve(path, host) != Resolve::Found) return FileStatus::NotFound;
  std::error_code ec;
  if (fs::is_directory(host, ec)) return FileStatus::AccessDenied;
  return fs::remove(host, ec) ? FileStatus::Ok : FileStatus::Failed;
}

FileStatus HostFileSystem::replaceFile(const std::string& from, const std::string& to) {
  // The target may be missing; as in deleteFile, only a read-only mark on the target itself
  // refuses the call.
  if (marked(inaccessible_, from, true) || marked(inaccessible_, to, true) || marked(readOnly_, to, false)) {
    return FileStatus::AccessDenied;
  }
  fs::path source, target;
  if (resolve(from, source) != Resolve::Found) return FileStatus::NotFound;
  if (resolve(to, target) == Resolve::BadPath) return FileStatus::Failed;
  std::error_code ec;
  if (fs::is_directory(target, ec)) return FileStatus::AccessDenied;
  fs::rename(source, target, ec);  // rename(2): one step, replacing
  return ec ? FileStatus::Failed : FileStatus::Ok;
}

PlacedFile HostFileSystem::placeInFolder(const std::string& folder, const std::string& path) {
  if (marked(inaccessible_, path, true) || marked(inaccessible_, folder, true)) {
    return PlacedFile::Unknown;
  }
  fs::path host;
  switch (resolve(path, host)) {
    case Resolve::Missing: return PlacedFile::Missing;
    case Resolve::BadPath: return PlacedFile::Unknown;
    case Resolve::Found: break;
  }
  std::error_code ec;
  // The link test comes before the regular-file test, so a link to a file is reported as Link
  // rather than followed.
  const fs::file_status status = fs::symlink_status(host, ec);
  if (ec) return PlacedFile::Unknown;
  if (fs::is_symlink(status)) return PlacedFile::Link;
  if (!fs::is_regular_file(status)) return PlacedFile::NotAFile;
  fs::path folderHost;
  if (resolve(folder, folderHost) != Resolve::Found) return PlacedFile::Outside;
  const fs::path real = fs::canonical(host, ec);
  if (ec) return PlacedFile::Unknown;
  const fs::path realFolder = fs::canonical(folderHost, ec);
  if (ec) return PlacedFile::Unknown;
  // Both sides are canonical, so a file counts as Inside only when its folder is exactly `folder`:
  // one in a subfolder, or reached through a linked folder that leads elsewhere, is Outside.
  return real.parent_path() == realFolder ? PlacedFile::Inside : PlacedFile::Outside;
}

FileStatus HostFileSystem::listFiles(const std::string& folder, const std::string& pattern,
                                     std::vector<std::string>& names) {
  names.clear();
  if (marked(inaccessible_, folder, true)) return FileStatus::AccessDenied;
  fs::path host;
  std::error_code ec;
  // A missing folder, or a file at that path, gives Ok with no names rather than an error.
  if (resolve(folder, host) != Resolve::Found || !fs::is_directory(host, ec)) return FileStatus::Ok;
  for (const auto& entry : fs::directory_iterator(host, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    // Hidden marks are matched exactly against the folder joined with the name; a mark on a folder
    // does not hide the files inside it.
    if (!matchesPattern(name, pattern) || marked(hidden_, joinPath(folder, name), false)) continue;
    names.push_back(name);
  }
  return FileStatus::Ok;
}

}  // namespace tarnwick
