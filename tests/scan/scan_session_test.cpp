/*
 * Runs ScanSession over a PortableWorld and checks what it reports. Each test fills the in-memory
 * registry and the portable drive, calls start(), then compares the findings, the observer's
 * recorded callbacks and the session's counters with fixed expectations. The first test covers
 * broken paths in value names and data, and reports skipped because they are in the history file.
 * The second covers the throttling of the current key against a clock that the observer's doEvents
 * advances. The third covers roots that alias each other, checked against the raw cRegSearch walk.
 * The last covers refusal when there is no system drive.
 */
#include "scan/scan_session.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/test_support.h"

namespace tarnwick {
namespace {

using testing::PortableWorld;

// Records every callback in call order, so a test can compare whole sequences and not just the
// last value.
class Observer : public ScanObserver {
 public:
  void errorCountChanged(size_t count) override { counts.push_back(count); }
  void currentKeyChanged(const std::string& key) override { shown.push_back(key); }
  void scanFinished(int32_t reason) override { reasons.push_back(reason); }
  std::vector<size_t> counts;
  std::vector<std::string> shown;
  std::vector<int32_t> reasons;
};

// Only missing targets are listed. "ok" and "multi" point at a touched file. "logged" names a path
// from history.log. The value named C:\Name\x.exe is broken in both its name and its data, so it
// gives two rows. The HKLM default value shows as the key path with a trailing backslash.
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
  // Both lines of history.log count, including "something else", which is not a path.
  EXPECT_EQ(session.historySize(), 2u);
  ASSERT_EQ(session.start(), ScanStart::Started);

