#include "scan/reg_search.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <exception>
#include <new>
#include <vector>

#include "platform/text.h"

namespace tarnwick {

std::string_view TrimAtNull(std::string_view text) {
  const size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::string FormatValueData(uint32_t type, const uint8_t* data, size_t size, bool* exact) {
  if (exact != nullptr) *exact = true;
  // An empty value still has one zero byte: the buffer is zero-filled before every read.
  static constexpr uint8_t kZero[4] = {0, 0, 0, 0};
  if (size == 0) {
    data = kZero;
    size = 1;
  }
  switch (type) {
    case kRegSz:
    case kRegExpandSz:  // as stored, unexpanded: the text history.log keeps and compares
    case kRegMultiSz: {
      // Of a multi-string only the first string remains.
      const size_t units = size / 2;
      size_t n = 0;
      while (n < units && (data[2 * n] | data[2 * n + 1]) != 0) ++n;
      const std::u16string text = utf16leBytesToText(data, n * 2);
      if (exact != nullptr) *exact = !needsEscape(text);
      return displayText(text);
    }
    case kRegBinary: {
      static constexpr char kHex[] = "0123456789ABCDEF";
      std::string out;
      out.reserve(size * 3);
      for (size_t i = 0; i < size; ++i) {
        if (i != 0) out.push_back(' ');
        out.push_back(kHex[data[i] >> 4]);
        out.push_back(kHex[data[i] & 15]);
      }
      return out;
    }
    case kRegDword: {
      // Fewer than four bytes: the missing ones count as zero.
      uint32_t v = 0;
      for (size_t i = 0; i < 4 && i < size; ++i) v |= static_cast<uint32_t>(data[i]) << (8 * i);
      char buf[40];
      std::snprintf(buf, sizeof buf, "0x%08X(%d)", v, static_cast<int32_t>(v));
      return buf;
    }
    default:
      return "Temporarily unsupported";
  }
}

std::optional<double> walkShareDone(const WalkProgress& progress) {
  if (progress.roots == 0 || (progress.rootsDone == 0 && !progress.topKeysKnown)) return std::nullopt;
  const size_t rootsDone = std::min(progress.rootsDone, progress.roots);
  double done = static_cast<double>(rootsDone);
  // Keys made since the walk counted them must not carry the root past its end.
  if (rootsDone < progress.roots && progress.topKeysKnown && progress.topKeys > 0) {
    done += std::min(1.0, static_cast<double>(progress.topKeysDone) / progress.topKeys);
  }
  return done / static_cast<double>(progress.roots);
}

cRegSearch::cRegSearch(Registry& registry, const CodePage& codePage, RegSearchEvents& owner)
    : registry_(registry), codePage_(codePage), owner_(owner) {}

// A walk still running on a destroyed object must unwind.
cRegSearch::~cRegSearch() { stopCode_ = kReasonStopped; }

void cRegSearch::setSearchString(std::string vData) {
  searchString_ = std::move(vData);
  searchUpper_ = upperUtf8(searchString_);
}

bool cRegSearch::IsMatch(std::string_view text) const {
  if ((searchFlags_ & kSearchWholeText) != 0) return upperUtf8(text) == searchUpper_;
  // An empty text is never a match of the contains rule, whatever the search text.
  return !text.empty() && containsIgnoreCase(text, searchString_);
}

void cRegSearch::prepareMatch() {
  asciiContains_ = (searchFlags_ & kSearchWholeText) == 0;
  for (char c : searchString_) asciiContains_ = asciiContains_ && static_cast<unsigned char>(c) < 0x80;
  // The data texts of binary and double-word values are built from a few characters only.
  auto within = [&](std::string_view alphabet) {
    for (char c : searchUpper_) {
      if (alphabet.find(c) == std::string_view::npos) return false;
    }
    return true;
  };
  binaryCanMatch_ = !asciiContains_ || within("0123456789ABCDEF ");
  dwordCanMatch_ = !asciiContains_ || within("0123456789ABCDEFX()-");
}

bool cRegSearch::dataTextCanMatch(uint32_t type) const {
  if (type == kRegBinary) return binaryCanMatch_;
  if (type == kRegDword) return dwordCanMatch_;
  return true;
}

bool cRegSearch::matchUtf16(std::u16string_view text) const {
  if (!asciiContains_) return IsMatch(utf16ToUtf8(text));
  if (text.empty()) return false;
  const size_t n = searchUpper_.size();
  if (n == 0) return true;
  if (text.size() < n) return false;
  auto up = [](char16_t c) -> char16_t { return (c >= u'a' && c <= u'z') ? c - 32 : c; };
  for (size_t i = 0; i + n <= text.size(); ++i) {
    size_t k = 0;
    while (k < n && up(text[i + k]) == static_cast<char16_t>(searchUpper_[k])) ++k;
    if (k == n) return true;
  }
  return false;
}

bool cRegSearch::dataFits(const RegValueEntry& value) const {
  if (value.data.size() <= kMaxDataBytes) return true;
  if (!isStringType(value.type)) return false;
  // The limit is the narrow interface's: string data counts in its code-page form, so text
  // with many non-ASCII characters is still tested when its narrow form fits.
  const std::u16string text = utf16leBytesToText(value.data.data(), value.data.size());
  return codePage_.narrowSize(text) + (value.data.size() % 2) <= kMaxDataBytes;
}

bool cRegSearch::DoSearch() {
  if (running_) return false;
  running_ = true;
  failureText_.clear();
  keysSkipped_ = 0;
  prepareMatch();
  struct Idle {
    bool& flag;
    ~Idle() { flag = false; }
  } idle{running_};
  try {
    const std::u16string start16 = utf8ToUtf16(subKey_);
    auto walkRoot = [&](RootKey root, const std::string& rootName, bool scanStartValues) {
      RegKey key;
      if (registry_.openKey(root, start16, RegAccess::Read, key) != RegStatus::Ok) return;
      path16_ = start16;
      pathText_ = subKey_;
      progress_.topKeysDone = 0;
      progress_.topKeysKnown = registry_.subKeyCount(key, progress_.topKeys) == RegStatus::Ok;
      if (stopCode_ == 0) reportProgress();
      if (scanStartValues) searchValues(key, root, rootName);
      searchKeys(std::move(key), root, rootName);
      ++progress_.rootsDone;
      progress_.topKeysKnown = false;
      if (stopCode_ == 0) reportProgress();
    };
    progress_ = WalkProgress{};
    if (rootKey_ != 0) {
      // The start key is opened once and shared by its value scan and its key walk.
      progress_.roots = 1;
      if (stopCode_ == 0) {
        walkRoot(rootKey_, GetRootKeyName(rootKey_),
                 (searchFlags_ & (kSearchValueNames | kSearchValueData)) != 0);
      }
    } else {
      constexpr size_t kRoots = std::size(kRootKeyTable);
      std::vector<std::vector<RegPlace>> places(kRoots);
      if (skipAliases_) {
        for (size_t i = 0; i < kRoots; ++i) places[i] = registry_.rootPlaces(kRootKeyTable[i].handle);
      }
      std::vector<bool> walked(kRoots, false);
      auto walkedRoot = [&](RootKey root) {
        for (size_t j = 0; j < kRoots; ++j) {
          if (walked[j] && kRootKeyTable[j].handle == root) return true;
        }
        return false;
      };
      bool first = true;
      progress_.roots = kRoots;
      for (size_t i = 0; i < kRoots; ++i) {
        const auto& entry = kRootKeyTable[i];
        progress_.rootsDone = i;  // those skipped or not there count as done
        if (!first && stopCode_ != 0) break;
        first = false;
        if (stopCode_ != 0) continue;
        skipHere_.clear();
        if (skipAliases_) {
          // A view whose every key an earlier root has read is not read again.
          if (!places[i].empty() &&
              std::all_of(places[i].begin(), places[i].end(), [&](const RegPlace& p) { return walkedRoot(p.root); })) {
            ++keysSkipped_;
            continue;
          }
          // Below this root: where earlier views live.
          for (size_t j = 0; j < i; ++j) {
            if (!walked[j]) continue;
            for (const RegPlace& p : places[j]) {
              if (p.root == entry.handle) skipHere_.push_back(p.path);
            }
          }
        }
        walked[i] = true;
        walkRoot(entry.handle, entry.name, false);
      }
      skipHere_.clear();
      // The roots after the last one walked were skipped or not there.
      progress_.rootsDone = kRoots;
      if (stopCode_ == 0) reportProgress();
    }
  } catch (...) {
    failWithCurrentException();
  }
  const int32_t reason = stopCode_;
  owner_.SearchFinished(reason);
  stopCode_ = 0;
  return true;
}

bool cRegSearch::skipped(std::u16string_view path) const {
  return std::any_of(skipHere_.begin(), skipHere_.end(),
                     [&](const std::u16string& place) { return sameRegistryName(place, path); });
}

void cRegSearch::failWithCurrentException() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    fail(kReasonOutOfMemory);
  } catch (const std::exception& e) {
    // Often not the walk's own: a window handler that failed inside a yield comes back here.
    if (failureText_.empty()) {
      try {
        failureText_ = e.what();
      } catch (...) {
      }
    }
    fail(kReasonFailure);
  } catch (...) {
    fail(kReasonFailure);
  }
}

