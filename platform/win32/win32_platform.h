#pragma once
// The real platform's ports, built without exposing <windows.h> to their users.
#include <memory>

#include "platform/console.h"
#include "platform/ports.h"

namespace tarnwick {

std::unique_ptr<Registry> makeWin32Registry();
std::unique_ptr<FileSystem> makeWin32FileSystem();
std::unique_ptr<ProfileStore> makeWin32ProfileStore();
std::unique_ptr<SystemInfo> makeWin32SystemInfo();
std::unique_ptr<CodePage> makeWin32CodePage();
std::unique_ptr<Console> makeWin32Console();

// All ports of the running system in one owner.
class Win32Platform {
 public:
  Win32Platform();
  ~Win32Platform();
  Ports& ports() { return ports_; }
  Console& console() { return *console_; }

 private:
  std::unique_ptr<Registry> registry_;
  std::unique_ptr<FileSystem> files_;
  std::unique_ptr<ProfileStore> profile_;
  std::unique_ptr<SystemInfo> system_;
  std::unique_ptr<CodePage> codePage_;
  std::unique_ptr<Console> console_;
  Ports ports_;
};

}  // namespace tarnwick
