#pragma once
// Profile files on a platform without the profile functions, over the file port: the same
// results the Windows calls give for the cases the program meets (see ProfileStore).
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace tarnwick {

class IniProfileStore final : public ProfileStore {
 public:
  IniProfileStore(FileSystem& files, const CodePage& codePage) : files_(files), codePage_(codePage) {}
  size_t getString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& defaultValue, size_t bufferSize, std::string& out) override;
  bool writeString(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& value) override;

 private:
  FileSystem& files_;
  const CodePage& codePage_;
};

}  // namespace tarnwick
