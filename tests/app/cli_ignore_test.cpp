// tarnwick-cli ignore: the list of values the scan never lists, shown numbered, added to and
// taken from, on the same file the settings page and the scan read.
#include "app/cli.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "repair/ignore_list.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

using namespace std::string_literals;
using testing::PortableWorld;
using testing::StringConsole;

// The messages checked below quote this path word for word, so it has to be the file the CLI reads
// and writes inside the portable world.
constexpr const char* kIgnore = "C:\\Tarnwick\\ignore.txt";

class CliIgnore : public ::testing::Test {
 protected:
  // The console is replaced before each run, so out_ and err_ hold only this call's output; tests
  // rely on that when they expect out_ to be exactly empty.
  int run(std::vector<std::string> args) {
    console = StringConsole();
    return runCli(args, world.ports(), console);
  }
  // A fresh IgnoreList is loaded from the world's files, so this reports what the CLI saved to
  // disk rather than any state it kept; the vector's order is compared too, and the steps below
  // show additions going to the end.
  std::vector<ValueIdentity> onDisk() {
    IgnoreList list;
    list.load(world.ports());
    return list.entries();
  }
  PortableWorld world;
  StringConsole console;
};

TEST_F(CliIgnore, ListsTheFileNumberedAndAsJson) {
  // With no file at all, the bare "ignore" action succeeds and prints nothing.
  EXPECT_EQ(run({"ignore"}), kExitOk);  // no file: nothing ignored
  EXPECT_EQ(console.out_, "");
  // Ten values, so the numbers take two columns, and a line that names none.
  std::string file =
      "HKEY_CURRENT_USER\\Software\\Vendor\\Run\tUpdater\r\n"
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\程序\t\r\n"
      "a line that names no value\r\n"
      "HKEY_CURRENT_USER\\Software\\Odd\trun<U+0000>x\r\n";
  // Three readable values, one bad line, then seven more: ten numbered rows, so the numbers are
  // right-aligned to two columns (" 1" up to "10").
  for (int i = 0; i < 7; ++i) file += "HKEY_USERS\\S\t" + std::to_string(i) + "\r\n";
  world.touch(kIgnore, file);
  ASSERT_EQ(run({"ignore", "list"}), kExitOk);
  const std::vector<std::string> lines = splitLines(console.out_);
  // The unreadable line takes no row number and prints no row; it is counted on standard error
  // instead, which is why row 3 below is the file's fourth line.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], " 1  HKEY_CURRENT_USER\\Software\\Vendor\\Run  Updater");
  // An empty value name is listed as "(默认)", the default value.
  EXPECT_EQ(lines[1], " 2  HKEY_LOCAL_MACHINE\\SOFTWARE\\程序  (默认)");
  // The NUL written as <U+0000> in the file is listed in that same escaped form.
  EXPECT_EQ(lines[2], " 3  HKEY_CURRENT_USER\\Software\\Odd  run<U+0000>x");
  EXPECT_EQ(lines[9], "10  HKEY_USERS\\S  6");
  EXPECT_NE(console.err_.find("1 line of C:\\Tarnwick\\ignore.txt does not read as a value"), std::string::npos)
      << console.err_;

  ASSERT_EQ(run({"ignore", "--json"}), kExitOk);
  const std::vector<std::string> json = splitLines(console.out_);
  ASSERT_EQ(json.size(), 10u);
  EXPECT_EQ(json[1], R"({"n":2,"root":"HKEY_LOCAL_MACHINE","keyPath":"SOFTWARE\\\u7a0b\u5e8f","valueName":""})");
  EXPECT_EQ(json[2], R"({"n":3,"root":"HKEY_CURRENT_USER","keyPath":"Software\\Odd","valueName":"run\u0000x"})");
}

