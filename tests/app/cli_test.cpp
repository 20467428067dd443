/*
 * Runs the scan command through runCli on a simulated world and checks the aligned table, the JSON
 * lines, progress on a terminal, history skipping and the exit codes. The fixture seeds one value
 * naming an existing file and two naming missing files. One of those is quoted with an argument;
 * the other is a default value under a non-ASCII key path. BrokenRegistry wraps the simulated
 * registry and throws from value enumeration, so the last test can check that a failure partway
 * through the walk is reported as a failed scan.
 */
#include "app/cli.h"
#include "app/cli_output.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "scan/reg_search.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

using testing::PortableWorld;
using testing::StringConsole;

std::vector<std::string> lines(const std::string& text) { return splitLines(text); }

class CliScan : public ::testing::Test {
 protected:
  void SetUp() override {
    world.touch("C:\\Apps\\here.exe");
    world.registry.setString(kHkeyCurrentUser, "Software\\A", "ok", "C:\\Apps\\here.exe");
    world.registry.setString(kHkeyCurrentUser, "Software\\A", "gone", "\"C:\\Apps\\gone.exe\" /x");
    world.registry.setString(kHkeyLocalMachine, "Software\\程序", "", "C:\\旧\\gone.dll");
  }
  // Unlike the repair fixture, this one does not reset the console between runs, so a test that
  // runs twice clears out_ or err_ itself.
  int run(std::vector<std::string> args) { return runCli(args, world.ports(), console); }
  PortableWorld world;
  StringConsole console;
};

// The output holds the header and the two missing-file findings; the value naming an existing file
// is not listed.
TEST_F(CliScan, PrintsFindingsInFiveAlignedColumns) {
  ASSERT_EQ(run({"scan"}), kExitOk);
  const auto out = lines(console.out_);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], "错误类型     错误源              错误项目         错误数据               缺少文件");
  EXPECT_EQ(out[1], "VALUE VALUE  HKEY_CURRENT_USER   Software\\A\\gone  \"C:\\Apps\\gone.exe\" /x  "
                    "C:\\Apps\\gone.exe");
  // The wide characters take two columns each, so the later columns still line up.
  EXPECT_EQ(out[2], "VALUE VALUE  HKEY_LOCAL_MACHINE  Software\\程序\\   C:\\旧\\gone.dll         "
                    "C:\\旧\\gone.dll");
  // Column starts are compared by display width, not by bytes. Each Chinese character takes three
  // bytes but two columns, so the columns still line up.
  EXPECT_EQ(displayWidth(out[0].substr(0, out[0].find("错误数据"))),
            displayWidth(out[1].substr(0, out[1].find('"'))));
  EXPECT_EQ(displayWidth(out[0].substr(0, out[0].find("缺少文件"))),
            displayWidth(out[2].substr(0, out[2].rfind("C:"))));
  // The finding count goes to the error stream, which keeps the output stream to the table alone.
  EXPECT_NE(console.err_.find("2 个错误"), std::string::npos);
}

// An expandable value lists its data as stored and the file its expansion names.
TEST_F(CliScan, AnExpandableValueShowsTheFileItsExpansionNames) {
  world.registry.deleteKeyTree(kHkeyCurrentUser, u"Software");
  world.registry.deleteKeyTree(kHkeyLocalMachine, u"Software");
  world.registry.setString(kHkeyLocalMachine, "SOFTWARE\\Old", "", "%ProgramFiles%\\Old\\app.exe", kRegExpandSz);
  ASSERT_EQ(run({"scan", "--json"}), kExitOk);
  EXPECT_EQ(console.out_,
            "{\"type\":\"VALUE VALUE\",\"root\":\"HKEY_LOCAL_MACHINE\",\"key\":\"SOFTWARE\\\\Old\\\\\","
            "\"data\":\"%ProgramFiles%\\\\Old\\\\app.exe\",\"missingFile\":\"C:\\\\Program Files\\\\Old\\\\app.exe\","
            "\"keyPath\":\"SOFTWARE\\\\Old\",\"valueName\":\"\"}\n");
  console.out_.clear();
  ASSERT_EQ(run({"scan"}), kExitOk);
  const auto out = lines(console.out_);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1], "VALUE VALUE  HKEY_LOCAL_MACHINE  SOFTWARE\\Old\\  %ProgramFiles%\\Old\\app.exe  "
                    "C:\\Program Files\\Old\\app.exe");
}

// On a terminal, progress goes to the error stream as lines ended by carriage returns, with no
// newline and no escape sequences. The key name of 28 three-byte characters forces the shown path
// to be shortened behind "...", and the cut must land between characters.
TEST_F(CliScan, ProgressOnATerminalIsRedrawnInPlaceAndCleared) {
  console.terminal_ = true;
  // The first key announced, long enough to be shortened, with the cut falling inside a character.
  std::string name;
  for (int i = 0; i < 28; ++i) name += "键";
  world.registry.addKey(kHkeyClassesRoot, name + "x");
  ASSERT_EQ(run({"scan"}), kExitOk);
  // Keeps the error text up to and including the last carriage return as the progress part.
  const std::string progress = console.err_.substr(0, console.err_.rfind('\r') + 1);
  EXPECT_EQ(progress.find('\n'), std::string::npos);
  EXPECT_NE(progress.find("1 keys  ..."), std::string::npos);
  EXPECT_EQ(progress.find("\x1b"), std::string::npos);
  EXPECT_NE(progress.find("...键"), std::string::npos);
  EXPECT_EQ(progress.find("\xEF\xBF\xBD"), std::string::npos);  // no character cut in two
}