  std::vector<std::string> rows;
  // The key column is the key path and the value name joined by a backslash, so the parts cannot
  // be recovered from it alone.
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
  // Exactly one scanFinished arrives, with reason 0, after the whole walk.
  EXPECT_EQ(obs.reasons, std::vector<int32_t>{0});
}

TEST(ScanSession, ThrottlesTheCurrentKeyToTenTimesASecond) {
  PortableWorld world;
  for (int i = 0; i < 5; ++i) world.registry.addKey(kHkeyCurrentUser, "K" + std::to_string(i));
  // Each yield the session gives the UI moves the fixed clock on by 0.03 s, which makes the
  // throttle deterministic.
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
  // Every key is still read, even though only three of the five were shown.
  EXPECT_EQ(session.keysWalked(), 5u);
}

// Roots that are views of one another: each physical value is listed once, under the first root
// of the table that reaches it, and the keys another root has read are not read again. The
// engine's own walk (no skipping) still lists every name, as its tests show.
TEST(ScanSession, EachValueOnceWhereRootsAreViewsOfEachOther) {
  // The current user's hive name under HKEY_USERS, which the aliases below point at.
  const std::u16string sid = u"S-1-5-21-1";
  struct Case {
    const char* name;
    std::function<void(MemoryRegistry&)> layout;
    std::vector<std::string> rows;  // root|key
    uint64_t skipped;
  };
  const Case cases[] = {
      {"the user's keys under HKEY_CURRENT_USER and HKEY_USERS\\<SID>",
       [&](MemoryRegistry& r) {
         r.aliasRoot(kHkeyCurrentUser, kHkeyUsers, sid);
         r.setString(kHkeyCurrentUser, "Software\\A", "v", "C:\\Gone\\a.exe");
       },
       {"HKEY_CURRENT_USER|Software\\A\\v"},
       1},
      {"the machine classes under HKEY_CLASSES_ROOT and HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes",
       [&](MemoryRegistry& r) {
         r.aliasRoot(kHkeyClassesRoot, kHkeyLocalMachine, u"SOFTWARE\\Classes");
         // The value is written through HKLM, but HKEY_CLASSES_ROOT comes first in the table that
         // reaches it, so it is listed there.
         r.setString(kHkeyLocalMachine, "Software\\Classes\\CLSID\\{1}", "", "C:\\Gone\\c.dll");
         r.setString(kHkeyLocalMachine, "Software\\Other", "v", "C:\\Gone\\o.exe");
       },
       {"HKEY_CLASSES_ROOT|CLSID\\{1}\\", "HKEY_LOCAL_MACHINE|SOFTWARE\\Other\\v"},  // the name as first made
       1},
      {"a user classes key seen through HKEY_CLASSES_ROOT, HKEY_USERS and a link of HKEY_CURRENT_USER",
       [&](MemoryRegistry& r) {
         r.aliasRoot(kHkeyCurrentUser, kHkeyUsers, sid);
         r.aliasRoot(kHkeyClassesRoot, kHkeyUsers, sid + u"_Classes");
         r.setString(kHkeyUsers, "S-1-5-21-1_Classes\\.xyz", "", "C:\\Gone\\x.exe");
         r.addKey(kHkeyUsers, "S-1-5-21-1\\Software");
         // The link makes a third path to the same classes key, so two keys are skipped as aliases
         // instead of one.
         r.addLink(kHkeyCurrentUser, u"Software\\Classes", kHkeyUsers, sid + u"_Classes");
       },
       {"HKEY_CLASSES_ROOT|.xyz\\"},
       2},
      {"the current hardware profile under HKEY_LOCAL_MACHINE and HKEY_CURRENT_CONFIG",
       [&](MemoryRegistry& r) {
         // Here HKLM comes before HKEY_CURRENT_CONFIG, so a value written through the config root
         // is listed under the long HKLM path.
         r.aliasRoot(kHkeyCurrentConfig, kHkeyLocalMachine, u"SYSTEM\\ControlSet001\\Hardware Profiles\\0001");
         r.setString(kHkeyCurrentConfig, "Software\\Fonts", "f", "C:\\Gone\\f.fon.exe");
       },
       {"HKEY_LOCAL_MACHINE|SYSTEM\\ControlSet001\\Hardware Profiles\\0001\\Software\\Fonts\\f"},
       1},
      {"another user's hive stays under HKEY_USERS",
       [&](MemoryRegistry& r) {
         r.aliasRoot(kHkeyCurrentUser, kHkeyUsers, sid);
         // A second SID with no alias reaches this hive only through HKEY_USERS, and it is still
         // read once.
         r.setString(kHkeyUsers, "S-1-5-21-2\\Software\\B", "v", "C:\\Gone\\b.exe");
       },
       {"HKEY_USERS|S-1-5-21-2\\Software\\B\\v"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortableWorld world;
    c.layout(world.registry);
    Observer obs;
    ScanSession session(world.ports(), obs);
    ASSERT_EQ(session.start(), ScanStart::Started);
    std::vector<std::string> rows;
    for (const auto& f : session.findings()) rows.push_back(f.root + "|" + f.key);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(session.keysSkippedAsAliases(), c.skipped);

    // The engine's own walk reads every name, so it reads more keys and lists the aliases again.
    struct Count final : RegSearchEvents {
      void SearchFound(const std::string&, const std::string&, const std::string&, int32_t, const FoundDetail&) override {}
      void SearchFinished(int32_t) override {}
      void SearchKeyChanged(const std::string&) override { ++keys; }
      uint64_t keys = 0;
    } raw;
    // The engine with value names and data searched for "C:" gets one SearchKeyChanged per key it
    // reads. Reading each aliased key again must push that count above the session's keysWalked.
    cRegSearch engine(world.registry, world.codePage, raw);
    engine.setSearchFlags(kSearchValueNames | kSearchValueData);
    engine.setSearchString("C:");
    engine.DoSearch();
    EXPECT_GT(raw.keys, session.keysWalked());
  }
}

TEST(ScanSession, RefusesToScanWithoutASystemDrive) {
  PortableWorld world;
  // An empty system directory leaves no drive to check paths on. start() returns before scanning,
  // so no scanFinished is ever sent.
  world.system.systemDirectory_ = "";
  Observer obs;
  ScanSession session(world.ports(), obs);
  EXPECT_EQ(session.start(), ScanStart::NoSystemDrive);
  EXPECT_TRUE(obs.reasons.empty());
}

}  // namespace
}  // namespace tarnwick
