// repair --from on the real registry: `scan --json` of the whole prefix, a file a script filtered
// down to a few of its lines (written as PowerShell's redirection writes, UTF-16 with a byte
// order mark), and a repair that deletes exactly the values those lines name, names with a NUL
// or an unpaired surrogate included, under the usual backup and history rules.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "app/cli.h"
#include "app/cli_rows.h"
#include "platform/text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"
#include "support/native_names_win.h"
#include "support/test_support.h"

namespace tarnwick {
namespace {

using namespace std::string_literals;
using testing::existsNative;

class Win32CliChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    base16_ = u"Software\\TarnwickTest\\Choice" + utf8ToUtf16(std::to_string(GetCurrentProcessId()));
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, toWide(base16_).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &base_, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyExW(base_, L"Sub", 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &sub_, nullptr),
              ERROR_SUCCESS);
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, temp);
    appFolder_ = fromWide(temp) + "TarnwickChoice " + std::to_string(GetCurrentProcessId());
    std::filesystem::create_directories(std::filesystem::path(toWide(appFolder_)));
  }
  void TearDown() override {
    RegCloseKey(sub_);
    RegCloseKey(base_);
    platform_.ports().registry.deleteKeyTree(kHkeyCurrentUser, base16_);
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(toWide(appFolder_)), ignored);
  }

  // Native calls, so a name may hold what the Win32 functions cannot spell.
  void set(HKEY key, const std::u16string& name, const std::u16string& data) {
    ASSERT_TRUE(testing::setNativeString(key, name, data));
  }
  int run(Ports& ports, std::vector<std::string> args) {
    console_ = testing::StringConsole();
    return runCli(args, ports, console_);
  }

  Win32Platform platform_;
  std::u16string base16_;
  HKEY base_ = nullptr;
  HKEY sub_ = nullptr;
  std::string appFolder_;
  testing::StringConsole console_;
};

TEST_F(Win32CliChoice, RepairFromAFilteredFileDeletesExactlyItsRows) {
  const std::u16string lone(1, char16_t(0xD800));
  const std::u16string withNul = u"run\0x"s;
  set(base_, u"run", u"C:\\TarnwickMissing\\a.exe");
  set(base_, withNul, u"C:\\TarnwickMissing\\b.exe");
  set(base_, u"v" + lone, u"C:\\TarnwickMissing\\c.exe");
  set(base_, u"keep", u"C:\\TarnwickMissing\\k.exe");
  set(sub_, u"deep", u"C:\\TarnwickMissing\\d.exe");

  RelocatedSystemInfo folder(platform_.ports().system, appFolder_);
  Ports& real = platform_.ports();
  Ports ports{real.registry, real.files, real.profile, folder, real.codePage};
  ASSERT_EQ(run(ports, {"scan", "--json"}), kExitOk) << console_.err_;

  // The script: our rows but "run", found by their exact fields (the prefix may hold broken
  // references of its own, which this repair must leave alone).
  std::string ours = "\"keyPath\":" + jsonExactString(base16_);
  ours.pop_back();  // the closing quote: the rows of Sub too
  std::string kept;
  int found = 0;
  for (const std::string& line : splitLines(console_.out_)) {
    if (line.find(ours) == std::string::npos) continue;
    ++found;
    if (line.find("\"valueName\":\"run\"") == std::string::npos) kept += line + "\r\n\r\n";
  }
  ASSERT_EQ(found, 5) << console_.out_;
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : utf8ToUtf16(kept)) utf16 += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  const std::string rows = appFolder_ + "\\rows.json";
  ASSERT_EQ(real.files.writeFile(rows, utf16), FileStatus::Ok);
  // Gone before the repair: a row of the file that is no longer found.
  ASSERT_EQ(RegDeleteValueW(base_, L"keep"), ERROR_SUCCESS);

  // With the backup on, the names a backup file cannot carry stay, and the repair says so.
  EXPECT_EQ(run(ports, {"repair", "--from", rows, "--yes", "--backup"}), kExitRepairIncomplete) << console_.err_;
  EXPECT_NE(console_.err_.find("1 row of " + rows + " is no longer found:\n  HKEY_CURRENT_USER\\" +
                               utf16ToUtf8(base16_) + "  keep\n"),
            std::string::npos)
      << console_.err_;
  EXPECT_NE(console_.err_.find(" other findings of this scan are not in "), std::string::npos);
  EXPECT_FALSE(existsNative(sub_, u"deep"));
  EXPECT_TRUE(existsNative(base_, withNul));
  EXPECT_TRUE(existsNative(base_, u"v" + lone));
  EXPECT_TRUE(existsNative(base_, u"run"));
  const size_t at = console_.out_.find("Backup file:");
  ASSERT_NE(at, std::string::npos) << console_.out_;
  std::string backup;
  ASSERT_EQ(real.files.readFile(console_.out_.substr(at + 12, console_.out_.find('\n', at) - at - 12), backup),
            FileStatus::Ok);
  EXPECT_NE(backup.find("\"deep\"=\"C:\\\\TarnwickMissing\\\\d.exe\""), std::string::npos) << backup;
  EXPECT_EQ(backup.find("a.exe"), std::string::npos);

  // Without it, each row deletes its own value, and only that one.
  EXPECT_EQ(run(ports, {"repair", "--from", rows, "--yes", "--no-backup"}), kExitOk) << console_.err_;
  EXPECT_FALSE(existsNative(base_, withNul));
  EXPECT_FALSE(existsNative(base_, u"v" + lone));
  EXPECT_TRUE(existsNative(base_, u"run"));
  EXPECT_NE(console_.err_.find("2 rows of " + rows + " are no longer found"), std::string::npos) << console_.err_;

  std::string history;
  ASSERT_EQ(real.files.readFile(appFolder_ + "\\history.log", history), FileStatus::Ok);
  for (const char* file : {"b.exe", "c.exe", "d.exe"}) EXPECT_NE(history.find(file), std::string::npos) << file;
  EXPECT_EQ(history.find("a.exe"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick
