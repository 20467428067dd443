// history.log during a repair: one line per repaired row, in list order, each in the file before
// the next value is deleted, through one open of the file for the whole repair.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "repair/messages.h"
#include "repair/repair.h"
#include "repair_fixture.h"

namespace tarnwick {
namespace {

using testing::PortableWorld;
using testing::RecordingObserver;
using testing::scanWorld;

constexpr const char* kHistory = "C:\\Tarnwick\\history.log";
constexpr int kValues = 6;

std::string valueName(int i) { return "v" + std::to_string(i); }
std::string dataText(int i) { return "C:\\Gone\\t" + std::to_string(i) + ".exe"; }

void setValues(PortableWorld& world) {
  for (int i = 0; i < kValues; ++i) {
    world.registry.setString(kHkeyCurrentUser, "Software\\Log", valueName(i), dataText(i));
  }
}

// The world's registry, with a look at the world at every deletion that went through.
class DeletionWitness final : public Registry {
 public:
  DeletionWitness(Registry& inner, std::function<void()> deleted)
      : inner_(inner), deleted_(std::move(deleted)) {}
  RegStatus deleteValue(const RegKey& k, std::u16string_view n) override {
    const RegStatus status = inner_.deleteValue(k, n);
    if (status == RegStatus::Ok) deleted_();
    return status;
  }
  RegStatus openKey(RootKey r, std::u16string_view p, RegAccess a, RegKey& out) override { return inner_.openKey(r, p, a, out); }
  RegStatus openSubKey(const RegKey& k, std::u16string_view n, RegAccess a, RegKey& out) override { return inner_.openSubKey(k, n, a, out); }
  RegStatus enumKey(const RegKey& k, uint32_t i, std::u16string& n) override { return inner_.enumKey(k, i, n); }
  RegStatus enumValue(const RegKey& k, uint32_t i, RegValueEntry& v) override { return inner_.enumValue(k, i, v); }
  RegStatus queryValue(const RegKey& k, std::u16string_view n, RegValue& v) override { return inner_.queryValue(k, n, v); }
  RegStatus createKey(RootKey r, std::u16string_view p, RegKey& out) override { return inner_.createKey(r, p, out); }
  RegStatus setValue(const RegKey& k, std::u16string_view n, uint32_t t, std::span<const uint8_t> d) override { return inner_.setValue(k, n, t, d); }
  RegStatus deleteKeyTree(RootKey r, std::u16string_view p) override { return inner_.deleteKeyTree(r, p); }
  std::vector<RegPlace> rootPlaces(RootKey r) override { return inner_.rootPlaces(r); }

 protected:
  void closeKey(std::uintptr_t) noexcept override {}  // the keys are the inner registry's

 private:
  Registry& inner_;
  std::function<void()> deleted_;
};

struct ForcedEnd {};

// Rows 0 to 5 in walk order; row 2 changed since the scan (skipped) and row 4 left out, so only
// rows 0, 1, 3 and 5 are deleted and logged. The repair is ended (an exception from the registry,
// as close as a test comes to the process being killed) right after a given deletion: the value
// of the row in hand is gone and its line not yet written, every earlier line must be there.
TEST(RepairHistoryLog, EveryLineIsInTheFileBeforeTheNextDeletionThroughOneOpen) {
  constexpr size_t kNever = 99;
  const std::vector<int> repairedRows = {0, 1, 3, 5};
  for (size_t endAfter : {kNever, size_t{1}, size_t{2}, size_t{4}}) {
    SCOPED_TRACE(endAfter);
    PortableWorld world;
    setValues(world);
    ErrorList list = scanWorld(world);
    ASSERT_EQ(list.size(), size_t{kValues});
    for (int i = 0; i < kValues; ++i) ASSERT_EQ(list.row(i).value, dataText(i));
    world.registry.setString(kHkeyCurrentUser, "Software\\Log", valueName(2), "C:\\Gone\\changed.exe");
    list.setLeftOut(4, true);

    std::vector<std::string> logAtDeletion;
    DeletionWitness witness(world.registry, [&] {
      logAtDeletion.push_back(world.readFile(kHistory));
      if (logAtDeletion.size() == endAfter) throw ForcedEnd{};
    });
    Ports ports{witness, world.files, world.profile, world.system, world.codePage};
    RecordingObserver observer;
    Repair repair(ports, observer);

    if (endAfter == kNever) {
      const RepairReport report = repair.run(list, BackupChoice::Never);
      EXPECT_EQ(report.repaired, 4u);
      EXPECT_EQ(report.skipped, 1u);
      EXPECT_FALSE(report.historyFailed);
    } else {
      EXPECT_THROW(repair.run(list, BackupChoice::Never), ForcedEnd);
    }

    const size_t deleted = std::min(endAfter, repairedRows.size());
    ASSERT_EQ(logAtDeletion.size(), deleted);
    std::string expected;
    for (size_t d = 0; d < deleted; ++d) {
      EXPECT_EQ(logAtDeletion[d], expected) << "at the deletion of row " << repairedRows[d];
      if (d + 1 < endAfter) expected += dataText(repairedRows[d]) + "\r\n";
    }
    EXPECT_EQ(world.readFile(kHistory), expected);
    // Opened once for the whole repair; never when it had nothing to log.
    EXPECT_EQ(world.files.appendOpens(), expected.empty() ? 0u : 1u);
    EXPECT_EQ(world.files.pathState(kHistory), expected.empty() ? PathState::Missing : PathState::Exists);
  }
}

// The drive fills up in the middle of a line and has room again two rows later: the user hears
// of it as before, the deletions stand, and the broken line does not swallow the next one, so
// every value that was logged whole is skipped by the next scan and only the other comes back.
TEST(RepairHistoryLog, AWriteThatFailsMidRepairIsReportedAndTheNextLineStandsAlone) {
  PortableWorld world;
  setValues(world);
  ErrorList list = scanWorld(world);
  ASSERT_EQ(list.size(), size_t{kValues});
  const std::string line0 = dataText(0) + "\r\n";
  world.files.setFreeSpace(line0.size() + 5);
  RecordingObserver observer;
  observer.onYield = [&] {
    if (observer.yields == 3) world.files.setFreeSpace(std::numeric_limits<uint64_t>::max());
  };
  Repair repair(world.ports(), observer);

  const RepairReport report = repair.run(list, BackupChoice::Never);

  EXPECT_EQ(report.repaired, size_t{kValues});
  EXPECT_TRUE(report.historyFailed);
  ASSERT_EQ(observer.messages.size(), 1u);
  EXPECT_EQ(observer.messages[0].text,
            std::to_string(kValues) + text::kErrorsRepaired + text::kLineBreak + text::kHistoryNotWritten);
  EXPECT_TRUE(observer.messages[0].failure);
  std::string expected = line0 + dataText(1).substr(0, 5) + "\r\n";
  for (int i = 2; i < kValues; ++i) expected += dataText(i) + "\r\n";
  EXPECT_EQ(world.readFile(kHistory), expected);
  EXPECT_EQ(world.files.appendOpens(), 1u);
  for (int i = 0; i < kValues; ++i) {
    EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "Software\\Log", valueName(i)));
  }

  setValues(world);
  const ErrorList again = scanWorld(world);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again.row(0).value, dataText(1));
}

}  // namespace
}  // namespace tarnwick
