// The ignore list on the real file system (Wine): the window and the command line saving at
// once while one of them reads leave one writer's list whole, a reader rarely stops a save (it
// is retried) and no new file is left behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text.h"
#include "platform/win32/wide_win.h"
#include "platform/win32/win32_platform.h"
#include "support/ignore_writers.h"

namespace tarnwick {
namespace {

TEST(Win32IgnoreList, WritersAndAReaderAtOnceLeaveOneWholeList) {
  Win32Platform platform;
  Ports& real = platform.ports();
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  const std::string folder = fromWide(temp) + "TarnwickIgnore" + std::to_string(GetCurrentProcessId());
  std::filesystem::remove_all(std::filesystem::path(toWide(folder)));
  std::filesystem::create_directories(std::filesystem::path(toWide(folder)));
  RelocatedSystemInfo system(real.system, folder);
  Ports ports{real.registry, real.files, real.profile, system, real.codePage};

  IgnoreList first, second;
  for (int i = 0; i < 50; ++i) first.add({kHkeyCurrentUser, u"Software\\First", utf8ToUtf16(std::to_string(i))});
  second.add({kHkeyLocalMachine, u"Software\\Second", u"only"});
  const testing::AtOnce seen = testing::saveAtOnce(ports, first, second);
  // Never a torn list. Under Wine a replace waits for every open handle to go and a read can
  // meet the rename, so on a busy machine a save may give up after its retries (and says so)
  // and a read may fail: only rarely.
  EXPECT_EQ(seen.tornReads, 0) << "of " << seen.reads;
  EXPECT_LE(seen.failedSaves, 40);
  EXPECT_LE(seen.failedReads, seen.reads / 10);
  std::vector<std::string> left;
  real.files.listFiles(folder, "ignore.txt*.new", left);
  EXPECT_TRUE(left.empty());
  std::filesystem::remove_all(std::filesystem::path(toWide(folder)));
}

}  // namespace
}  // namespace tarnwick
