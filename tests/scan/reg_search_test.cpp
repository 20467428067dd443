#include "scan/reg_search.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/text.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

// Records every event as one line, in order, and lets a test act inside the handlers.
class Recorder : public RegSearchEvents {
 public:
  void SearchFound(const std::string& sRootKey, const std::string& sKey, const std::string& sValue,
                   int32_t lFound, const FoundDetail& detail) override {
    log.push_back("found " + sRootKey + "|" + sKey + "|" + sValue + "|" + std::to_string(lFound));
    details.push_back({utf16ToUtf8(detail.keyPath), utf16ToUtf8(detail.valueName)});
    exact.push_back({detail.root, std::u16string(detail.keyPath), std::u16string(detail.valueName)});
    if (onFound) onFound(sKey);
  }
  void SearchFinished(int32_t lReason) override {
    log.push_back("finished " + std::to_string(lReason));
  }
  void SearchKeyChanged(const std::string& sFullKeyName) override {
    log.push_back("key " + sFullKeyName);
  }
  void SearchProgress(const WalkProgress& progress) override { shares.push_back(walkShareDone(progress)); }
  void DoEvents() override {
    ++yields;
    if (onYield) onYield();
  }
  std::vector<std::optional<double>> shares;  // the estimate at every progress report
  std::vector<std::string> log;
  std::vector<std::pair<std::string, std::string>> details;
  std::vector<ValueIdentity> exact;
  std::function<void(const std::string&)> onFound;
  std::function<void()> onYield;
  int yields = 0;
};

class RegSearchTest : public ::testing::Test {
 protected:
  MemoryRegistry reg;
  Cp1252CodePage cp;
  Recorder rec;
  cRegSearch search{reg, cp, rec};

  void run(RootKey root, std::string subKey, std::string text, int32_t flags) {
    search.setRootKey(root);
    search.setSubKey(std::move(subKey));
    search.setSearchString(std::move(text));
    search.setSearchFlags(flags);
    search.DoSearch();
  }
};

TEST_F(RegSearchTest, AllRootsWalkDepthFirstAndNeverTestRootValues) {
  reg.setString(kHkeyCurrentUser, "", "RootValue", "C:\\x.exe");  // held by the root itself
  reg.setString(kHkeyClassesRoot, "A", "v", "c:\\a.exe");
  reg.setString(kHkeyClassesRoot, "A\\Sub", "w", "none");
  reg.addKey(kHkeyClassesRoot, "B");
  reg.setString(kHkeyCurrentUser, "Software", "", "C:\\d.dll");
  run(0, "", "C:", 3);
  const std::vector<std::string> expected = {
      "key HKEY_CLASSES_ROOT\\A",
      "found HKEY_CLASSES_ROOT|A\\v|c:\\a.exe|2",
      "key HKEY_CLASSES_ROOT\\A\\Sub",
      "key HKEY_CLASSES_ROOT\\B",
      "key HKEY_CURRENT_USER\\Software",
      "found HKEY_CURRENT_USER|Software\\|C:\\d.dll|2",  // default value: the key text ends in "\"

      "finished 0"};
  EXPECT_EQ(rec.log, expected);
}

// The estimate of an all-roots walk: every root weighs the same, and within the root being
// walked every top-level key.
TEST(WalkShareDone, EstimatesFromRootsAndTopLevelKeys) {
  struct Case {
    WalkProgress progress;
    std::optional<double> share;
  };
  const Case cases[] = {
      {{0, 7, 0, 0, false}, std::nullopt},  // the first root's keys not counted yet
      {{0, 0, 0, 0, false}, std::nullopt},  // nothing to walk
      {{0, 7, 0, 10, true}, 0.0},
      {{0, 7, 5, 10, true}, 0.5 / 7},
      {{2, 7, 3, 4, true}, 2.75 / 7},
      {{2, 7, 0, 0, false}, 2.0 / 7},  // a root that could not be counted: the roots behind the walk
      {{2, 7, 9, 4, true}, 3.0 / 7},   // keys made since the count: never past the root's end
      {{3, 7, 0, 0, true}, 3.0 / 7},   // a root without subkeys
      {{7, 7, 0, 0, false}, 1.0},
      {{7, 7, 5, 10, true}, 1.0},
      {{9, 7, 0, 0, false}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.progress.rootsDone) + " " + std::to_string(c.progress.topKeysDone) + "/" +
                 std::to_string(c.progress.topKeys));
    const std::optional<double> share = walkShareDone(c.progress);
    ASSERT_EQ(share.has_value(), c.share.has_value());
    if (share) EXPECT_NEAR(*share, *c.share, 1e-12);
  }
}

