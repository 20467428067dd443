/*
 * Reads and writes ro.ini through the platform's profile store, and turns the stored backup text
 * into an on/off decision. Reads are cut at the first NUL and trimmed. The backup reading is on by
 * default and goes off only for a zero.
 */
#include "repair/settings_store.h"

#include "platform/text.h"

namespace tarnwick {

std::string ReadIniString(ProfileStore& profile, const std::string& file,
                          const std::string& section, const std::string& key) {
  std::string buffer;
  // A zero-length result covers a missing file, section or key and an empty value alike, since the
  // default passed in is empty.
  if (profile.getString(file, section, key, "", 255, buffer) == 0) return {};
  return trimSpaces(buffer.substr(0, buffer.find('\0')));
}

bool WriteIniString(ProfileStore& profile, const std::string& file, const std::string& section,
                    const std::string& key, const std::string& value) {
  return profile.writeString(file, section, key, value);
}

BackupBeforeFixReading ReadBackupBeforeFixText(std::string_view storedText) {
  const std::string trimmed = trimSpaces(storedText);
  std::string_view digits = trimmed;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '+' || negative)) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return {true, false};
  }
  const size_t first = digits.find_first_not_of('0');
  // For example, "-000" has no nonzero digit, so it reads as off and valid.
  if (first == std::string_view::npos) return {false, true};  // a zero, however spelt
  // Leading zeros are skipped, so "001" is valid and on; "2" or "-1" stay on but are not valid.
  const bool one = !negative && digits.substr(first) == "1";
  return {true, one};
}

bool BackupBeforeFixIsOn(const std::string& storedText) {
  return ReadBackupBeforeFixText(storedText).on;
}

bool ReadBackupBeforeFix(ProfileStore& profile, const std::string& file) {
  return ReadBackupBeforeFixSetting(profile, file).on;
}

BackupBeforeFixReading ReadBackupBeforeFixSetting(ProfileStore& profile, const std::string& file) {
  return ReadBackupBeforeFixText(ReadIniString(profile, file, kSectionSettings, kKeyBackupBeforeFix));
}

}  // namespace tarnwick
