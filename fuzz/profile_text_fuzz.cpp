// ro.ini and history.log as the program reads and writes them, both files any bytes: the values
// of both sections, the backup setting's whole-number rule, the web-site rule, a write that must
// leave every other value as it was, and a whole scan, repair and scan again in which a repaired
// value that comes back is skipped by its history line. An input is the ini file, a value to
// store and the history file, in that order.
#include <fuzzer/FuzzedDataProvider.h>

#include <charconv>

#include "app/ad_line.h"
#include "fuzz_support.h"
#include "platform/codepage.h"
#include "platform/memory/fixed_system.h"
#include "platform/memory/ini_profile.h"
#include "platform/memory/memory_registry.h"
#include "repair/repair.h"
#include "repair/settings_store.h"
#include "scan/scan_session.h"

namespace tarnwick::fuzz {
namespace {

const Cp1252CodePage kCodePage;
const std::string kIni = "C:\\Tarnwick\\ro.ini";
const std::string kHistory = "C:\\Tarnwick\\history.log";
// A value the history cannot name yet: it comes from no line of the file.
const std::string kRepairedText = "C:\\Fuzz Gone\\repaired.exe";

struct IniKey {
  const char* section;
  const char* key;
};
constexpr IniKey kKeys[] = {{kSectionSettings, kKeyBackupBeforeFix}, {kSectionSettings, kKeyWebSite},
                            {kSectionRecords, kKeyLastScanTime},     {kSectionRecords, kKeyErrorCount},
                            {kSectionRecords, kKeyFixedCount}};

struct World {
  MemoryRegistry registry;
  MemoryFiles files;
  IniProfileStore profile{files, kCodePage};
  FixedSystemInfo system;
  Ports ports{registry, files, profile, system, kCodePage};
  World() { files.folders = {"C:", "C:\\Tarnwick", "C:\\windows", "C:\\windows\\system32"}; }
};

std::vector<std::string> readAll(World& w) {
  std::vector<std::string> values;
  for (const IniKey& k : kKeys) values.push_back(ReadIniString(w.profile, kIni, k.section, k.key));
  return values;
}

// The rule told in other words: an optional sign and decimal digits; zero, however written,
// is off; a number too large for any integer is no zero.
BackupBeforeFixReading expectedReading(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const char sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? text[0] : 0;
  if (sign != 0) text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != text.npos) return {true, false};
  unsigned long long n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return {true, false};
  return {n != 0, n == 0 || (n == 1 && sign != '-')};
}

void checkIniValue(const std::string& value) {
  FUZZ_CHECK(isUtf8(value));
  FUZZ_CHECK(utf8ToUtf16(value).size() <= 254);
  FUZZ_CHECK(value.find_first_of("\r\n") == value.npos);
  FUZZ_CHECK(value.find('\0') == value.npos);
  FUZZ_CHECK(value.empty() || (value.front() != ' ' && value.back() != ' '));
}

// What the program may store as a value and read back as itself.
bool storable(const std::string& value) {
  if (value.empty() || value.size() > 200 || !kCodePage.canHold(value)) return false;
  if (value.find_first_of(std::string("\r\n\0", 3)) != value.npos) return false;
  if (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' || value.back() == '\t') return false;
  if ((value.front() == '"' || value.front() == '\'')) return false;
  return true;
}

void checkIni(World& w, const std::string& toStore) {
  const std::vector<std::string> before = readAll(w);
  for (const auto& value : before) checkIniValue(value);

  const BackupBeforeFixReading reading = ReadBackupBeforeFixSetting(w.profile, kIni);
  const BackupBeforeFixReading expected = expectedReading(before[0]);
  FUZZ_CHECK(reading.on == expected.on && reading.valid == expected.valid);
  FUZZ_CHECK(ReadBackupBeforeFix(w.profile, kIni) == reading.on);
  const BackupBeforeFixReading direct = ReadBackupBeforeFixText(toStore);
  const BackupBeforeFixReading directExpected = expectedReading(toStore);
  FUZZ_CHECK(direct.on == directExpected.on && direct.valid == directExpected.valid);

  // The web site: only a plain http:// address of a host leads anywhere.
  const std::string site = readWebSite(w.ports);
  FUZZ_CHECK(site == kBuiltInWebSite || parseWebSite(before[1]) == site);
  FUZZ_CHECK(site.rfind("http://", 0) == 0 && site.find_first_of(" \t/?#@\\", 7) == site.npos);

  if (!storable(toStore)) return;
  // A write of one value reads back as written and leaves every other value as it was.
  for (size_t i = 0; i < std::size(kKeys); ++i) {
    World copy;
    copy.files = w.files;
    FUZZ_CHECK(WriteIniString(copy.profile, kIni, kKeys[i].section, kKeys[i].key, toStore));
    std::vector<std::string> after = readAll(copy);
    std::vector<std::string> want = before;
    want[i] = toStore;
    FUZZ_CHECK(after == want);
  }
}

class QuietScan final : public ScanObserver {};
class QuietRepair final : public RepairObserver {
 public:
  MessageAnswer showMessage(const Message&) override { return MessageAnswer::Ok; }
};

std::vector<Finding> scan(World& w) {
  QuietScan observer;
  ScanSession session(w.ports, observer);
  session.loadHistory();
  FUZZ_CHECK(session.start() == ScanStart::Started);
  return session.findings();
}

void setText(World& w, const std::string& name, const std::string& text) {
  w.registry.setRaw(kHkeyCurrentUser, "Software\\Fuzz", name, kRegSz,
                    textToUtf16leBytes(utf8ToUtf16(text), true));
}

// The history file's lines are data texts the scan passes over; a repair adds the texts it
// deleted, so that the same value, back again, is passed over too.
void checkHistory(World& w, std::string_view historyBytes) {
  std::set<std::string> history;
  std::vector<std::string> planted;
  for (auto& line : splitLines(kCodePage.fromNarrow(historyBytes))) {
    if (planted.size() < 4 && history.count(line) == 0 && line.find('\0') == line.npos) planted.push_back(line);
    history.insert(std::move(line));
  }
  for (size_t i = 0; i < planted.size(); ++i) setText(w, "h" + std::to_string(i), planted[i]);
  const bool repairedIsNew = history.count(kRepairedText) == 0;
  setText(w, "new", kRepairedText);

  const BackupBeforeFixReading setting = ReadBackupBeforeFixSetting(w.profile, kIni);
  const std::vector<Finding> found = scan(w);
  // Every planted text is a history line: only the new value may be listed.
  FUZZ_CHECK(found.size() == (repairedIsNew ? 1u : 0u));
  if (repairedIsNew) FUZZ_CHECK(found[0].value == kRepairedText);

  ErrorList list(found);
  QuietRepair observer;
  Repair repair(w.ports, observer);
  const std::vector<std::string> before = readAll(w);
  const RepairReport report = repair.run(list);
  FUZZ_CHECK(report.backedUp == setting.on);
  FUZZ_CHECK(report.repaired == found.size());
  FUZZ_CHECK(report.notLogged == 0 && !report.historyFailed && !report.recordsFailed);
  std::vector<std::string> want = before;
  want[4] = std::to_string(found.size());
  FUZZ_CHECK(readAll(w) == want);

  // Every value comes back; the history now names them all.
  for (size_t i = 0; i < planted.size(); ++i) setText(w, "h" + std::to_string(i), planted[i]);
  setText(w, "new", kRepairedText);
  FUZZ_CHECK(scan(w).empty());
}

}  // namespace
}  // namespace tarnwick::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarnwick;
  using namespace tarnwick::fuzz;
  FuzzedDataProvider input(data, size);
  World w;
  w.files.files[kIni] = input.ConsumeRandomLengthString(4096);
  const std::string toStore = input.ConsumeRandomLengthString(64);
  const std::string history = input.ConsumeRemainingBytesAsString();
  w.files.files[kHistory] = history;
  checkIni(w, toStore);
  checkHistory(w, history);
  return 0;
}