// Reports come as the walk enters each root (its top-level keys counted), each top-level key and
// the end of each root; deeper keys and absent roots report nothing, and the estimate only grows.
TEST_F(RegSearchTest, AllRootsWalkReportsItsProgressByRootAndTopLevelKey) {
  reg.setString(kHkeyClassesRoot, "A", "v", "x");
  reg.setString(kHkeyClassesRoot, "B\Deep\Deeper", "v", "x");
  reg.setString(kHkeyCurrentUser, "S\Deep", "v", "x");
  for (const char* key : {"W", "X", "Y", "Z"}) reg.setString(kHkeyLocalMachine, key, "v", "x");
  run(0, "", "nothing", kSearchValueData);
  // In sevenths: HKCR (2 keys), HKCU (1), HKLM (4), HKU, HKPD and HKCC empty, HKDD not there.
  const std::vector<double> sevenths = {0, 0, 0.5, 1, 1, 1, 2, 2, 2, 2.25, 2.5, 2.75, 3, 3, 4, 4, 5, 5, 6, 7};
  ASSERT_EQ(rec.shares.size(), sevenths.size());
  for (size_t i = 0; i < sevenths.size(); ++i) {
    ASSERT_TRUE(rec.shares[i].has_value()) << i;
    EXPECT_NEAR(*rec.shares[i] * 7, sevenths[i], 1e-9) << i;
  }
}

TEST_F(RegSearchTest, StartKeyValuesComeFirstAndRootValueKeyStartsWithBackslash) {
  reg.setString(kHkeyCurrentUser, "Software\\Demo", "C: name", "C:\\x.exe");
  reg.setString(kHkeyCurrentUser, "Software\\Demo\\Child", "v", "C:\\y.exe");
  run(kHkeyCurrentUser, "Software\\Demo", "c:", 3);
  const std::vector<std::string> expected = {
      "found HKEY_CURRENT_USER|Software\\Demo\\C: name|C:\\x.exe|1",
      "found HKEY_CURRENT_USER|Software\\Demo\\C: name|C:\\x.exe|2",
      "key HKEY_CURRENT_USER\\Software\\Demo\\Child",
      "found HKEY_CURRENT_USER|Software\\Demo\\Child\\v|C:\\y.exe|2",
      "finished 0"};
  EXPECT_EQ(rec.log, expected);

  rec.log.clear();
  reg.setString(kHkeyLocalMachine, "", "top", "C:\\z.exe");
  run(kHkeyLocalMachine, "", "C:", 2);
  EXPECT_EQ(rec.log.front(), "found HKEY_LOCAL_MACHINE|\\top|C:\\z.exe|2");
}

TEST_F(RegSearchTest, SubkeyNamesAreTestedUnderAnyFlagsButValuesOnlyWhenAsked) {
  reg.setString(kHkeyCurrentUser, "Has C: inside\\x", "v", "C:\\x.exe");
  run(kHkeyCurrentUser, "", "c:", 0);
  const std::vector<std::string> expected = {"key HKEY_CURRENT_USER\\Has C: inside",
                                             "found HKEY_CURRENT_USER|Has C: inside|*|0",
                                             "key HKEY_CURRENT_USER\\Has C: inside\\x",
                                             "finished 0"};
  EXPECT_EQ(rec.log, expected);
  EXPECT_EQ(rec.details[0].first, "Has C: inside");
}

