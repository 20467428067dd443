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

}  // namespace
}  // namespace tarnwick
