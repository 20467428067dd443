#pragma once
// A portable world with a scan already run, and an observer that records what a window would
// show: marks, counter, status line, messages (answered from a script), yields.
#include <functional>
#include <string>
#include <vector>

#include "repair/error_list.h"
#include "repair/repair.h"
#include "scan/scan_session.h"
#include "support/test_support.h"

namespace tarnwick::testing {

class RecordingObserver : public RepairObserver {
 public:
  MessageAnswer showMessage(const Message& m) override {
    messages.push_back(m);
    if (onMessage) onMessage(m);
    if (m.buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    const MessageAnswer a = answers.empty() ? MessageAnswer::No : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return a;
  }
  void rowMarked(size_t row, RowMark mark) override { marks.emplace_back(row, mark); }
  void repairCountSet(size_t count) override { counts.push_back(count); }
  void statusTextSet(const std::string& text) override { status.push_back(text); }
  void doEvents() override {
    ++yields;
    if (onYield) onYield();
  }

  std::vector<Message> messages;
  std::vector<MessageAnswer> answers;
  std::vector<std::pair<size_t, RowMark>> marks;
  std::vector<size_t> counts;
  std::vector<std::string> status;
  size_t yields = 0;
  std::function<void()> onYield;
  std::function<void(const Message&)> onMessage;
};

// The findings of one scan of the world, as the scan window would hold them.
inline ErrorList scanWorld(PortableWorld& world) {
  ScanObserver quiet;
  ScanSession session(world.ports(), quiet);
  session.loadHistory();
  session.start();
  return ErrorList(session.findings());
}

inline void setBackupSetting(PortableWorld& world, const std::string& value) {
  world.profile.writeString("C:\\Tarnwick\\ro.ini", "Settings", "BackupBeforeFix", value);
}

}  // namespace tarnwick::testing
