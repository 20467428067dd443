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

bool BackupBeforeFixIsOn(const std::string& storedText) {
  std::string_view digits = storedText;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  if (digits.empty()) return true;
  for (char c : digits) {
    if (c < '0' || c > '9') return true;
  }
  return digits.find_first_not_of('0') != std::string_view::npos;
}

bool ReadBackupBeforeFix(ProfileStore& profile, const std::string& file) {
  return BackupBeforeFixIsOn(ReadIniString(profile, file, kSectionSettings, kKeyBackupBeforeFix));
}

}  // namespace tarnwick
