#pragma once
// cRegSearch: a depth-first walk of the registry that tests subkey names, value names and value
// data texts against a search text and reports through events raised synchronously to its
// owner. The owner also supplies the yield (DoEvents) that runs before every subkey read, so a
// window stays live and can ask the walk to stop.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/registry.h"

namespace tarnwick {

// SearchFlags bits.
inline constexpr int32_t kSearchValueNames = 1;
inline constexpr int32_t kSearchValueData = 2;
inline constexpr int32_t kSearchWholeText = 4;

// lFound of SearchFound.
inline constexpr int32_t kFoundKeyName = 0;
inline constexpr int32_t kFoundValueName = 1;
inline constexpr int32_t kFoundValueData = 2;

// lReason of SearchFinished; any other value is a failure code.
inline constexpr int32_t kReasonCompleted = 0;
inline constexpr int32_t kReasonStopped = 1;
inline constexpr int32_t kReasonOutOfMemory = 7;   // the walk ran out of memory
inline constexpr int32_t kReasonFailure = 51;      // an unexpected failure inside the walk

// The limits of the walk's fixed buffers: a subkey name that does not fit 260 characters with
// its terminator ends that key's list; a value name that does not, or data whose narrow form is
// larger than 4096 bytes, is passed over and the next value is tested.
inline constexpr size_t kMaxNameLength = 259;
inline constexpr size_t kMaxDataBytes = 4096;
// The registry nests keys at most 512 levels deep; the walk never goes deeper, whatever a
// registry implementation answers.
inline constexpr size_t kMaxKeyDepth = 512;

// Where a report came from, exactly: the texts of the report are for showing (a name with a NUL
// or an unpaired surrogate is escaped there, and a value name holding a backslash cannot be told
// from a deeper key), so whatever acts on the report again goes by these.
struct FoundDetail {
  RootKey root = 0;
  std::u16string_view keyPath;    // below the root; for lFound 0 the subkey itself
  std::u16string_view valueName;  // empty for lFound 0 and for a default value
  uint32_t type = 0;              // the value's type number (0 for lFound 0)
  bool dataTextExact = true;      // false when the data text had to escape something
};

// How far a walk has come, as the walk itself knows it: the roots behind it (walked, skipped as
// views of earlier ones, or not there) of the roots it walks, and in the root it is walking the
// top-level keys whose subtrees are behind it, of how many the root had when the walk entered
// it (where the registry could say).
struct WalkProgress {
  size_t rootsDone = 0;
  size_t roots = 0;
  uint32_t topKeysDone = 0;
  uint32_t topKeys = 0;
  bool topKeysKnown = false;
};

// The share of the whole walk behind it, 0 to 1: every root weighs the same and, within a root,
// every top-level key. Nothing while no root is behind the walk and the current root's count is
// unknown, since there is nothing yet to estimate from.
std::optional<double> walkShareDone(const WalkProgress& progress);

class RegSearchEvents {
 public:
  virtual ~RegSearchEvents() = default;
  virtual void SearchFound(const std::string& sRootKey, const std::string& sKey,
                           const std::string& sValue, int32_t lFound,
                           const FoundDetail& detail) = 0;
  virtual void SearchFinished(int32_t lReason) = 0;
  virtual void SearchKeyChanged(const std::string& sFullKeyName) = 0;
  // The walk entered a root, entered one of its top-level keys, or left a root.
  virtual void SearchProgress(const WalkProgress& progress) {}
  // The yield before every subkey read. A window pumps its messages here.
  virtual void DoEvents() {}
  // What an expandable string's data text (REG_EXPAND_SZ, below `keyPath`) means to the program
  // that reads it, which is where the search text is looked for; the report still carries the
  // data as stored. False: the data as stored is searched.
  virtual bool ExpandData(std::u16string_view keyPath, const std::string& data, std::string& expanded) {
    return false;
  }
};

// The data text of a value: what the walk tests and reports. String data that holds an unpaired
// surrogate shows it escaped (see displayText); `exact`, when given, says whether it did not.
std::string FormatValueData(uint32_t type, const uint8_t* data, size_t size, bool* exact = nullptr);
// The part of a text before its first NUL character.
std::string_view TrimAtNull(std::string_view text);

class cRegSearch {
 public:
  cRegSearch(Registry& registry, const CodePage& codePage, RegSearchEvents& owner);
  ~cRegSearch();
  cRegSearch(const cRegSearch&) = delete;
  cRegSearch& operator=(const cRegSearch&) = delete;

