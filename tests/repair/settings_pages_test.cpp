/*
 * Checks the settings page's backup checkbox against ro.ini's Settings/BackupBeforeFix. It also
 * checks the records page refresh, which reads three Records keys and passes them to a RecordsView
 * with a yield between each.
 */
#include "repair/settings_pages.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace tarnwick {
namespace {

using testing::PortableWorld;

constexpr const char* kIni = "C:\\Tarnwick\\ro.ini";

// The box reads as on when ro.ini is missing or holds any text that does not read as zero, and
// Apply returns false when ro.ini cannot be written.
TEST(SettingsPage, ApplyStoresTheBoxAndLoadReadsItBack) {
  PortableWorld world;
  EXPECT_TRUE(LoadBackupCheckBox(world.ports()));  // no ro.ini: back up
  EXPECT_TRUE(ApplySettings(world.ports(), true));
  // Apply stores 1 or 0, creating the file with a Settings section and CRLF line ends.
  EXPECT_EQ(world.readFile(kIni), "[Settings]\r\nBackupBeforeFix=1\r\n");
  EXPECT_TRUE(ApplySettings(world.ports(), false));
  EXPECT_FALSE(LoadBackupCheckBox(world.ports()));
  world.profile.writeString(kIni, "Settings", "BackupBeforeFix", "yes please");
  EXPECT_TRUE(LoadBackupCheckBox(world.ports()));
  world.files.setReadOnly(kIni);
  EXPECT_FALSE(ApplySettings(world.ports(), false));
}

// Records each view call as text, so one vector shows the order of labels and yields.
struct Labels : RecordsView {
  void setLastScanTime(const std::string& t) override { events.push_back("time=" + t); }
  void setErrorCount(const std::string& t) override { events.push_back("errors=" + t); }
  void setFixedCount(const std::string& t) override { events.push_back("fixed=" + t); }
  void doEvents() override { events.push_back("yield"); }
  std::vector<std::string> events;
};

TEST(RecordsPage, ShowsTheThreeRecordsAsStoredInOrderWithTwoYields) {
  PortableWorld world;
  Labels empty;
  RefreshRecords(world.ports(), empty);
  // With no ro.ini, each label is set to an empty string.
  EXPECT_EQ(empty.events, (std::vector<std::string>{"time=", "yield", "errors=", "yield", "fixed="}));

  // ErrorCount is shown trimmed ("  12  " becomes "12"), while the time text passes through as
  // stored.
  world.touch(kIni, "[Records]\r\nLastScanTime=13.12.2026 09:05\r\nErrorCount=  12  \r\nFixedCount=3\r\n");
  Labels shown;
  RefreshRecords(world.ports(), shown);
  EXPECT_EQ(shown.events, (std::vector<std::string>{"time=13.12.2026 09:05", "yield", "errors=12",
                                                    "yield", "fixed=3"}));
}

}  // namespace
}  // namespace tarnwick
