/*
 * Tests how WriteNewBackupFile picks a name in the backup folder from a time stamp. It tries the
 * plain name first, then " (2)", " (3)" and so on, taking the lowest free number. Files in any
 * letter case and folders both count as taken, and no existing file is changed. The search ends
 * with NoFreeName after kMaxBackupFileNumber names, and a failed write leaves the folder empty.
 * The fixture's names() lists the folder as the host sees it, so a stray partial file would show
 * up.
 */
#include "repair/backup_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "support/test_support.h"

namespace tarnwick {
namespace {

using testing::PortableWorld;

constexpr const char* kFolder = "C:\\Tarnwick\\RegBackups";
// Semicolons stand where a clock time has colons, a character Windows does not allow in file
// names.
constexpr const char* kStamp = "2026-12-13 9;05";

std::string inFolder(const std::string& name) { return std::string(kFolder) + "\\" + name; }

class BackupFile : public ::testing::Test {
 protected:
  void SetUp() override { world.files.createDirectory(kFolder); }
  // Reads the host directory directly rather than through the program's file layer, sorted so
  // results do not depend on listing order.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(world.files.hostPath(kFolder))) {
      out.push_back(e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  PortableWorld world;
};

TEST_F(BackupFile, TakesTheNextFreeNameAndLeavesEveryOtherFileAsItWas) {
  struct Case {
    const char* label;
    std::vector<std::string> taken;  // files already in the folder
    std::vector<std::string> folders;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"an empty folder", {}, {}, "Backup (2026-12-13 9;05).reg"},
      {"the plain name taken", {"Backup (2026-12-13 9;05).reg"}, {}, "Backup (2026-12-13 9;05) (2).reg"},
      {"the plain name and (2) taken",
       {"Backup (2026-12-13 9;05).reg", "Backup (2026-12-13 9;05) (2).reg"}, {},
       "Backup (2026-12-13 9;05) (3).reg"},
      {"taken in another letter case", {"BACKUP (2026-12-13 9;05).REG"}, {}, "Backup (2026-12-13 9;05) (2).reg"},
      {"a folder of that name", {}, {"Backup (2026-12-13 9;05).reg"}, "Backup (2026-12-13 9;05) (2).reg"},
      {"a gap is filled", {"Backup (2026-12-13 9;05).reg", "Backup (2026-12-13 9;05) (3).reg"}, {},
       "Backup (2026-12-13 9;05) (2).reg"},
      {"another stamp's file is no clash", {"Backup (2026-12-13 9;06).reg"}, {}, "Backup (2026-12-13 9;05).reg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The fixture's folder outlives each case, so it is emptied and recreated first.
    std::filesystem::remove_all(world.files.hostPath(kFolder));
    world.files.createDirectory(kFolder);
    // Each old file holds its own name, so the check after the write proves that none was
    // overwritten.
    for (const auto& name : c.taken) world.touch(inFolder(name), "old " + name);
    for (const auto& name : c.folders) world.files.createDirectory(inFolder(name));

    const BackupFileResult r = WriteNewBackupFile(world.ports(), kFolder, kStamp, "new");
    EXPECT_EQ(r.status, BackupFileStatus::Written);
    EXPECT_EQ(r.fileStatus, FileStatus::Ok);
    EXPECT_EQ(r.path, inFolder(c.expected));
    EXPECT_EQ(world.readFile(r.path), "new");
    for (const auto& name : c.taken) EXPECT_EQ(world.readFile(inFolder(name)), "old " + name);
    // Exactly one new entry: nothing is left behind for the names that were tried and rejected.
    EXPECT_EQ(names().size(), c.taken.size() + c.folders.size() + 1);
  }
}

// The fault this guards against: two repairs in one minute wrote the same name, and the second
// backup replaced the first.
TEST_F(BackupFile, TwoBackupsWithOneStampKeepBoth) {
  const BackupFileResult first = WriteNewBackupFile(world.ports(), kFolder, kStamp, "first");
  const BackupFileResult second = WriteNewBackupFile(world.ports(), kFolder, kStamp, "second");
  ASSERT_EQ(first.status, BackupFileStatus::Written);
  ASSERT_EQ(second.status, BackupFileStatus::Written);
  EXPECT_NE(first.path, second.path);
  EXPECT_EQ(world.readFile(first.path), "first");
  EXPECT_EQ(world.readFile(second.path), "second");
}

TEST_F(BackupFile, GivesUpWhenEveryNameIsTaken) {
  // n = 1 must be the plain name, since otherwise the plain name would stay free and the write
  // would succeed.
  for (int n = 1; n <= kMaxBackupFileNumber; ++n) world.touch(inFolder(BackupFileName(kStamp, n)), "old");
  const BackupFileResult r = WriteNewBackupFile(world.ports(), kFolder, kStamp, "new");
  EXPECT_EQ(r.status, BackupFileStatus::NoFreeName);
  // On NoFreeName the path is the last name tried, and that file keeps its old content.
  EXPECT_EQ(r.path, inFolder("Backup (2026-12-13 9;05) (1000).reg"));
  EXPECT_EQ(names().size(), static_cast<size_t>(kMaxBackupFileNumber));
  EXPECT_EQ(world.readFile(r.path), "old");
}

TEST(BackupFileFailure, AFailedWriteLeavesNothingInTheFolder) {
  struct Case {
    const char* label;
    std::function<void(HostFileSystem&)> arrange;
    FileStatus fileStatus;
  };
  const std::vector<Case> cases = {
      // Room for part of the file: the part written must not stay behind as a backup.
      {"the disk fills up half-way", [](HostFileSystem& f) { f.setFreeSpace(4); }, FileStatus::Failed},
      {"a folder that refuses writing", [](HostFileSystem& f) { f.setReadOnly(kFolder); },
       FileStatus::AccessDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case gets a fresh world, since the free-space limit and the read-only mark would
    // otherwise carry over.
    PortableWorld world;
    world.files.createDirectory(kFolder);
    // Four bytes of free space is less than the content, so the write stops part-way.
    c.arrange(world.files);
    const BackupFileResult r =
        WriteNewBackupFile(world.ports(), kFolder, kStamp, "REGEDIT4\r\n[HKEY_CURRENT_USER\\K]\r\n");
    EXPECT_EQ(r.status, BackupFileStatus::WriteFailed);
    EXPECT_EQ(r.fileStatus, c.fileStatus);
    // Not a clash: no second name is tried.
    EXPECT_EQ(r.path, inFolder("Backup (2026-12-13 9;05).reg"));
    // No partial file may remain after either failure.
    EXPECT_TRUE(std::filesystem::is_empty(world.files.hostPath(kFolder)));
  }
}

}  // namespace
}  // namespace tarnwick
