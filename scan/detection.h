#pragma once
// Broken-reference detection: cutting a program-file path out of a data text, and deciding
// whether a report of the walk names a program file that no longer exists. The rules are
// textual: no search path is consulted, and only an expandable string is expanded (with the
// machine's folders, see expand.h) before the same rules apply to what it expands to.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "scan/expand.h"

namespace tarnwick {

// The first two characters of the system folder, upper-cased ("C:"). Empty when the platform
// cannot tell the system folder; nothing can be judged then.
std::string GetSystemDrive(SystemInfo& system);

// The program-file path a data text names, upper-cased, cut by the fixed sequence of cuts.
std::string ExtractFilePath(std::string_view dataText, std::string_view designator);
// The same path with its letters as the data text writes them, for showing.
std::string ExtractFilePathAsWritten(std::string_view dataText, std::string_view designator);

// Whether a path ends with one of the thirteen program-file suffixes (".EXE" ... ".DRV").
bool HasProgramFileSuffix(std::string_view path);

// "KEY_NAME", "VALUE NAME", "VALUE VALUE", or empty for any other lFound.
std::string ErrorTypeText(int32_t lFound);

// False only when the platform says the path is not there ("file not found" or "path not
// found"). Any other failure to look (access denied, device not ready) counts as present: a
// valid value must never be offered for deletion because its file could not be checked.
bool FileExists(FileSystem& files, const std::string& path);

using HistoryLines = std::unordered_set<std::string>;

enum class Verdict {
  NotBroken,  // the path exists, or is not a program file: nothing changes in the window
  Skipped,    // broken, but its data text is in the history: counted, not listed
  Finding,    // broken: a new row of the error list
};

// The decision for one report. Existence answers are remembered for the life of the object
// (one scan), so a file named by many values is looked up once.
class BrokenReferenceJudge {
 public:
  BrokenReferenceJudge(FileSystem& files, std::string designator, MachineFolders folders = {})
      : files_(files), designator_(std::move(designator)), expansion_(std::move(folders)) {}
  // A value's data text, of that type, read from that key path. An expandable string is judged
  // by what it expands to for its view (the designator must appear there too); one that cannot
  // be expanded is never broken. The history holds data texts as stored. For a finding,
  // `missingFile` (when given) is the path that was looked for and is not there, its letters
  // as the data writes them.
  Verdict judge(const std::string& sValue, uint32_t type, std::u16string_view keyPath,
                const HistoryLines& history, std::string* missingFile = nullptr);
  // A plain string's data text.
  Verdict judge(const std::string& sValue, const HistoryLines& history) {
    return judge(sValue, kRegSz, {}, history);
  }
  const std::string& designator() const { return designator_; }
  const MachineExpansion& expansion() const { return expansion_; }
  uint64_t existenceLookups() const { return lookups_; }

 private:
  FileSystem& files_;
  std::string designator_;
  MachineExpansion expansion_;
  std::unordered_map<std::string, bool> exists_;
  uint64_t lookups_ = 0;
};

}  // namespace tarnwick
