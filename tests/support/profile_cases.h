/*
 * Holds one table of ro.ini reads and a few writes, meant to give identical answers from any
 * ProfileStore and FileSystem pair. Each read case starts from a deleted file and, when it has
 * content, writes that exact content first. It then compares ReadIniString with the expected text.
 * The write blocks check that WriteIniString creates the file and its section, replaces one key
 * while keeping the others, and fails without creating anything in a missing folder. The file is
 * deleted at the end, so the caller's folder is left without ro.ini.
 */
#pragma once
// One table of ro.ini cases, run against the portable profile store natively and against the
// real profile functions under Wine, so both give the program the same answers.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/profile.h"
#include "repair/settings_store.h"

namespace tarnwick::testing {

// The folder must already exist, because every case writes ro.ini directly inside it.
inline void runProfileCases(ProfileStore& profile, FileSystem& files, const std::string& folder) {
  const std::string ini = joinPath(folder, "ro.ini");
  struct ReadCase {
    const char* what;
    const char* file;  // nullptr: no ro.ini at all
    const char* section;
    const char* key;
    const char* expected;
  };
  // The value is 300 digits long, while the expected read is 254 digits, so a read longer than
  // that limit must be cut and not fail.
  const std::string longValue(300, '7');
  const std::string longFile = "[Records]\r\nErrorCount=" + longValue + "\r\n";
  const ReadCase reads[] = {
      {"missing file", nullptr, "Records", "ErrorCount", ""},
      {"missing section", "[Settings]\r\nBackupBeforeFix=1\r\n", "Records", "ErrorCount", ""},
      {"missing key", "[Records]\r\nFixedCount=3\r\n", "Records", "ErrorCount", ""},
      {"empty value", "[Records]\r\nErrorCount=\r\n", "Records", "ErrorCount", ""},
      {"spaces trimmed", "[Records]\r\nErrorCount=   42   \r\n", "Records", "ErrorCount", "42"},
      {"names without case", "[records]\r\nerrorcount=5\r\n", "Records", "ErrorCount", "5"},
      {"enclosing quotes dropped", "[Records]\r\nLastScanTime=\"2026/1/2 3:04:05\"\r\n", "Records",
       "LastScanTime", "2026/1/2 3:04:05"},
      {"second section", "[Settings]\r\nBackupBeforeFix=0\r\n[Records]\r\nFixedCount=9\r\n",
       "Records", "FixedCount", "9"},
      {"spaces around the equals sign", "[Settings]\r\nBackupBeforeFix = 1\r\n", "Settings",
       "BackupBeforeFix", "1"},
      {"long value cut to the buffer", longFile.c_str(), "Records", "ErrorCount",
       nullptr /* 254 sevens */},
  };
  for (const auto& c : reads) {
    SCOPED_TRACE(c.what);
    // Deleting first keeps one case's file from leaking into the next. The "missing file" case
    // relies on this.
    files.deleteFile(ini);
    if (c.file != nullptr) {
      ASSERT_EQ(files.writeFile(ini, c.file), FileStatus::Ok);
    }
    // A null expectation stands for the cut long value, since the table cannot hold a std::string.
    const std::string expected = c.expected != nullptr ? c.expected : std::string(254, '7');
    EXPECT_EQ(ReadIniString(profile, ini, c.section, c.key), expected);
  }

  {
    SCOPED_TRACE("a write creates the file with its section");
    files.deleteFile(ini);
    // The file does not exist before this call, so the write itself must create both the file and
    // the [Settings] header.
    EXPECT_TRUE(WriteIniString(profile, ini, "Settings", "BackupBeforeFix", "1"));
    std::string bytes;
    ASSERT_EQ(files.readFile(ini, bytes), FileStatus::Ok);
    EXPECT_NE(bytes.find("[Settings]"), std::string::npos);
    EXPECT_NE(bytes.find("BackupBeforeFix=1"), std::string::npos);
    EXPECT_EQ(ReadIniString(profile, ini, "Settings", "BackupBeforeFix"), "1");
  }
  {
    SCOPED_TRACE("a write replaces one key and keeps the rest");
    files.deleteFile(ini);
    ASSERT_EQ(files.writeFile(ini, "[Settings]\r\nBackupBeforeFix=0\r\n[Records]\r\nErrorCount=4\r\n"
                                   "FixedCount=5\r\nLastScanTime=then\r\n"),
              FileStatus::Ok);
    // Both an existing key and a new key are written, and then every other key in both sections is
    // read back unchanged.
    EXPECT_TRUE(WriteIniString(profile, ini, "Records", "FixedCount", "3"));
    EXPECT_TRUE(WriteIniString(profile, ini, "Records", "NewKey", "x"));
    EXPECT_EQ(ReadIniString(profile, ini, "Records", "FixedCount"), "3");
    EXPECT_EQ(ReadIniString(profile, ini, "Records", "ErrorCount"), "4");
    EXPECT_EQ(ReadIniString(profile, ini, "Records", "LastScanTime"), "then");
    EXPECT_EQ(ReadIniString(profile, ini, "Records", "NewKey"), "x");
    EXPECT_EQ(ReadIniString(profile, ini, "Settings", "BackupBeforeFix"), "0");
  }
  {
    SCOPED_TRACE("a write into a missing folder fails and creates nothing");
    const std::string nowhere = joinPath(joinPath(folder, "missing-folder"), "ro.ini");
    EXPECT_FALSE(WriteIniString(profile, nowhere, "Settings", "BackupBeforeFix", "1"));
    // A failed write must leave no partial file behind.
    EXPECT_EQ(files.pathState(nowhere), PathState::Missing);
  }
  files.deleteFile(ini);
}

}  // namespace tarnwick::testing
