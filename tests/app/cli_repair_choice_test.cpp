// tarnwick-cli repair --from and --exclude: the user chooses which findings of the new scan the
// repair deletes; the backup, the re-check and history.log go as in every repair.
#include "app/cli.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

using namespace std::string_literals;
using testing::PortableWorld;
using testing::StringConsole;

constexpr const char* kRows = "C:\\Work\\rows.json";
constexpr const char* kHistory = "C:\\Tarnwick\\history.log";

// Six findings in three keys, one of them below another, and one value with a NUL in its name
// that only the exact fields can tell from its neighbour.
struct Value {
  const char* key;
  std::u16string name;
};
const Value kValues[] = {
    {"Software\\A", u"gone"},        {"Software\\A", u"multi"},  {"Software\\A\\Sub", u"deep"},
    {"Software\\B", u"b"},           {"Software\\B", u"run"},    {"Software\\B", u"run\0x"s},
};

class CliRepairChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    world.files.deleteFile(kHistory);  // or the scan skips what an earlier case repaired
    world.registry.deleteKeyTree(kHkeyCurrentUser, u"Software");
    world.touch("C:\\Apps\\here.exe");
    world.registry.setString(kHkeyCurrentUser, "Software\\A", "ok", "C:\\Apps\\here.exe");
    for (size_t i = 0; i < std::size(kValues); ++i) {
      world.registry.setRaw({kHkeyCurrentUser, utf8ToUtf16(kValues[i].key), kValues[i].name}, kRegSz,
                            textToUtf16leBytes(u"C:\\Gone\\" + utf8ToUtf16(std::to_string(i)) + u".exe", true));
    }
  }
  int run(std::vector<std::string> args, std::vector<std::string> input = {}) {
    console = StringConsole();
    console.input_.assign(input.begin(), input.end());
    return runCli(args, world.ports(), console);
  }
  // Which of kValues are still in the registry, as "1" and "0" in their order.
  std::string present() {
    std::string s;
    for (const Value& v : kValues) {
      s += world.registry.hasValue({kHkeyCurrentUser, utf8ToUtf16(v.key), v.name}) ? '1' : '0';
    }
    return s;
  }
  // The lines `scan --json` prints for these values (by index in kValues).
  std::string scanLines(std::vector<size_t> which) {
    EXPECT_EQ(run({"scan", "--json"}), kExitOk);
    const std::vector<std::string> lines = splitLines(console.out_);
    EXPECT_EQ(lines.size(), std::size(kValues));
    std::string text;
    for (size_t i : which) {
      const std::string data = "\"data\":\"C:\\\\Gone\\\\" + std::to_string(i) + ".exe\"";
      for (const std::string& line : lines) {
        if (line.find(data) != std::string::npos) text += line + "\n";
      }
    }
    return text;
  }

  PortableWorld world;
  StringConsole console;
};

TEST_F(CliRepairChoice, FromAFilteredFileRepairsOnlyItsRows) {
  // A script kept two lines, among them the name with the NUL and not its neighbour "run".
  world.touch(kRows, "\n" + scanLines({0, 5}) + "\n");
  ASSERT_EQ(run({"repair", "--from", kRows, "--no-backup"}, {"y"}), kExitOk);
  const std::vector<std::string> listed = splitLines(console.out_);
  ASSERT_GE(listed.size(), 3u);
  EXPECT_EQ(listed[1].rfind("VALUE VALUE  HKEY_CURRENT_USER  Software\\A\\gone", 0), 0u) << listed[1];
  EXPECT_NE(listed[2].find("Software\\B\\run<U+0000>x"), std::string::npos) << listed[2];
  EXPECT_NE(console.out_.find("修复以上 2 个错误吗？"), std::string::npos);
  EXPECT_NE(console.out_.find("2 个错误已修复。"), std::string::npos);
  EXPECT_EQ(console.out_.find("Software\\B\\b"), std::string::npos);  // not part of this repair
  EXPECT_NE(console.err_.find("4 other findings of this scan are not in C:\\Work\\rows.json"), std::string::npos)
      << console.err_;
  EXPECT_EQ(console.err_.find("no longer found"), std::string::npos);
  EXPECT_EQ(present(), "011110");
  EXPECT_EQ(world.readFile(kHistory), "C:\\Gone\\0.exe\r\nC:\\Gone\\5.exe\r\n");
}

