#pragma once
// What the fuzz targets share: a check that stops the run with the broken property named (the
// fuzzer keeps the input that did it), and files held in memory, so that every input reaches
// the program's own readers through the file port without touching the disk.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/text.h"

#define FUZZ_CHECK(condition)                                                                  \
  ((condition) ? static_cast<void>(0)                                                          \
               : ::tarnwick::fuzz::checkFailed(#condition, __FILE__, __LINE__))

namespace tarnwick::fuzz {

[[noreturn]] inline void checkFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, condition);
  std::abort();
}

inline std::string_view bytesOf(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// True when the text is well-formed UTF-8: what the program hands a window or a file as text.
inline bool isUtf8(std::string_view text) { return utf16ToUtf8(utf8ToUtf16(text)) == text; }

// Files and folders by exact path, each folder's parent taken as there. Enough for the readers
// and writers of ro.ini, history.log and backups; listing is not needed by the targets.
class MemoryFiles final : public FileSystem {
 public:
  class Appender final : public AppendStream {
   public:
    Appender(MemoryFiles& owner, std::string path) : owner_(owner), path_(std::move(path)) {}
    FileStatus write(std::string_view bytes) override {
      owner_.files[path_] += bytes;
      return FileStatus::Ok;
    }

   private:
    MemoryFiles& owner_;
    std::string path_;
  };

  std::map<std::string, std::string> files;
  std::set<std::string> folders;

  PathState pathState(const std::string& path) override {
    return files.count(path) != 0 || isDirectory(path) ? PathState::Exists : PathState::Missing;
  }
  bool isDirectory(const std::string& path) override { return folders.count(path) != 0; }
  FileStatus createDirectory(const std::string& path) override {
    if (files.count(path) != 0 || !folders.insert(path).second) return FileStatus::AlreadyExists;
    return FileStatus::Ok;
  }
  FileStatus readFile(const std::string& path, std::string& bytes) override {
    bytes.clear();
    const auto it = files.find(path);
    if (it == files.end()) return FileStatus::NotFound;
    bytes = it->second;
    return FileStatus::Ok;
  }
  FileStatus writeFile(const std::string& path, std::string_view bytes) override {
    files[path] = std::string(bytes);
    return FileStatus::Ok;
  }
  FileStatus writeNewFile(const std::string& path, std::string_view bytes) override {
    if (files.count(path) != 0 || folders.count(path) != 0) return FileStatus::AlreadyExists;
    return writeFile(path, bytes);
  }
  FileStatus openAppend(const std::string& path, std::unique_ptr<AppendStream>& stream) override {
    files.try_emplace(path);  // created at the open, as on disk
    stream = std::make_unique<Appender>(*this, path);
    return FileStatus::Ok;
  }
  FileStatus deleteFile(const std::string& path) override {
    return files.erase(path) != 0 ? FileStatus::Ok : FileStatus::NotFound;
  }
  FileStatus replaceFile(const std::string& from, const std::string& to) override {
    const auto it = files.find(from);
    if (it == files.end()) return FileStatus::NotFound;
    std::string bytes = std::move(it->second);
    files.erase(it);
    files[to] = std::move(bytes);
    return FileStatus::Ok;
  }
  PlacedFile placeInFolder(const std::string& folder, const std::string& path) override {
    return files.count(path) != 0 ? PlacedFile::Inside : PlacedFile::Missing;
  }
  FileStatus listFiles(const std::string&, const std::string&, std::vector<std::string>& names) override {
    names.clear();
    return FileStatus::Ok;
  }
};

}  // namespace tarnwick::fuzz
