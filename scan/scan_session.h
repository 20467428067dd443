#pragma once
// One scan as the scan window runs it: all roots, an empty start key, value names and data
// with the contains rule, the system drive designator as search text, the broken-reference
// decision, and the history of repaired data texts skipped. The window and the command line
// drive this same object and show its findings their own way.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ports.h"
#include "scan/detection.h"
#include "scan/reg_search.h"

namespace tarnwick {

// One row of the error list: the four texts it shows, the file found missing, and the exact value
// a repair acts on.
struct Finding {
  std::string errorType;  // "VALUE VALUE", "VALUE NAME" or "KEY_NAME"
  std::string root;       // root name
  std::string key;        // key path, "\", value name, as shown
  std::string value;      // data text
  ValueIdentity id;       // root 0: known only by its texts (see targetOf)
  uint32_t type = 0;
  int32_t lFound = 0;
  bool valueTextExact = true;  // false when the data text shows an escape, not the data itself
  // The program file looked for and not found: the path the data names (an expandable string's
  // after its expansion), its letters as the data writes them.
  std::string missingFile{};
};

class ScanObserver {
 public:
  virtual ~ScanObserver() = default;
  virtual void findingAdded(const Finding& finding) {}
  // The error count, after every report that reached the history comparison.
  virtual void errorCountChanged(size_t count) {}
  // The current key, at most every 0.1 s.
  virtual void currentKeyChanged(const std::string& fullKeyName) {}
  // How far the walk has come (see WalkProgress): at each root and each top-level key.
  virtual void walkProgressed(const WalkProgress& progress) {}
  virtual void doEvents() {}
  virtual void scanFinished(int32_t reason) {}
};

enum class ScanStart { Started, AlreadyRunning, NoSystemDrive };

class ScanSession final : private RegSearchEvents {
 public:
  ScanSession(Ports& ports, ScanObserver& observer);

  // The lines of history.log in the application folder; a missing file is an empty history.
  void loadHistory();
  // Values the user told the program never to list: a report of such a value is passed over as
  // a valid one is (it neither becomes a row nor changes the count). Empty: none.
  void setIgnored(std::function<bool(const ValueIdentity&)> ignored) { ignored_ = std::move(ignored); }
  // Runs one whole scan and returns when it has finished (the observer's scanFinished has run).
  ScanStart start();
  void stop() { engine_.StopSearch(); }
  bool running() const { return engine_.running(); }

  const std::vector<Finding>& findings() const { return findings_; }
  int32_t lastReason() const { return lastReason_; }
  // The words of the failure that ended the last walk, when it failed and had some.
  const std::string& failureText() const { return engine_.failureText(); }
  uint64_t keysWalked() const { return keysWalked_; }
  // Keys not read again because another root had reached them (see cRegSearch::setSkipAliases).
  uint64_t keysSkippedAsAliases() const { return engine_.keysSkippedAsAliases(); }
  uint64_t reportsJudged() const { return reportsJudged_; }
  uint64_t existenceLookups() const { return judge_ ? judge_->existenceLookups() : 0; }
  size_t historySize() const { return history_.size(); }

 private:
  void SearchFound(const std::string& sRootKey, const std::string& sKey, const std::string& sValue,
                   int32_t lFound, const FoundDetail& detail) override;
  void SearchFinished(int32_t lReason) override;
  void SearchKeyChanged(const std::string& sFullKeyName) override;
  void SearchProgress(const WalkProgress& progress) override { observer_.walkProgressed(progress); }
  void DoEvents() override { observer_.doEvents(); }
  bool ExpandData(std::u16string_view keyPath, const std::string& data, std::string& expanded) override;

  Ports& ports_;
  ScanObserver& observer_;
  cRegSearch engine_;
  std::unique_ptr<BrokenReferenceJudge> judge_;
  HistoryLines history_;
  std::function<bool(const ValueIdentity&)> ignored_;
  std::vector<Finding> findings_;
  double nextKeyUpdate_ = -1e300;  // starts in the past: the first key is shown
  int32_t lastReason_ = 0;
  uint64_t keysWalked_ = 0;
  uint64_t reportsJudged_ = 0;
};

}  // namespace tarnwick