TEST_F(RegSearchTest, MatchRules) {
  struct Case {
    const char* search;
    int32_t flags;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"abc", 4, "ABC", true},    {"abc", 4, "xabc", false}, {"", 4, "", true},
      {"", 4, "a", false},        {"", 0, "a", true},        {"", 0, "", false},
      {"Ab", 0, "xxaBxx", true},  {"é", 0, "CAFÉ", true},    {"C:", 0, "c;", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.search) + " / " + c.name);
    search.setSearchString(c.search);
    search.setSearchFlags(c.flags);
    if (std::string(c.name).empty()) {
      // An empty text can only be a default value's name or an empty data text.
      MemoryRegistry r;
      Recorder events;
      cRegSearch s(r, cp, events);
      r.setString(kHkeyCurrentUser, "K", "", "data");
      s.setRootKey(kHkeyCurrentUser);
      s.setSubKey("K");
      s.setSearchString(c.search);
      s.setSearchFlags(c.flags | 1);
      s.DoSearch();
      EXPECT_EQ(events.log.size() == 2, c.matches);
    } else {
      EXPECT_EQ(search.IsMatch(c.name), c.matches);
    }
  }
}

TEST_F(RegSearchTest, DataTexts) {
  struct Case {
    uint32_t type;
    std::vector<uint8_t> data;
    const char* text;
  };
  auto wide = [](std::u16string s) { return textToUtf16leBytes(s, true); };
  const Case cases[] = {
      {kRegSz, wide(u"C:\\a.exe"), "C:\\a.exe"},
      {kRegSz, {}, ""},
      {kRegMultiSz, wide(std::u16string(u"one\0two\0", 8)), "one"},
      {kRegBinary, {0x4A, 0x00, 0xFF}, "4A 00 FF"},
      {kRegBinary, {}, "00"},
      {kRegDword, {26, 0, 0, 0}, "0x0000001A(26)"},
      {kRegDword, {0xFF, 0xFF, 0xFF, 0xFF}, "0xFFFFFFFF(-1)"},
      {kRegDword, {0x01, 0x02}, "0x00000201(513)"},
      {kRegExpandSz, wide(u"%SystemRoot%\\x.exe"), "%SystemRoot%\\x.exe"},  // as stored
      {kRegExpandSz, wide(std::u16string(u"C:\\x.exe\0tail\0", 14)), "C:\\x.exe"},
      {kRegNone, {1}, "Temporarily unsupported"},
      {kRegQword, {1, 0, 0, 0, 0, 0, 0, 0}, "Temporarily unsupported"},
      {kRegSz, wide(u"中文\\程序.exe"), "中文\\程序.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatValueData(c.type, c.data.data(), c.data.size()), c.text);
  }
}

TEST_F(RegSearchTest, DataTextsOfEveryTypeAreSearchedAsText) {
  reg.setRaw(kHkeyCurrentUser, "K", "bin", kRegBinary, {0x4A, 0x00, 0xFF});
  reg.setRaw(kHkeyCurrentUser, "K", "dw", kRegDword, {26, 0, 0, 0});
  reg.setString(kHkeyCurrentUser, "K", "exp", "C:\\x.exe", kRegExpandSz);
  reg.setString(kHkeyCurrentUser, "K", "multi", std::string("first\0C:\\second\0", 17), kRegMultiSz);
  struct Case {
    const char* search;
    std::vector<std::string> names;
  };
  const Case cases[] = {{"a 00 f", {"bin"}},
                        {"0x0000001a(26)", {"dw"}},
                        {"(26", {"dw"}},
                        {"unsupported", {}},
                        {"x.EXE", {"exp"}},  // an expandable string as stored, with no owner to expand it
                        {"C:", {"exp"}},  // and not the multi-string's second string
                        {"FIRST", {"multi"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    rec.log.clear();
    rec.details.clear();
    run(kHkeyCurrentUser, "K", c.search, 2);
    std::vector<std::string> names;
    for (const auto& d : rec.details) names.push_back(d.second);
    EXPECT_EQ(names, c.names);
  }
}

TEST_F(RegSearchTest, OversizedNameOrDataSkipsThatValueOnly) {
  reg.setString(kHkeyCurrentUser, "K", "first", "C:\\1.exe");
  reg.setRaw(kHkeyCurrentUser, "K", "big", kRegBinary, std::vector<uint8_t>(5000, 0x43));
  reg.setString(kHkeyCurrentUser, "K", "after", "C:\\2.exe");
  reg.setString(kHkeyCurrentUser, "K\\Sub", "v", "C:\\3.exe");
  reg.setString(kHkeyCurrentUser, "L", std::string(260, 'n'), "C:\\4.exe");
  reg.setString(kHkeyCurrentUser, "L", "later", "C:\\5.exe");
  reg.setString(kHkeyCurrentUser, "M", std::string(259, 'n'), "C:\\6.exe");
  // 3000 accented letters: 6002 bytes as UTF-16 but 3004 in the narrow form, so still tested.
  std::string accented = "C:\\";
  for (int i = 0; i < 3000; ++i) accented += "é";
  reg.setString(kHkeyCurrentUser, "N", "wide", accented);
  reg.setString(kHkeyCurrentUser, "N", "long", "C:\\" + std::string(4093, 'x'));  // 4097 bytes
  reg.setString(kHkeyCurrentUser, "N", "never", "C:\\7.exe");
  run(kHkeyCurrentUser, "", "C:", 2);
  std::vector<std::string> found;
  for (const auto& line : rec.log) {
    if (line.rfind("found", 0) == 0) found.push_back(line.substr(0, line.find('|', line.find('|') + 1)));
  }
  // Values are listed in creation order, so "after", "later" and "never" come after the value
  // that does not fit, and are still tested.
  const std::vector<std::string> expected = {
      "found HKEY_CURRENT_USER|K\\first", "found HKEY_CURRENT_USER|K\\after",
      "found HKEY_CURRENT_USER|K\\Sub\\v", "found HKEY_CURRENT_USER|L\\later",
      "found HKEY_CURRENT_USER|M\\" + std::string(259, 'n'), "found HKEY_CURRENT_USER|N\\wide",
      "found HKEY_CURRENT_USER|N\\never"};
  EXPECT_EQ(found, expected);
}

// Names are reported exactly as the registry holds them, NULs and unpaired surrogates included;
// the texts show those escaped, so "run" and "run<NUL>x" are two different rows.
TEST_F(RegSearchTest, NamesTravelExactlyAndShowEscaped) {
  using namespace std::string_literals;
  const std::u16string lone(1, char16_t(0xDC01));
  const auto data = textToUtf16leBytes(u"C:\\x.exe", true);
  reg.setRaw({kHkeyCurrentUser, u"K", u"run"}, kRegSz, data);
  reg.setRaw({kHkeyCurrentUser, u"K", u"run\0x"s}, kRegSz, data);
  reg.setRaw({kHkeyCurrentUser, u"K\\s" + lone, u"v" + lone}, kRegSz, data);
  run(kHkeyCurrentUser, "", "C:", 2);
  const std::vector<std::string> expected = {
      "key HKEY_CURRENT_USER\\K",
      "found HKEY_CURRENT_USER|K\\run|C:\\x.exe|2",
      "found HKEY_CURRENT_USER|K\\run<U+0000>x|C:\\x.exe|2",
      "key HKEY_CURRENT_USER\\K\\s<U+DC01>",
      "found HKEY_CURRENT_USER|K\\s<U+DC01>\\v<U+DC01>|C:\\x.exe|2",
      "finished 0"};
  EXPECT_EQ(rec.log, expected);
  ASSERT_EQ(rec.exact.size(), 3u);
  EXPECT_EQ(rec.exact[1], (ValueIdentity{kHkeyCurrentUser, u"K", u"run\0x"s}));
  EXPECT_EQ(rec.exact[2], (ValueIdentity{kHkeyCurrentUser, u"K\\s" + lone, u"v" + lone}));
}

// A link key is opened as itself and never followed, so a link back to its own parent cannot
// trap the walk; what a link points at is walked where it lives.
TEST_F(RegSearchTest, LinkKeysAreNotFollowed) {
  reg.setString(kHkeyCurrentUser, "Top\\Real", "v", "C:\\x.exe");
  reg.addLink(kHkeyCurrentUser, u"Top\\Real\\Loop", kHkeyCurrentUser, u"Top");
  reg.addLink(kHkeyCurrentUser, u"Top\\Alias", kHkeyCurrentUser, u"Top\\Real");
  run(0, "", "C:", 3);
  const std::vector<std::string> expected = {
      "key HKEY_CURRENT_USER\\Top",
      "key HKEY_CURRENT_USER\\Top\\Alias",
      "key HKEY_CURRENT_USER\\Top\\Real",
      "found HKEY_CURRENT_USER|Top\\Real\\v|C:\\x.exe|2",
      "key HKEY_CURRENT_USER\\Top\\Real\\Loop",
      "finished 0"};
  EXPECT_EQ(rec.log, expected);
  EXPECT_EQ(reg.openHandles(), 0u);
  // Inside a path a link still leads where it points, as the real registry's does.
  EXPECT_TRUE(reg.hasValue(kHkeyCurrentUser, "Top\\Alias\\Loop\\Real", "v"));
}

// The deepest registry the platform allows is walked without recursion, and a registry that
// answered deeper still (one that followed links) would not lead the walk further.
TEST_F(RegSearchTest, DeepTreesAreWalkedWithoutRecursionAndNoDeeperThanTheLimit) {
  std::string path = "D";
  for (size_t depth = 1; depth < kMaxKeyDepth + 20; ++depth) path += "\\D";
  reg.setString(kHkeyCurrentUser, path, "v", "C:\\deep.exe");
  reg.setString(kHkeyCurrentUser, path.substr(0, 2 * kMaxKeyDepth - 1), "w", "C:\\limit.exe");
  run(kHkeyCurrentUser, "", "C:", 2);
  size_t keys = 0;
  std::vector<std::string> found;
  for (const auto& line : rec.log) {
    if (line.rfind("key ", 0) == 0) ++keys;
    if (line.rfind("found", 0) == 0) found.push_back(line.substr(line.rfind('|', line.rfind('|') - 1)));
  }
  EXPECT_EQ(keys, kMaxKeyDepth + 1);  // announced down to the first level below the limit
  EXPECT_EQ(found, std::vector<std::string>{"|C:\\limit.exe|2"});
  EXPECT_EQ(rec.log.back(), "finished 0");
  EXPECT_EQ(reg.openHandles(), 0u);
}

TEST_F(RegSearchTest, StopFromFoundHandlerFinishesThatValueScanAndOpensNothingMore) {
  reg.setString(kHkeyCurrentUser, "A", "v1", "C:\\1.exe");
  reg.setString(kHkeyCurrentUser, "A", "v2", "C:\\2.exe");
  reg.setString(kHkeyCurrentUser, "A\\Deep", "v", "C:\\3.exe");
  reg.addKey(kHkeyCurrentUser, "B C:");
  reg.addKey(kHkeyCurrentUser, "D");
  reg.setString(kHkeyLocalMachine, "X", "v", "C:\\4.exe");
  rec.onFound = [&](const std::string&) { search.StopSearch(); };
  reg.resetCounts();
  run(0, "", "C:", 3);
  const std::vector<std::string> expected = {
      "key HKEY_CURRENT_USER\\A", "found HKEY_CURRENT_USER|A\\v1|C:\\1.exe|2",
      "found HKEY_CURRENT_USER|A\\v2|C:\\2.exe|2",
      // stop pending: siblings are still read and their names tested, but not announced
      "found HKEY_CURRENT_USER|B C:|*|0", "finished 1"};
  EXPECT_EQ(rec.log, expected);
  EXPECT_EQ(reg.openHandles(), 0u);

  // The next walk runs normally.
  rec.log.clear();
  rec.onFound = nullptr;
  run(kHkeyLocalMachine, "", "C:", 3);
  EXPECT_EQ(rec.log.back(), "finished 0");
  EXPECT_EQ(rec.log.size(), 3u);
}

TEST_F(RegSearchTest, StopWhileIdleMakesNextWalkVisitNothing) {
  reg.setString(kHkeyCurrentUser, "A", "v", "C:\\1.exe");
  search.StopSearch();
  reg.resetCounts();
  run(0, "", "C:", 3);
  EXPECT_EQ(rec.log, std::vector<std::string>{"finished 1"});
  EXPECT_EQ(reg.counts().opens, 0u);
  rec.log.clear();
  run(0, "", "C:", 3);
  EXPECT_EQ(rec.log.back(), "finished 0");
}

TEST_F(RegSearchTest, UnreadableKeysAreSkippedSilently) {
  reg.setString(kHkeyCurrentUser, "A\\Hidden", "v", "C:\\1.exe");
  reg.setString(kHkeyCurrentUser, "B", "v", "C:\\2.exe");
  reg.denyAccess(kHkeyCurrentUser, "A", RegAccess::Read);
  reg.setRootPresent(kHkeyClassesRoot, false);
  run(0, "", "C:", 3);
  const std::vector<std::string> expected = {"key HKEY_CURRENT_USER\\A", "key HKEY_CURRENT_USER\\B",
                                             "found HKEY_CURRENT_USER|B\\v|C:\\2.exe|2",
                                             "finished 0"};
  EXPECT_EQ(rec.log, expected);
}

TEST_F(RegSearchTest, YieldsOncePerSubkeyReadAndOpensEachKeyOnce) {
  reg.setString(kHkeyCurrentUser, "A\\B", "v", "x");
  reg.addKey(kHkeyCurrentUser, "C");
  reg.resetCounts();
  run(kHkeyCurrentUser, "", "C:", 3);
  // Reads: root (A, C, end), A (B, end), B (end), C (end): one yield before each.
  EXPECT_EQ(rec.yields, 7);
  EXPECT_EQ(reg.counts().opens, 4u);  // the root and A, B, C, each once
  EXPECT_EQ(reg.openHandles(), 0u);
}

TEST_F(RegSearchTest, FailureInsideAHandlerEndsTheWalkWithItsCode) {
  reg.setString(kHkeyCurrentUser, "A", "v", "C:\\1.exe");
  reg.setString(kHkeyCurrentUser, "B", "v", "C:\\2.exe");
  rec.onFound = [](const std::string&) { throw std::runtime_error("handler failed"); };
  run(0, "", "C:", 3);
  EXPECT_EQ(rec.log.back(), "finished " + std::to_string(kReasonFailure));
  EXPECT_EQ(std::count_if(rec.log.begin(), rec.log.end(),
                          [](const auto& l) { return l.rfind("found", 0) == 0; }),
            1);
  rec.log.clear();
  rec.onFound = nullptr;
  run(0, "", "C:", 3);
  EXPECT_EQ(rec.log.back(), "finished 0");
}

TEST_F(RegSearchTest, SecondWalkFromAYieldIsRefused) {
  reg.addKey(kHkeyCurrentUser, "A");
  bool nested = true;
  rec.onYield = [&] { nested = search.DoSearch(); };
  run(kHkeyCurrentUser, "", "x", 3);
  EXPECT_FALSE(nested);
  EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "finished 0"), 1);
}

TEST(RootKeyTable, NamesAndHandles) {
  EXPECT_EQ(GetRootKeyName(0x80000000u), "HKEY_CLASSES_ROOT");
  EXPECT_EQ(GetRootKeyName(0x80000006u), "HKEY_DYN_DATA");
  EXPECT_EQ(GetRootKeyName(0), "");
  EXPECT_EQ(GetRootKeyName(0x80000007u), "");
  EXPECT_EQ(RootKeyFromName("HKEY_USERS"), 0x80000003u);
  EXPECT_EQ(RootKeyFromName("HKEY_ALL"), 0u);
  EXPECT_EQ(RootKeyFromName("hkey_users"), 0u);
}

}  // namespace
}  // namespace tarnwick
