#pragma once
// Everything the window-free logic needs from the platform, handed around as one bundle.
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/system.h"

namespace tarnwick {

struct Ports {
  Registry& registry;
  FileSystem& files;
  ProfileStore& profile;
  SystemInfo& system;
  const CodePage& codePage;
};

}  // namespace tarnwick
