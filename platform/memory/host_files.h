#pragma once
// The file-system port over a host folder: drive X: is the folder <root>/X, and names are found
// without regard to case, as Windows finds them. Tests can mark paths hidden, read-only or
// inaccessible, which a root-run Linux test cannot arrange with permissions, and can fill the
// drive so that a write stops part-way.
#include <cstdint>
#include <filesystem>
#include <ios>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include "platform/files.h"

namespace tarnwick {

class HostFileSystem final : public FileSystem {
 public:
  explicit HostFileSystem(std::filesystem::path root);

  PathState pathState(const std::string& path) override;
  bool isDirectory(const std::string& path) override;
  FileStatus createDirectory(const std::string& path) override;
  FileStatus readFile(const std::string& path, std::string& bytes) override;
  FileStatus replaceFile(const std::string& from, const std::string& to) override;
  FileStatus writeFile(const std::string& path, std::string_view bytes) override;
  FileStatus writeNewFile(const std::string& path, std::string_view bytes) override;
  FileStatus openAppend(const std::string& path, std::unique_ptr<AppendStream>& stream) override;
  FileStatus deleteFile(const std::string& path) override;
  PlacedFile placeInFolder(const std::string& folder, const std::string& path) override;
  FileStatus listFiles(const std::string& folder, const std::string& pattern,
                       std::vector<std::string>& names) override;

  // The host path a Windows path maps to (existing components with their real case).
  std::filesystem::path hostPath(const std::string& path) const;
  void setHidden(const std::string& path);
  void setReadOnly(const std::string& path);
  // Every query at or below this path fails as "access denied".
  void setInaccessible(const std::string& path);
  // The drive takes only this many more bytes: a write that needs more writes what fits and
  // fails, as on a full disk.
  void setFreeSpace(uint64_t bytes) { freeSpace_ = bytes; }
  const std::filesystem::path& root() const { return root_; }
  uint64_t existenceQueries() const { return existenceQueries_; }
  // Calls of openAppend, whether they succeeded or not.
  uint64_t appendOpens() const { return appendOpens_; }

 private:
  class HostAppendStream;
  enum class Resolve { Found, Missing, BadPath };
  Resolve resolve(const std::string& path, std::filesystem::path& out) const;
  // Where a write to `path` goes, or why it cannot: the checks every writer makes first.
  FileStatus placeForWriting(const std::string& path, std::filesystem::path& host) const;
  bool marked(const std::set<std::string>& set, const std::string& path, bool prefix) const;
  // How many of `wanted` bytes the drive still takes; uses them up.
  size_t takeSpace(size_t wanted);

  std::filesystem::path root_;
  std::set<std::string> hidden_, readOnly_, inaccessible_;  // upper-cased Windows paths
  uint64_t existenceQueries_ = 0;
  uint64_t appendOpens_ = 0;
  uint64_t freeSpace_ = std::numeric_limits<uint64_t>::max();
};

}  // namespace tarnwick