TEST_F(CliScan, JsonPrintsOneObjectPerFinding) {
  ASSERT_EQ(run({"scan", "--json"}), kExitOk);
  const auto out = lines(console.out_);
  ASSERT_EQ(out.size(), 2u);
  // keyPath and valueName form the exact identity that is read back later; the fields before them
  // are for display.
  EXPECT_EQ(out[0], R"({"type":"VALUE VALUE","root":"HKEY_CURRENT_USER","key":"Software\\A\\gone","data":"\"C:\\Apps\\gone.exe\" /x","missingFile":"C:\\Apps\\gone.exe","keyPath":"Software\\A","valueName":"gone"})");
  // The exact fields are ASCII whatever the names hold; the shown ones stay UTF-8.
  EXPECT_EQ(out[1], R"({"type":"VALUE VALUE","root":"HKEY_LOCAL_MACHINE","key":"Software\\程序\\","data":"C:\\旧\\gone.dll","missingFile":"C:\\旧\\gone.dll","keyPath":"Software\\\u7a0b\u5e8f","valueName":""})");
}

TEST_F(CliScan, NoFindingsStillCompletes) {
  world.registry.deleteKeyTree(kHkeyCurrentUser, u"Software");
  world.registry.deleteKeyTree(kHkeyLocalMachine, u"Software");
  EXPECT_EQ(run({"scan"}), kExitOk);
  EXPECT_EQ(lines(console.out_).size(), 1u);  // the header alone
}

// The history line matches the data of the gone value, so that finding is dropped. JSON has no
// header, so one line means only the other finding remains.
TEST_F(CliScan, HistoryLinesAreSkipped) {
  world.touch("C:\\Tarnwick\\history.log", "\"C:\\Apps\\gone.exe\" /x\r\n");
  ASSERT_EQ(run({"scan", "--json"}), kExitOk);
  EXPECT_EQ(lines(console.out_).size(), 1u);
}

// No arguments, a misspelled command or an unknown option each give kExitUsage with a message. An
// empty system directory makes the scan fail with kExitNoSystemDrive before anything is printed.
TEST_F(CliScan, ErrorsHaveTheirOwnExitCodes) {
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {{{}, kExitUsage}, {{"scna"}, kExitUsage}, {{"scan", "--xml"}, kExitUsage}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
    console.err_.clear();
    EXPECT_EQ(run(c.args), c.code);
    EXPECT_FALSE(console.err_.empty());
  }
  world.system.systemDirectory_ = "";
  EXPECT_EQ(run({"scan"}), kExitNoSystemDrive);
  EXPECT_TRUE(console.out_.empty());
}

// A registry that fails in the middle of the walk: the scan must say so, not print a partial list.
class BrokenRegistry final : public Registry {
 public:
  explicit BrokenRegistry(Registry& inner) : inner_(inner) {}
  RegStatus openKey(RootKey r, std::u16string_view p, RegAccess a, RegKey& out) override { return inner_.openKey(r, p, a, out); }
  RegStatus openSubKey(const RegKey& k, std::u16string_view n, RegAccess a, RegKey& out) override { return inner_.openSubKey(k, n, a, out); }
  RegStatus enumKey(const RegKey& k, uint32_t i, std::u16string& n) override { return inner_.enumKey(k, i, n); }
  RegStatus enumValue(const RegKey&, uint32_t, RegValueEntry&) override { throw std::bad_alloc(); }
  RegStatus queryValue(const RegKey& k, std::u16string_view n, RegValue& v) override { return inner_.queryValue(k, n, v); }
  RegStatus deleteValue(const RegKey& k, std::u16string_view n) override { return inner_.deleteValue(k, n); }
  RegStatus createKey(RootKey r, std::u16string_view p, RegKey& out) override { return inner_.createKey(r, p, out); }
  RegStatus setValue(const RegKey& k, std::u16string_view n, uint32_t t, std::span<const uint8_t> d) override { return inner_.setValue(k, n, t, d); }
  RegStatus deleteKeyTree(RootKey r, std::u16string_view p) override { return inner_.deleteKeyTree(r, p); }
  std::vector<RegPlace> rootPlaces(RootKey r) override { return inner_.rootPlaces(r); }

 protected:
  void closeKey(std::uintptr_t) noexcept override {}

 private:
  Registry& inner_;
};

// The thrown exception must end the run with kExitScanFailed, an empty output stream and an error
// text containing "code 7".
TEST_F(CliScan, AFailedScanIsReportedAsOne) {
  BrokenRegistry broken(world.registry);
  Ports ports{broken, world.files, world.profile, world.system, world.codePage};
  EXPECT_EQ(runCli({"scan"}, ports, console), kExitScanFailed);
  EXPECT_TRUE(console.out_.empty());
  EXPECT_NE(console.err_.find("code 7"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick
