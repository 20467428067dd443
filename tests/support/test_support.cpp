/*
 * Creates a unique scratch folder under the system temp folder and removes it with everything
 * inside when the object is destroyed. PortableWorld maps Windows-style paths such as
 * "C:\Apps\x.exe" onto subfolders of that scratch folder, one per drive letter.
 */
#include "support/test_support.h"

#include <fstream>
#include <random>

namespace tarnwick::testing {

TempDir::TempDir() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  // create_directory returns false when the name already exists, so the loop draws new random
  // names until it creates a folder of its own.
  for (;;) {
    path_ = base / ("tarnwick-test-" + std::to_string(rd()));
    std::error_code ec;
    if (std::filesystem::create_directory(path_, ec)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// The members are built in declaration order, so dir exists before files uses its path, and ports_
// binds references to members that are already constructed.
PortableWorld::PortableWorld()
    : files(dir.path()),
      profile(files, codePage),
      ports_{registry, files, profile, system, codePage} {
  std::filesystem::create_directories(dir.path() / "C" / "Tarnwick");
  std::filesystem::create_directories(dir.path() / "C" / "windows" / "system32");
}

// "C:\Apps\here.exe" becomes dir/C/Apps/here.exe. The drive letter becomes a folder, the scan
// starts at index 3 to skip "C:\", and each part between backslashes is appended in turn.
void PortableWorld::touch(const std::string& windowsPath, const std::string& bytes) {
  std::filesystem::path host = dir.path() / std::string(1, windowsPath[0]);
  size_t start = 3;
  while (start <= windowsPath.size()) {
    size_t end = windowsPath.find('\\', start);
    if (end == std::string::npos) end = windowsPath.size();
    host /= windowsPath.substr(start, end - start);
    start = end + 1;
  }
  std::filesystem::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary) << bytes;
}

// A failed read is not reported and yields an empty string.
std::string PortableWorld::readFile(const std::string& windowsPath) {
  std::string bytes;
  files.readFile(windowsPath, bytes);
  return bytes;
}

std::vector<std::string> PortableWorld::filesMatching(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  files.listFiles(folder, pattern, names);
  return names;
}

}  // namespace tarnwick::testing
