// Expandable values through the whole cycle in memory: listed by their expansion for their view
// with the file that is missing, backed up as hex(2), deleted only while their type still makes
// them broken, logged as stored, and restored to the very bytes.
#include <gtest/gtest.h>

#include "platform/text.h"
#include "repair/backup_manager.h"
#include "repair/repair.h"
#include "repair_fixture.h"

namespace tarnwick {
namespace {

using testing::PortableWorld;
using testing::RecordingObserver;
using testing::scanWorld;
using testing::setBackupSetting;

constexpr const char* kService = "SYSTEM\\CurrentControlSet\\Services\\GoneDriver";
constexpr const char* kNativeApp = "SOFTWARE\\Vendor\\App";
constexpr const char* kWowApp = "SOFTWARE\\Wow6432Node\\Vendor\\App";

std::vector<uint8_t> utf16(std::u16string_view text) { return textToUtf16leBytes(text, true); }

class ExpandableRepair : public ::testing::Test {
 protected:
  void SetUp() override {
    world.touch("C:\\windows\\system32\\here.dll");
    // Installed for 32-bit programs only: the 64-bit programs' reading of the same text misses it.
    world.touch("C:\\Program Files (x86)\\Only32\\app.exe");
    world.registry.setRaw(kHkeyLocalMachine, kService, "ImagePath", kRegExpandSz, service_);
    world.registry.setRaw(kHkeyLocalMachine, kNativeApp, "Path", kRegExpandSz, app_);
    world.registry.setRaw(kHkeyLocalMachine, kWowApp, "Path", kRegExpandSz, app_);
    world.registry.setString(kHkeyLocalMachine, kNativeApp, "Helper", "%SystemRoot%\\system32\\here.dll",
                             kRegExpandSz);
    world.registry.setString(kHkeyCurrentUser, "Software\\Vendor", "Cache", "%LOCALAPPDATA%\\gone.exe",
                             kRegExpandSz);
  }
  RegValue valueOf(const char* path, const char* name) {
    RegKey key;
    RegValue v;
    if (world.registry.openKey(kHkeyLocalMachine, utf8ToUtf16(path), RegAccess::Read, key) == RegStatus::Ok) {
      world.registry.queryValue(key, utf8ToUtf16(name), v);
    }
    return v;
  }

  PortableWorld world;
  RecordingObserver observer;
  const std::vector<uint8_t> service_ = utf16(u"%SystemRoot%\\System32\\drivers\\gone.sys");
  const std::vector<uint8_t> app_ = utf16(u"\"%ProgramFiles%\\Only32\\app.exe\" \"%1\"");
};

TEST_F(ExpandableRepair, ListsBacksUpRepairsAndRestoresTheExactBytes) {
  ErrorList list = scanWorld(world);
  ASSERT_EQ(list.size(), 2u);
  std::vector<std::string> rows;
  for (size_t i = 0; i < list.size(); ++i) {
    const Finding& f = list.row(i);
    EXPECT_EQ(f.type, kRegExpandSz);
    rows.push_back(f.key + "|" + f.value + "|" + f.missingFile);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "SOFTWARE\\Vendor\\App\\Path|\"%ProgramFiles%\\Only32\\app.exe\" \"%1\"|"
                      "C:\\Program Files\\Only32\\app.exe",
                      "SYSTEM\\CurrentControlSet\\Services\\GoneDriver\\ImagePath|"
                      "%SystemRoot%\\System32\\drivers\\gone.sys|C:\\windows\\System32\\drivers\\gone.sys"}));

  setBackupSetting(world, "1");
  Repair repair(world.ports(), observer);
  const RepairReport report = repair.run(list);
  ASSERT_EQ(report.outcome, RepairOutcome::Finished);
  EXPECT_EQ(report.repaired, 2u);
  const std::string backup = world.readFile(report.backup.path);
  // Type 2 as hex of its narrow text, "%SystemRoot%..." here.
  EXPECT_NE(backup.find("[HKEY_LOCAL_MACHINE\\" + std::string(kService) + "]\r\n"
                        "\"ImagePath\"=hex(2):25,53,79,73,74,65,6d,52,6f,6f,74,25,5c,"),
            std::string::npos)
      << backup;
  EXPECT_FALSE(world.registry.hasValue(kHkeyLocalMachine, kService, "ImagePath"));
  EXPECT_FALSE(world.registry.hasValue(kHkeyLocalMachine, kNativeApp, "Path"));
  EXPECT_TRUE(world.registry.hasValue(kHkeyLocalMachine, kWowApp, "Path"));
  // history.log holds the data as stored: the next scan compares that.
  EXPECT_EQ(world.readFile("C:\\Tarnwick\\history.log"),
            list.row(0).value + "\r\n" + list.row(1).value + "\r\n");

  const ImportReport restored = ImportRegBackup(world.ports(), report.backup.path);
  EXPECT_EQ(restored.status, ImportStatus::Restored);
  EXPECT_EQ(restored.valuesRestored, 2u);
  const RegValue service = valueOf(kService, "ImagePath");
  EXPECT_EQ(service.type, kRegExpandSz);
  EXPECT_EQ(service.data, service_);
  const RegValue app = valueOf(kNativeApp, "Path");
  EXPECT_EQ(app.type, kRegExpandSz);
  EXPECT_EQ(app.data, app_);
}

// The re-check before a deletion judges the value as it is now: the same text turned into a
// plain string is no longer expanded by its reader, so it no longer names the missing file.
TEST_F(ExpandableRepair, AValueWhoseTypeChangedSinceTheScanStays) {
  ErrorList list = scanWorld(world);
  ASSERT_EQ(list.size(), 2u);
  world.registry.setString(kHkeyLocalMachine, kService, "ImagePath",
                           "%SystemRoot%\\System32\\drivers\\gone.sys");
  setBackupSetting(world, "0");
  Repair repair(world.ports(), observer);
  const RepairReport report = repair.run(list);
  EXPECT_EQ(report.repaired, 1u);
  EXPECT_EQ(report.skipped, 1u);
  EXPECT_TRUE(world.registry.hasValue(kHkeyLocalMachine, kService, "ImagePath"));
  EXPECT_FALSE(world.registry.hasValue(kHkeyLocalMachine, kNativeApp, "Path"));
}

}  // namespace
}  // namespace tarnwick
