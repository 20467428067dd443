/*
 * Runs one scan of all roots for the system drive designator and turns the walk's reports into
 * findings. ScanSession owns the cRegSearch engine and answers its events: start() resets the
 * counts and builds a new judge, then DoSearch runs synchronously and calls SearchFound,
 * ExpandData, SearchKeyChanged and SearchFinished back here. Each report is judged against the
 * history that loadHistory read, and each finding goes to the observer. The judge exists only
 * after start(), so the event handlers rely on start() running first.
 */
#include "scan/scan_session.h"

#include "platform/text.h"

namespace tarnwick {

ScanSession::ScanSession(Ports& ports, ScanObserver& observer)
    : ports_(ports), observer_(observer), engine_(ports.registry, ports.codePage, *this) {
  // Each value once: a key that two roots reach (HKEY_CURRENT_USER and HKEY_USERS\<SID>, the
  // classes) is listed, counted and repaired once, not once per name.
  engine_.setSkipAliases(true);
}

void ScanSession::loadHistory() {
  history_.clear();
  std::string bytes;
  if (ports_.files.readFile(appFilePath(ports_.system, "history.log"), bytes) != FileStatus::Ok) {
    return;
  }
  // The file is read through the code page's narrow form, one history entry per line, with a yield
  // after each line so a window stays live.
  for (auto& line : splitLines(ports_.codePage.fromNarrow(bytes))) {
    history_.insert(std::move(line));
    observer_.doEvents();
  }
}

ScanStart ScanSession::start() {
  if (engine_.running()) return ScanStart::AlreadyRunning;
  const std::string designator = GetSystemDrive(ports_.system);
  // Without a designator the search text would match everything and no path could be judged.
  if (designator.empty()) return ScanStart::NoSystemDrive;
  findings_.clear();
  keysWalked_ = 0;
  reportsJudged_ = 0;
  // A fresh judge for each scan, so ExpandData during this walk uses this scan's designator and
  // machine folders.
  judge_ = std::make_unique<BrokenReferenceJudge>(ports_.files, designator,
                                                  ports_.system.machineFolders());
  observer_.errorCountChanged(0);
  engine_.setRootKey(0);
  engine_.setSubKey({});
  engine_.setSearchFlags(kSearchValueNames | kSearchValueData);
  engine_.setSearchString(designator);
  engine_.DoSearch();
  return ScanStart::Started;
}

void ScanSession::SearchFound(const std::string& sRootKey, const std::string& sKey,
                              const std::string& sValue, int32_t lFound,
                              const FoundDetail& detail) {
  // Only value reports are checked against the ignore list; a passed-over report is neither judged
  // nor counted.
  if (ignored_ && lFound != kFoundKeyName &&
      ignored_(ValueIdentity{detail.root, std::u16string(detail.keyPath), std::u16string(detail.valueName)})) {
    return;
  }
  ++reportsJudged_;
  std::string missingFile;
  const Verdict verdict = judge_->judge(sValue, detail.type, detail.keyPath, history_, &missingFile);
  // A verdict other than NotBroken or Finding adds no row but still raises the count event below.
  if (verdict == Verdict::NotBroken) return;
  if (verdict == Verdict::Finding) {
    Finding f{ErrorTypeText(lFound),
              sRootKey,
              sKey,
              sValue,
              ValueIdentity{detail.root, std::u16string(detail.keyPath), std::u16string(detail.valueName)},
              detail.type,
              lFound,
              detail.dataTextExact,
              std::move(missingFile)};
    findings_.push_back(std::move(f));
    observer_.findingAdded(findings_.back());
  }
  observer_.errorCountChanged(findings_.size());
}

// The walk looks for the designator where the value's reader would: in the expansion.
bool ScanSession::ExpandData(std::u16string_view keyPath, const std::string& data,
                             std::string& expanded) {
  // When expand gives nothing, returning false makes the walk search the data as stored.
  std::optional<std::string> text = judge_->expansion().expand(data, viewOfKeyPath(keyPath));
  if (!text) return false;
  expanded = std::move(*text);
  return true;
}

void ScanSession::SearchKeyChanged(const std::string& sFullKeyName) {
  ++keysWalked_;
  const double now = ports_.system.monotonicSeconds();
  // A key seen at or before the next update time only counts: one shown at 5.00 s sets 5.10, so
  // the next is shown only after 5.10 s.
  if (nextKeyUpdate_ >= now) return;
  nextKeyUpdate_ = now + 0.1;
  observer_.currentKeyChanged(sFullKeyName);
}

void ScanSession::SearchFinished(int32_t lReason) {
  lastReason_ = lReason;
  observer_.scanFinished(lReason);
}

}  // namespace tarnwick
