#include "scan/scan_session.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace tarnwick {
namespace {

using testing::PortableWorld;

class Observer : public ScanObserver {
 public:
  void errorCountChanged(size_t count) override { counts.push_back(count); }
  void currentKeyChanged(const std::string& key) override { shown.push_back(key); }
  void scanFinished(int32_t reason) override { reasons.push_back(reason); }
  std::vector<size_t> counts;
  std::vector<std::string> shown;
  std::vector<int32_t> reasons;
};

TEST(ScanSession, ListsBrokenReferencesAndSkipsHistory) {
  PortableWorld world;
  world.touch("C:\\Apps\\here.exe");
  world.touch("C:\\Tarnwick\\history.log", "C:\\Old\\logged.exe\r\nsomething else\r\n");
  world.registry.setString(kHkeyCurrentUser, "Software\\A", "ok", "C:\\Apps\\here.exe");
  world.registry.setString(kHkeyCurrentUser, "Software\\A", "gone", "\"C:\\Apps\\gone.exe\" %1");
  world.registry.setString(kHkeyCurrentUser, "Software\\A", "C:\\Name\\x.exe", "C:\\Both\\y.dll");
  world.registry.setString(kHkeyCurrentUser, "Software\\A", "logged", "C:\\Old\\logged.exe");
  world.registry.setString(kHkeyLocalMachine, "Software\\B", "", "c:\\gone.sys");
  world.registry.setString(kHkeyLocalMachine, "Software\\B", "multi", "C:\\Apps\\here.exe");
  Observer obs;
  ScanSession session(world.ports(), obs);
  session.loadHistory();
  EXPECT_EQ(session.historySize(), 2u);
  ASSERT_EQ(session.start(), ScanStart::Started);

  std::vector<std::string> rows;
  for (const auto& f : session.findings()) rows.push_back(f.errorType + "|" + f.root + "|" + f.key + "|" + f.value);
  const std::vector<std::string> expected = {
      "VALUE VALUE|HKEY_CURRENT_USER|Software\\A\\gone|\"C:\\Apps\\gone.exe\" %1",
      "VALUE NAME|HKEY_CURRENT_USER|Software\\A\\C:\\Name\\x.exe|C:\\Both\\y.dll",
      "VALUE VALUE|HKEY_CURRENT_USER|Software\\A\\C:\\Name\\x.exe|C:\\Both\\y.dll",
      "VALUE VALUE|HKEY_LOCAL_MACHINE|Software\\B\\|c:\\gone.sys"};
  EXPECT_EQ(rows, expected);
  // The parts survive a backslash in the value name.
  EXPECT_EQ(session.findings()[1].id.keyPath, u"Software\\A");
  EXPECT_EQ(session.findings()[1].id.valueName, u"C:\\Name\\x.exe");
  // The count is refreshed for the skipped report too: 0 at start, 1, 2, 3, 3 (skipped), 4.
  EXPECT_EQ(obs.counts, (std::vector<size_t>{0, 1, 2, 3, 3, 4}));
  EXPECT_EQ(obs.reasons, std::vector<int32_t>{0});
}

TEST(ScanSession, ThrottlesTheCurrentKeyToTenTimesASecond) {
  PortableWorld world;
  for (int i = 0; i < 5; ++i) world.registry.addKey(kHkeyCurrentUser, "K" + std::to_string(i));
  struct Ticking : Observer {
    FixedSystemInfo* clock = nullptr;
    void doEvents() override { clock->seconds_ += 0.03; }
  } obs;
  obs.clock = &world.system;
  ScanSession session(world.ports(), obs);
  session.start();
  // Two yields per key (its read, then its own empty list) advance the clock 0.06 s a key:
  // K0 at 0.03 is shown, K1 at 0.09 is too soon, K2 at 0.15 is shown, and so on.
  EXPECT_EQ(obs.shown, (std::vector<std::string>{"HKEY_CURRENT_USER\\K0", "HKEY_CURRENT_USER\\K2",
                                                 "HKEY_CURRENT_USER\\K4"}));
  EXPECT_EQ(session.keysWalked(), 5u);
}

TEST(ScanSession, RefusesToScanWithoutASystemDrive) {
  PortableWorld world;
  world.system.systemDirectory_ = "";
  Observer obs;
  ScanSession session(world.ports(), obs);
  EXPECT_EQ(session.start(), ScanStart::NoSystemDrive);
  EXPECT_TRUE(obs.reasons.empty());
}

}  // namespace
}  // namespace tarnwick
