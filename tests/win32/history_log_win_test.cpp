// history.log on the real file system (Wine) while a repair holds it open: each line reaches
// the file before the next row, where any other handle reads it (so a program ended by force
// leaves it there); another writer, as the command line beside the window, can append
// meanwhile and its line stays whole; and the file is let go before the summary waits for the
// user.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/text.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"
#include "repair/repair.h"

namespace tarnwick {
namespace {

constexpr int kRows = 12;
constexpr int kOtherWriterAt = 5;  // the row at whose yield the other writer appends

std::string dataText(int i) { return "C:\\TarnwickMissing\\log" + std::to_string(i) + ".exe"; }
std::u16string valueName(int i) { return u"v" + utf8ToUtf16(std::to_string(i)); }

class Watcher final : public RepairObserver {
 public:
  MessageAnswer showMessage(const Message& m) override {
    if (onMessage) onMessage();
    return MessageAnswer::Ok;
  }
  void doEvents() override { onYield(); }
  std::function<void()> onYield, onMessage;
};

TEST(Win32HistoryLog, LinesReachTheFileOneByOneWhileOthersReadAndAppend) {
  Win32Platform platform;
  Ports& real = platform.ports();
  const std::string base = "Software\\TarnwickTest\\HistoryLog" + std::to_string(GetCurrentProcessId());
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  const std::string folder = fromWide(temp) + "TarnwickHistoryLog" + std::to_string(GetCurrentProcessId());
  std::filesystem::remove_all(std::filesystem::path(toWide(folder)));
  std::filesystem::create_directories(std::filesystem::path(toWide(folder)));
  RelocatedSystemInfo system(real.system, folder);
  Ports ports{real.registry, real.files, real.profile, system, real.codePage};
  const std::string history = folder + "\\history.log";

  ErrorList list;
  {
    RegKey key;
    ASSERT_EQ(real.registry.createKey(kHkeyCurrentUser, utf8ToUtf16(base), key), RegStatus::Ok);
    for (int i = 0; i < kRows; ++i) {
      ASSERT_EQ(real.registry.setValue(key, valueName(i), kRegSz,
                                       textToUtf16leBytes(utf8ToUtf16(dataText(i)), true)),
                RegStatus::Ok);
      Finding f;
      f.errorType = "VALUE VALUE";
      f.root = "HKEY_CURRENT_USER";
      f.key = base + "\\" + utf16ToUtf8(valueName(i));
      f.value = dataText(i);
      f.id = {kHkeyCurrentUser, utf8ToUtf16(base), valueName(i)};
      f.type = kRegSz;
      f.lFound = 2;
      list.add(std::move(f));
    }
  }

  // The yield of row i comes after its deletion and before its line.
  const std::string otherLine = "C:\\TarnwickMissing\\other writer.exe\r\n";
  std::string expected;
  int row = 0;
  Watcher watcher;
  watcher.onYield = [&] {
    std::string now;
    const FileStatus read = real.files.readFile(history, now);
    EXPECT_EQ(read, row == 0 ? FileStatus::NotFound : FileStatus::Ok) << "row " << row;
    EXPECT_EQ(now, expected) << "row " << row;
    if (row == kOtherWriterAt) {
      EXPECT_EQ(real.files.appendFile(history, otherLine), FileStatus::Ok);
      expected += otherLine;
    }
    expected += dataText(row) + "\r\n";
    ++row;
  };
  // Nobody holds the file once the loop is done: a handle that shares nothing opens.
  bool letGo = false;
  watcher.onMessage = [&] {
    HANDLE only = CreateFileW(toWide(history).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    letGo = only != INVALID_HANDLE_VALUE;
    if (letGo) CloseHandle(only);
  };
  Repair repair(ports, watcher);

  const RepairReport report = repair.run(list, BackupChoice::Never);

  EXPECT_EQ(report.repaired, size_t{kRows});
  EXPECT_FALSE(report.historyFailed);
  EXPECT_EQ(row, kRows);
  EXPECT_TRUE(letGo);
  std::string log;
  EXPECT_EQ(real.files.readFile(history, log), FileStatus::Ok);
  EXPECT_EQ(log, expected);

  real.registry.deleteKeyTree(kHkeyCurrentUser, utf8ToUtf16(base));
  std::filesystem::remove_all(std::filesystem::path(toWide(folder)));
}

}  // namespace
}  // namespace tarnwick