// The key walk below an open key, depth first and pre-order: a subkey is announced, its name
// tested, its values scanned and its own subtree walked before its next sibling is read. Subkeys
// are opened one level below their parent as themselves, so a link key is never followed: what
// it points at is walked where it lives. Once a stop is pending each open level still runs to
// the end of its list (yielding and testing names) but announces nothing and opens nothing.
void cRegSearch::searchKeys(RegKey start, RootKey root, const std::string& rootName) {
  if (stopCode_ != 0) return;
  struct Level {
    RegKey key;
    uint32_t next = 0;
    size_t path16 = 0;
    size_t pathText = 0;
  };
  try {
    std::vector<Level> levels;
    levels.push_back({std::move(start), 0, path16_.size(), pathText_.size()});
    std::u16string name;
    while (!levels.empty()) {
      Level& top = levels.back();
      owner_.DoEvents();
      if (registry_.enumKey(top.key, top.next++, name) != RegStatus::Ok ||
          name.size() > kMaxNameLength) {
        levels.pop_back();
        if (!levels.empty()) {
          path16_.resize(levels.back().path16);
          pathText_.resize(levels.back().pathText);
        }
        continue;
      }
      path16_.resize(top.path16);
      pathText_.resize(top.pathText);
      if (!path16_.empty()) {
        path16_.push_back(u'\\');
        pathText_.push_back('\\');
      }
      path16_ += name;
      if (levels.size() == 1 && stopCode_ == 0) {
        progress_.topKeysDone = top.next - 1;
        reportProgress();
      }
      if (!skipHere_.empty() && stopCode_ == 0 && skipped(path16_)) {
        ++keysSkipped_;  // read through an earlier root: neither announced, tested nor walked
        continue;
      }
      pathText_ += displayText(name);
      if (stopCode_ == 0) owner_.SearchKeyChanged(rootName + "\\" + pathText_);
      if (matchUtf16(name)) {
        owner_.SearchFound(rootName, pathText_, "*", kFoundKeyName,
                           FoundDetail{root, path16_, {}, 0, true});
      }
      if (stopCode_ != 0 || levels.size() > kMaxKeyDepth) continue;
      RegKey child;
      if (registry_.openSubKey(top.key, name, RegAccess::Read, child) != RegStatus::Ok) continue;
      if ((searchFlags_ & (kSearchValueNames | kSearchValueData)) != 0) {
        searchValues(child, root, rootName);
      }
      if (stopCode_ != 0) continue;  // the value scan asked to stop: the subtree is not walked
      levels.push_back(Level{std::move(child), 0, path16_.size(), pathText_.size()});
    }
  } catch (...) {
    failWithCurrentException();
  }
}

