#pragma once
// ro.ini in the application folder: one setting and three records. Every read and write of the
// file goes through these two functions.
#include <string>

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

// The stored `BackupBeforeFix` text taken as a whole number. Only "0" (or another spelling of
// zero) turns the backup off: the setting guards deletions, so a missing, empty, non-numeric or
// out-of-range value reads as 1.
bool BackupBeforeFixIsOn(const std::string& storedText);
// Reads `Settings`/`BackupBeforeFix` from the ini file and applies the reading above.
bool ReadBackupBeforeFix(ProfileStore& profile, const std::string& file);

}  // namespace tarnwick