// Rows repaired, changed or deleted since the file was written are said, and are no failure.
TEST_F(CliRepairChoice, RowsNoLongerFoundAreReportedNotAnError) {
  const std::string file = scanLines({0, 1, 3});
  {
    RegKey key;
    ASSERT_EQ(world.registry.openKey(kHkeyCurrentUser, u"Software\\A", RegAccess::Write, key), RegStatus::Ok);
    ASSERT_EQ(world.registry.deleteValue(key, u"gone"), RegStatus::Ok);
  }
  world.touch("C:\\Gone\\3.exe");  // b's program is back: no longer a finding
  world.touch(kRows, file + R"({"root":"HKEY_USERS","keyPath":"Never","valueName":"there"})" + "\n");
  ASSERT_EQ(run({"repair", "--from", kRows, "--yes", "--backup"}), kExitOk);
  EXPECT_NE(console.err_.find("tarnwick-cli: 3 rows of C:\\Work\\rows.json are no longer found:\n"
                              "  HKEY_CURRENT_USER\\Software\\A  gone\n"
                              "  HKEY_CURRENT_USER\\Software\\B  b\n"
                              "  HKEY_USERS\\Never  there\n"),
            std::string::npos)
      << console.err_;
  EXPECT_NE(console.out_.find("Backup file:"), std::string::npos);
  EXPECT_NE(console.out_.find("1 个错误已修复。"), std::string::npos);
  EXPECT_EQ(present(), "001111");

  // None of them left: nothing to do, and nothing done.
  SetUp();
  world.touch(kRows, R"({"root":"HKEY_USERS","keyPath":"Never","valueName":"there"})");
  EXPECT_EQ(run({"repair", "--from", kRows, "--yes"}), kExitOk);
  EXPECT_NE(console.err_.find("1 row of C:\\Work\\rows.json is no longer found"), std::string::npos);
  EXPECT_NE(console.err_.find("nothing to repair"), std::string::npos);
  EXPECT_EQ(console.out_, "");
  EXPECT_EQ(present(), "111111");
}

// A file that is no list of scan rows repairs nothing, and the message names the line.
TEST_F(CliRepairChoice, AFileThatIsNoListOfRowsRepairsNothing) {
  const std::string good = scanLines({0});
  struct Case {
    const char* name;
    std::string file;  // empty: no file at all
    int code;
    std::string inErr;
  };
  const Case cases[] = {
      {"no such file", "", kExitUsage, "tarnwick-cli: C:\\Work\\rows.json cannot be read (not found); nothing was repaired."},
      {"the table instead of JSON", good + "VALUE VALUE  HKEY_CURRENT_USER  Software\\A\\gone  C:\\Gone\\0.exe\n",
       kExitUsage, "tarnwick-cli: C:\\Work\\rows.json, line 2: not a row as `scan --json` prints it: not a JSON object"},
      {"a line of an older scan", good + "\n" + R"({"type":"VALUE VALUE","root":"HKEY_CURRENT_USER","key":"Software\\A\\multi"})",
       kExitUsage, "line 3: not a row as `scan --json` prints it: no \"keyPath\" field"},
      {"a line cut short", good.substr(0, good.size() - 3), kExitUsage, "line 1: "},
      {"only blank lines", "\r\n  \r\n", kExitOk, "tarnwick-cli: C:\\Work\\rows.json names no rows; nothing was repaired."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.files.deleteFile(kRows);
    if (!c.file.empty()) world.touch(kRows, c.file);
    EXPECT_EQ(run({"repair", "--from", kRows, "--yes", "--backup"}), c.code);
    EXPECT_NE(console.err_.find(c.inErr), std::string::npos) << console.err_;
    EXPECT_EQ(console.out_, "");
    EXPECT_EQ(present(), "111111");
    EXPECT_EQ(world.files.pathState("C:\\Tarnwick\\RegBackups"), PathState::Missing);
    EXPECT_EQ(world.files.pathState(kHistory), PathState::Missing);
  }
}

TEST_F(CliRepairChoice, ExcludeLeavesTheMatchingRowsOut) {
  struct Case {
    std::vector<std::string> excludes;
    const char* left;  // present() afterwards
  };
  const Case cases[] = {
      {{"HKEY_CURRENT_USER\\Software\\A"}, "110000"},     // directly in the key: not Sub's value
      {{"HKEY_CURRENT_USER\\Software\\A\\*"}, "111000"},  // and below it
      {{"hkey_current_user\\SOFTWARE\\a\\SUB"}, "001000"},  // names compare without regard to case
      {{"HKEY_CURRENT_USER\\Software\\A", "HKEY_CURRENT_USER\\Software\\B"}, "110111"},
      {{"HKEY_CURRENT_USER\\Software\\B\\*", "HKEY_CURRENT_USER\\Software\\A\\Sub\\*"}, "001111"},
      {{"HKEY_CURRENT_USER\\Software\\Sub\\*"}, "000000"},  // no such key: nothing left out
      {{"HKEY_LOCAL_MACHINE\\*"}, "000000"},               // another root
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.excludes[0] + (c.excludes.size() > 1 ? " " + c.excludes[1] : ""));
    SetUp();
    std::vector<std::string> args = {"repair", "--no-backup"};
    for (const std::string& e : c.excludes) args.insert(args.end(), {"--exclude", e});
    ASSERT_EQ(run(args, {"y"}), kExitOk) << console.err_;
    EXPECT_EQ(present(), c.left);
    const std::string left = c.left;
    const size_t out = std::count(left.begin(), left.end(), '1');
    // Every finding is listed; those left out say so in the error-type column, and the question
    // counts only the rest.
    const std::vector<std::string> lines = splitLines(console.out_);
    ASSERT_GE(lines.size(), 1 + std::size(kValues));
    size_t marked = 0;
    for (size_t i = 1; i <= std::size(kValues); ++i) marked += lines[i].rfind("不修复", 0) == 0;
    EXPECT_EQ(marked, out);
    EXPECT_NE(console.out_.find("修复以上 " + std::to_string(std::size(kValues) - out) + " 个错误吗？"),
              std::string::npos);
  }
}