// The value scan of one open key, whose path is the current one: no yield and no look at the
// stop request inside, so a scan that has begun runs to the end of the key's values.
void cRegSearch::searchValues(const RegKey& key, RootKey root, const std::string& rootName) {
  if (stopCode_ != 0) return;
  try {
    RegValueEntry value;
    std::u16string text16;
    for (uint32_t index = 0;; ++index) {
      const RegStatus status = registry_.enumValue(key, index, value);
      // Too large for the platform's buffer: that value is passed over, not the rest of the key.
      if (status == RegStatus::MoreData) continue;
      if (status != RegStatus::Ok) break;
      if (value.name.size() > kMaxNameLength || !dataFits(value)) continue;
      const bool nameMatches = (searchFlags_ & kSearchValueNames) != 0 && matchUtf16(value.name);
      bool dataMatches = false;
      if ((searchFlags_ & kSearchValueData) != 0) {
        // Most values are tested without building their data text: strings are searched as
        // they came, and types whose text cannot hold the search text are passed over.
        if (value.type == kRegSz || value.type == kRegMultiSz) {
          const size_t units = value.data.size() / 2;
          text16.clear();
          for (size_t i = 0; i < units; ++i) {
            const char16_t c = static_cast<char16_t>(value.data[2 * i] | (value.data[2 * i + 1] << 8));
            if (c == u'\0') break;
            text16.push_back(c);
          }
          dataMatches = matchUtf16(text16);
        } else if (dataTextCanMatch(value.type)) {
          std::string text = FormatValueData(value.type, value.data.data(), value.data.size());
          std::string expanded;
          if (value.type == kRegExpandSz && owner_.ExpandData(path16_, text, expanded)) {
            text = std::move(expanded);
          }
          dataMatches = IsMatch(text);
        }
      }
      if (!nameMatches && !dataMatches) continue;
      bool exact = true;
      const std::string text =
          FormatValueData(value.type, value.data.data(), value.data.size(), &exact);
      const std::string where = pathText_ + "\\" + displayText(value.name);
      const FoundDetail detail{root, path16_, value.name, value.type, exact};
      if (nameMatches) owner_.SearchFound(rootName, where, text, kFoundValueName, detail);
      if (dataMatches) {
        owner_.SearchFound(rootName, where, std::string(TrimAtNull(text)), kFoundValueData, detail);
      }
    }
  } catch (...) {
    failWithCurrentException();
  }
}

}  // namespace tarnwick