TEST_F(CliIgnore, AddsAndRemovesByNameOrNumberAndSaysSo) {
  struct Step {
    std::vector<std::string> args;
    int code;
    const char* out;  // the line it prints, or on standard error for a failure
    std::vector<ValueIdentity> after;
  };
  const ValueIdentity updater{kHkeyCurrentUser, u"Software\\Vendor\\Run", u"Updater"};
  const ValueIdentity def{kHkeyLocalMachine, u"SOFTWARE\\程序", u""};
  const ValueIdentity odd{kHkeyClassesRoot, u"*", u"a\0b"s};
  // The steps run in order on one world, so each starts from the list the one before left; row
  // numbers always count the current list, so the first "remove 2" takes def, and the second fails
  // because one row is left.
  const Step steps[] = {
      {{"ignore", "add", "HKEY_CURRENT_USER\\Software\\Vendor\\Run", "--value", "Updater"}, kExitOk,
       "已加入忽略列表：HKEY_CURRENT_USER\\Software\\Vendor\\Run  Updater\n", {updater}},
      // The root in any case; no --value: the default value.
      {{"ignore", "add", "hkey_local_machine\\SOFTWARE\\程序"}, kExitOk,
       "已加入忽略列表：HKEY_LOCAL_MACHINE\\SOFTWARE\\程序  (默认)\n", {updater, def}},
      // Names compare as the registry compares them: this one is on the list already.
      {{"ignore", "add", "HKEY_CURRENT_USER\\software\\vendor\\run", "--value", "UPDATER"}, kExitOk,
       "已在忽略列表中，未作任何修改：HKEY_CURRENT_USER\\Software\\Vendor\\Run  Updater\n", {updater, def}},
      // What a command line cannot carry is written as in the file; a key named "*" too.
      {{"ignore", "add", "HKEY_CLASSES_ROOT\\<U+002A>", "--value", "a<U+0000>b"}, kExitOk,
       "已加入忽略列表：HKEY_CLASSES_ROOT\\*  a<U+0000>b\n", {updater, def, odd}},
      {{"ignore", "remove", "2"}, kExitOk, "已从忽略列表移除：HKEY_LOCAL_MACHINE\\SOFTWARE\\程序  (默认)\n", {updater, odd}},
      {{"ignore", "remove", "HKEY_CURRENT_USER\\Software\\Vendor\\Run", "--value", "updater"}, kExitOk,
       "已从忽略列表移除：HKEY_CURRENT_USER\\Software\\Vendor\\Run  Updater\n", {odd}},
      {{"ignore", "remove", "HKEY_CURRENT_USER\\Software\\Vendor\\Run", "--value", "Updater"}, kExitUsage,
       "不在忽略列表中，未作任何修改：HKEY_CURRENT_USER\\Software\\Vendor\\Run  Updater\n", {odd}},
      {{"ignore", "remove", "2"}, kExitUsage, "tarnwick-cli: there is no row 2 (the list has 1) (try --help)\n", {odd}},
      {{"ignore", "remove", "0"}, kExitUsage, "there is no row 0", {odd}},
      {{"ignore", "remove", "1"}, kExitOk, "已从忽略列表移除：HKEY_CLASSES_ROOT\\*  a<U+0000>b\n", {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.args[1] + " " + s.args[2]);
    EXPECT_EQ(run(s.args), s.code);
    // Success is said on standard output and a failure on standard error; the check is a substring
    // search, so a fragment such as "there is no row 0" is enough.
    const std::string& said = s.code == kExitOk ? console.out_ : console.err_;
    EXPECT_NE(said.find(s.out), std::string::npos) << said;
    // Failed steps expect the same entries as before, so a refused add or remove must leave the
    // file unchanged.
    EXPECT_EQ(onDisk(), s.after);
  }
}

TEST_F(CliIgnore, BadWordsChangeNothing) {
  world.touch(kIgnore, "HKEY_CURRENT_USER\\Software\\A\tx\r\n");
  // The file's bytes are taken once and compared after every case, so no rejected argument may
  // rewrite it, even identically reformatted.
  const std::string before = world.readFile(kIgnore);
  struct Case {
    std::vector<std::string> args;
    const char* inErr;
  };
  const Case cases[] = {
      {{"ignore", "add", "HKCU\\Software\\A"}, "\"HKCU\" is not a root key"},
      {{"ignore", "add", "HKEY_CURRENT_USER\\Software\\"}, "empty part"},
      {{"ignore", "add", "HKEY_CURRENT_USER\\Software\\\\A"}, "empty part"},
      {{"ignore", "add", "HKEY_CURRENT_USER\\Software\\*"}, "a value lies in one key"},
      {{"ignore", "add", "HKEY_CURRENT_USER\\Software", "--value", "a\tb"}, "written <U+0009>"},
      {{"ignore", "add", "HKEY_CURRENT_USER\\Software", "--value"}, "--value needs a value name"},
      {{"ignore", "add", "HKEY_CURRENT_USER\\Software", "--value", "a", "--value", "b"}, "--value may be given once"},
      {{"ignore", "add", "3"}, "ignore add takes a key"},
      {{"ignore", "add"}, "takes one key"},
      {{"ignore", "add", "HKEY_CURRENT_USER\\A", "HKEY_CURRENT_USER\\B"}, "takes one key"},
      {{"ignore", "remove", "1", "--value", "x"}, "a row number needs no --value"},
      {{"ignore", "remove", "1", "--json"}, "takes one key"},
      {{"ignore", "list", "--value", "x"}, "ignore list takes only --json"},
      {{"ignore", "clear"}, "unknown ignore action"},
      {{"ignore", "--all"}, "unknown option for ignore"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inErr);
    EXPECT_EQ(run(c.args), kExitUsage);
    EXPECT_NE(console.err_.find(c.inErr), std::string::npos) << console.err_;
    EXPECT_EQ(console.out_, "");
    EXPECT_EQ(world.readFile(kIgnore), before);
  }
}

// A file that cannot be written, or read, or that holds a line a save would drop: the
// "not written" code, and the file as it was.
TEST_F(CliIgnore, AFileThatCannotBeWrittenIsSaidAndKept) {
  // spoil points to a HostFileSystem method applied to the file before the run; nullptr leaves the
  // file accessible, so the fault lies in its content.
  struct Case {
    const char* name;
    std::string file;
    void (HostFileSystem::*spoil)(const std::string&);
    const char* inErr;
  };
  const std::string good = "HKEY_CURRENT_USER\\Software\\A\tx\r\n";
  const Case cases[] = {
      {"read-only", good, &HostFileSystem::setReadOnly, "无法写入忽略列表文件，列表未作任何修改：C:\\Tarnwick\\ignore.txt"},
      {"unreadable", good, &HostFileSystem::setInaccessible, "无法读取忽略列表文件，未作任何修改：C:\\Tarnwick\\ignore.txt"},
      {"a line that does not read", good + "HKEY_NOWHERE\\A\tx\r\n", nullptr,
       "忽略列表文件中有 1 行无法读取；为免丢失这些行，未作任何修改：C:\\Tarnwick\\ignore.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own world, so a read-only or inaccessible file cannot carry into the next
    // case.
    PortableWorld fresh;
    fresh.touch(kIgnore, c.file);
    if (c.spoil) (fresh.files.*c.spoil)(kIgnore);
    // Both add and remove must refuse with the "not written" code and the same message, whichever
    // change was asked for.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"ignore", "add", "HKEY_CURRENT_USER\\Software\\B"},
          std::vector<std::string>{"ignore", "remove", "HKEY_CURRENT_USER\\Software\\A", "--value", "x"}}) {
      SCOPED_TRACE(args[1]);
      console = StringConsole();
      EXPECT_EQ(runCli(args, fresh.ports(), console), kExitFileFailed);
      EXPECT_NE(console.err_.find(c.inErr), std::string::npos) << console.err_;
      EXPECT_EQ(console.out_, "");
      // No file matching ignore.txt*.new may be left beside the list after a refused write.
      EXPECT_TRUE(fresh.filesMatching("C:\\Tarnwick", "ignore.txt*.new").empty());
    }
    // Only the readable cases are read back; there the file must still hold exactly the bytes it
    // was created with.
    if (!c.spoil || c.spoil == &HostFileSystem::setReadOnly) EXPECT_EQ(fresh.readFile(kIgnore), c.file);
  }
}

