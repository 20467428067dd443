/*
 * Portable helpers of the file-system port: readable status text, appending as open-write-close,
 * backslash path joining, and wildcard matching of upper-cased names over UTF-16 units.
 */
#include "platform/files.h"

#include "platform/text.h"

namespace tarnwick {

const char* fileStatusText(FileStatus status) {
  switch (status) {
    case FileStatus::Ok: return "ok";
    case FileStatus::NotFound: return "not found";
    case FileStatus::AccessDenied: return "access denied";
    case FileStatus::AlreadyExists: return "already exists";
    case FileStatus::Failed: return "failed";
  }
  return "failed";
}

FileStatus FileSystem::appendFile(const std::string& path, std::string_view bytes) {
  std::unique_ptr<AppendStream> stream;
  const FileStatus opened = openAppend(path, stream);
  // openAppend sets the stream only on Ok; any other status is returned unchanged.
  return opened == FileStatus::Ok ? stream->write(bytes) : opened;
}

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  // An empty folder gives the name alone; a trailing backslash is not doubled.
  if (!out.empty() && out.back() != '\\') out.push_back('\\');
  out.append(name);
  return out;
}

bool matchesPattern(std::string_view name, std::string_view pattern) {
  const std::u16string n = utf8ToUtf16(upperUtf8(name));
  const std::u16string p = utf8ToUtf16(upperUtf8(pattern));
  // Iterative wildcard match with one backtrack point for the last '*'.
  size_t ni = 0, pi = 0, star = std::u16string::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == u'?' || p[pi] == n[ni])) {
      ++ni;
      ++pi;
    } else if (pi < p.size() && p[pi] == u'*') {
      star = pi++;
      mark = ni;
    } else if (star != std::u16string::npos) {
      // Backtrack: the last '*' takes one more character. For "AB.REG" against "*.REG", '.' fails
      // on A and on B before matching at the third character.
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  return pi == p.size();
}

}  // namespace tarnwick