  void setRootKey(RootKey vData) { rootKey_ = vData; }
  void setSubKey(std::string vData) { subKey_ = std::move(vData); }
  void setSearchString(std::string vData);
  void setSearchFlags(int32_t vData) { searchFlags_ = vData; }

  // One complete walk; returns after SearchFinished has been raised and handled. Not re-entrant:
  // a call while a walk runs on this object is refused and returns false.
  bool DoSearch();
  void StopSearch() { stopCode_ = kReasonStopped; }
  bool running() const { return running_; }
  // What ended the last walk that failed (kReasonFailure): the failure's own words where it had
  // some, so a window can say more than a code; empty after a walk that did not fail.
  const std::string& failureText() const { return failureText_; }

  bool IsMatch(std::string_view text) const;

  // An all-roots walk that reads each key once where roots are views of each other (see
  // Registry::rootPlaces): a key already walked through an earlier root of the table is not
  // walked again below another, and a view all of whose keys an earlier root has walked is not
  // walked at all. The first root of the table to reach a key lists it: the classes under
  // HKEY_CLASSES_ROOT, the user's keys under HKEY_CURRENT_USER, the current hardware profile
  // under HKEY_LOCAL_MACHINE. Off (the default): every root is walked whole, as its name shows.
  void setSkipAliases(bool skip) { skipAliases_ = skip; }
  // Keys the last walk did not read because another root had reached them (each skipped subtree
  // counts as its top key).
  uint64_t keysSkippedAsAliases() const { return keysSkipped_; }

 private:
  // Walks the tree below an open key with a stack of open levels instead of recursion, so no
  // depth the registry can hold exhausts the thread's stack.
  void searchKeys(RegKey start, RootKey root, const std::string& rootName);
  // Raises SearchProgress with progress_ as it stands.
  void reportProgress() { owner_.SearchProgress(progress_); }
  void searchValues(const RegKey& key, RootKey root, const std::string& rootName);
  void fail(int32_t code) {
    if (code != 0) stopCode_ = code;
  }
  // Inside a catch block: the failure code of the exception being handled, and its words.
  void failWithCurrentException() noexcept;
  bool dataFits(const RegValueEntry& value) const;
  void prepareMatch();
  bool matchUtf16(std::u16string_view text) const;
  bool dataTextCanMatch(uint32_t type) const;

  Registry& registry_;
  const CodePage& codePage_;
  RegSearchEvents& owner_;
  RootKey rootKey_ = 0;
  std::string subKey_;
  // The path of the key being walked, exactly and as shown; levels keep their lengths.
  std::u16string path16_;
  std::string pathText_;
  std::string searchString_;
  std::string searchUpper_;
  int32_t searchFlags_ = 0;
  int32_t stopCode_ = 0;
  std::string failureText_;
  bool skipAliases_ = false;
  uint64_t keysSkipped_ = 0;
  // Below the root being walked: the paths of keys another root has reached.
  std::vector<std::u16string> skipHere_;
  bool skipped(std::u16string_view path) const;
  WalkProgress progress_;
  bool running_ = false;
  bool asciiContains_ = false;  // contains rule with an ASCII search text: the fast path
  bool binaryCanMatch_ = true;
  bool dwordCanMatch_ = true;
};

}  // namespace tarnwick
