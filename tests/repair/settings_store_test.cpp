#include "repair/settings_store.h"

#include <gtest/gtest.h>

#include "support/profile_cases.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

TEST(SettingsStore, ProfileCasesOnThePortableStore) {
  testing::PortableWorld world;
  testing::runProfileCases(world.profile, world.files, world.system.applicationFolder());
}

// Only "0" and "1" are ever written; anything else is read so that a backup is never dropped on
// a guess, and `valid` tells the display when the reading was such a fallback.
TEST(SettingsStore, BackupBeforeFixReadsEveryStoredText) {
  struct Case {
    const char* stored;
    bool on;
    bool valid;
  };
  const Case cases[] = {
      {"0", false, true},   {"00", false, true},  {"-0", false, true},
      {"+0", false, true},  {" 0 ", false, true}, {"0000000000000000000000", false, true},
      {"1", true, true},    {"01", true, true},   {"+1", true, true},
      {" 1", true, true},   {"-1", true, false},  {"2", true, false},
      {"10", true, false},  {"99999999999999999999", true, false},
      {"", true, false},    {" ", true, false},   {"-", true, false},
      {"abc", true, false}, {"0x1", true, false}, {"0x0", true, false},
      {"0.0", true, false}, {"1 0", true, false}, {"off", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.stored + "\"");
    const BackupBeforeFixReading reading = ReadBackupBeforeFixText(c.stored);
    EXPECT_EQ(reading.on, c.on);
    EXPECT_EQ(reading.valid, c.valid);
    EXPECT_EQ(BackupBeforeFixIsOn(c.stored), c.on);
  }
}

}  // namespace
}  // namespace tarnwick