TEST_F(CliRepairChoice, FromAndExcludeTogetherAndEverythingLeftOut) {
  world.touch(kRows, scanLines({0, 2, 3}));
  ASSERT_EQ(run({"repair", "--from", kRows, "--exclude", "HKEY_CURRENT_USER\\Software\\A\\*", "--yes", "--no-backup"}),
            kExitOk);
  EXPECT_EQ(present(), "111011");
  EXPECT_EQ(splitLines(console.out_)[1].rfind("不修复", 0), 0u);

  // Everything left out: listed, not asked, nothing done.
  SetUp();
  EXPECT_EQ(run({"repair", "--exclude", "HKEY_CURRENT_USER\\*"}, {"y"}), kExitOk);
  EXPECT_NE(console.err_.find("every finding is left out by --exclude; nothing was repaired"), std::string::npos);
  EXPECT_EQ(console.out_.find("修复以上"), std::string::npos);
  EXPECT_EQ(present(), "111111");
}

TEST_F(CliRepairChoice, BadOptionsAreSaidBeforeAnythingIsDone) {
  struct Case {
    std::vector<std::string> args;
    const char* inErr;
  };
  const Case cases[] = {
      {{"repair", "--from"}, "--from needs a file"},
      {{"repair", "--exclude"}, "--exclude needs a key"},
      {{"repair", "--from", "a.json", "--from", "b.json"}, "--from may be given once"},
      {{"repair", "--exclude", "HKCU\\Software"}, "--exclude HKCU\\Software: \"HKCU\" is not a root key"},
      {{"repair", "--exclude", "HKEY_CURRENT_USER\\Software\\\\A"}, "empty part"},
      {{"repair", "--exclude", "HKEY_CURRENT_USER\\A\tB"}, "written <U+0009>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inErr);
    EXPECT_EQ(run(c.args, {"y"}), kExitUsage);
    EXPECT_NE(console.err_.find(c.inErr), std::string::npos) << console.err_;
    EXPECT_EQ(present(), "111111");
  }
  EXPECT_EQ(run({"--help"}), kExitOk);
  for (const char* words : {"--from FILE", "--exclude ROOT\\KEY[\\*]", "ignore [list] [--json]", "ignore add ROOT\\KEY",
                            "ignore remove N|ROOT\\KEY"}) {
    EXPECT_NE(console.out_.find(words), std::string::npos) << words;
  }
}

}  // namespace
}  // namespace tarnwick
