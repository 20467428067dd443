#pragma once
// ro.ini in the application folder: one setting and three records. Every read and write of the
// file goes through these two functions.
#include <string>
#include <string_view>

#include "platform/profile.h"

namespace tarnwick {

inline constexpr const char* kIniFileName = "ro.ini";
inline constexpr const char* kSectionSettings = "Settings";
inline constexpr const char* kSectionRecords = "Records";
inline constexpr const char* kKeyBackupBeforeFix = "BackupBeforeFix";
inline constexpr const char* kKeyLastScanTime = "LastScanTime";
inline constexpr const char* kKeyErrorCount = "ErrorCount";
inline constexpr const char* kKeyFixedCount = "FixedCount";

// The value, cut to what a 255-character buffer holds, spaces trimmed at both ends; empty
// when the file, the section or the key is missing or the value is empty.
std::string ReadIniString(ProfileStore& profile, const std::string& file,
                          const std::string& section, const std::string& key);
// True when the platform reports the write done; the stored value is otherwise unchanged.
bool WriteIniString(ProfileStore& profile, const std::string& file, const std::string& section,
                    const std::string& key, const std::string& value);

// The stored `BackupBeforeFix` text taken as a whole number (spaces around it ignored, an
// optional sign, decimal digits). Only a number equal to zero turns the backup off: the setting
// guards deletions, so a missing, empty, non-numeric or out-of-range value reads as on. The
// program itself writes only "0" and "1"; `valid` says whether the text is a number equal to 0
// or 1, so that whoever shows the setting can say when it was read as on for want of a valid one.
struct BackupBeforeFixReading {
  bool on = true;
  bool valid = false;
};
BackupBeforeFixReading ReadBackupBeforeFixText(std::string_view storedText);
// The repair's and the check box's decision: ReadBackupBeforeFixText(storedText).on.
bool BackupBeforeFixIsOn(const std::string& storedText);
// Reads `Settings`/`BackupBeforeFix` from the ini file and applies the reading above.
bool ReadBackupBeforeFix(ProfileStore& profile, const std::string& file);
BackupBeforeFixReading ReadBackupBeforeFixSetting(ProfileStore& profile, const std::string& file);

}  // namespace tarnwick
