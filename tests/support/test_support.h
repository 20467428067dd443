#pragma once
// Shared fixtures: a portable platform over an in-memory registry and a throwaway host folder.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/codepage.h"
#include "platform/memory/fixed_system.h"
#include "platform/memory/host_files.h"
#include "platform/memory/ini_profile.h"
#include "platform/memory/memory_registry.h"
#include "platform/ports.h"

namespace tarnwick::testing {

// A fresh folder under the system temp folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Everything a portable test needs: registry, files on drive C: in a temp folder (with the
// application folder C:\Tarnwick and the system folder C:\windows\system32 made), a profile
// store over those files, fixed system facts and the portable code page.
class PortableWorld {
 public:
  PortableWorld();
  Ports& ports() { return ports_; }
  // Creates a file (and its folders) on the portable drive, e.g. "C:\Apps\x.exe".
  void touch(const std::string& windowsPath, const std::string& bytes = {});
  std::string readFile(const std::string& windowsPath);
  // Names of the files in a folder that match a pattern ("ignore.txt*.new").
  std::vector<std::string> filesMatching(const std::string& folder, const std::string& pattern);

  TempDir dir;
  MemoryRegistry registry;
  HostFileSystem files;
  Cp1252CodePage codePage;
  IniProfileStore profile;
  FixedSystemInfo system;

 private:
  Ports ports_;
};

}  // namespace tarnwick::testing

#include <deque>
#include <optional>

#include "platform/console.h"

namespace tarnwick::testing {

// Captures what the command line prints and answers its questions from a script.
class StringConsole final : public Console {
 public:
  void out(std::string_view text) override { out_ += text; }
  void err(std::string_view text) override { err_ += text; }
  bool errIsTerminal() override { return terminal_; }
  std::optional<std::string> readLine() override {
    if (input_.empty()) return std::nullopt;
    std::string line = input_.front();
    input_.pop_front();
    return line;
  }
  std::string out_, err_;
  bool terminal_ = false;
  std::deque<std::string> input_;
};

}  // namespace tarnwick::testing
