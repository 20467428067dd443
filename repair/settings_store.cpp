#include "repair/settings_store.h"

#include "platform/text.h"

namespace tarnwick {

std::string ReadIniString(ProfileStore& profile, const std::string& file,
                          const std::string& section, const std::string& key) {
  std::string buffer;
  if (profile.getString(file, section, key, "", 255, buffer) == 0) return {};
  return trimSpaces(buffer.substr(0, buffer.find('\0')));
}

bool WriteIniString(ProfileStore& profile, const std::string& file, const std::string& section,
                    const std::string& key, const std::string& value) {
  return profile.writeString(file, section, key, value);
}

}  // namespace tarnwick