TEST_F(CliIgnore, ScanAndRepairLeaveAnIgnoredValueAlone) {
  world.registry.setString(kHkeyCurrentUser, "Software\\A", "kept", "C:\\Gone\\a.exe");
  world.registry.setString(kHkeyCurrentUser, "Software\\B", "gone", "C:\\Gone\\b.exe");
  // The ignore entry is added through the CLI itself, so the scan and repair below must read the
  // very file it wrote.
  ASSERT_EQ(run({"ignore", "add", "HKEY_CURRENT_USER\\Software\\A", "--value", "kept"}), kExitOk);
  ASSERT_EQ(run({"scan"}), kExitOk);
  // The ignored value is missing from the scan output entirely, while the other dead value is
  // still listed.
  EXPECT_EQ(console.out_.find("Software\\A"), std::string::npos);
  EXPECT_NE(console.out_.find("Software\\B\\gone"), std::string::npos);
  ASSERT_EQ(run({"repair", "--yes", "--no-backup"}), kExitOk);
  EXPECT_TRUE(world.registry.hasValue(kHkeyCurrentUser, "Software\\A", "kept"));
  EXPECT_FALSE(world.registry.hasValue(kHkeyCurrentUser, "Software\\B", "gone"));
}

}  // namespace
}  // namespace tarnwick
