#include "scan/reg_search.h"

#include <cstdio>
#include <new>

#include "platform/text.h"

namespace tarnwick {

std::string_view TrimAtNull(std::string_view text) {
  const size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::string FormatValueData(uint32_t type, const uint8_t* data, size_t size) {
  // An empty value still has one zero byte: the buffer is zero-filled before every read.
  static constexpr uint8_t kZero[4] = {0, 0, 0, 0};
  if (size == 0) {
    data = kZero;
    size = 1;
  }
  switch (type) {
    case kRegSz:
    case kRegMultiSz: {
      // Of a multi-string only the first string remains.
      const size_t units = size / 2;
      size_t n = 0;
      while (n < units && (data[2 * n] | data[2 * n + 1]) != 0) ++n;
      return utf16ToUtf8(utf16leBytesToText(data, n * 2));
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
  prepareMatch();
  struct Idle {
    bool& flag;
    ~Idle() { flag = false; }
  } idle{running_};
  try {
    if (rootKey_ != 0) {
      // The start key is opened once and shared by its value scan and its key walk.
      if (stopCode_ == 0) {
        RegKey key;
        if (registry_.openKey(rootKey_, utf8ToUtf16(subKey_), RegAccess::Read, key) == RegStatus::Ok) {
          const std::string rootName = GetRootKeyName(rootKey_);
          if ((searchFlags_ & (kSearchValueNames | kSearchValueData)) != 0) {
            searchValues(key, rootKey_, rootName, subKey_);
          }
          searchKeys(key, rootKey_, rootName, subKey_);
        }
      }
    } else {
      bool first = true;
      for (const auto& entry : kRootKeyTable) {
        if (!first && stopCode_ != 0) break;
        first = false;
        if (stopCode_ != 0) continue;
        RegKey key;
        if (registry_.openKey(entry.handle, utf8ToUtf16(subKey_), RegAccess::Read, key) !=
            RegStatus::Ok) {
          continue;
        }
        searchKeys(key, entry.handle, entry.name, subKey_);
      }
    }
  } catch (const std::bad_alloc&) {
    fail(kReasonOutOfMemory);
  } catch (...) {
    fail(kReasonFailure);
  }
  const int32_t reason = stopCode_;
  owner_.SearchFinished(reason);
  stopCode_ = 0;
  return true;
}

// The key walk of one open key. Once a stop is pending the loop still runs to the end of this
// key's list (yielding and testing names) but announces nothing and opens nothing further.
void cRegSearch::searchKeys(const RegKey& key, RootKey root, const std::string& rootName,
                            const std::string& path) {
  if (stopCode_ != 0) return;
  try {
    std::u16string name;
    std::string child;
    for (uint32_t index = 0;; ++index) {
      owner_.DoEvents();
      if (registry_.enumKey(key, index, name) != RegStatus::Ok) break;
      const std::u16string_view trimmed = std::u16string_view(name).substr(0, name.find(u'\0'));
      if (trimmed.size() > kMaxNameLength) break;
      const std::string nameText = utf16ToUtf8(trimmed);
      child = path.empty() ? nameText : path + "\\" + nameText;
      if (stopCode_ == 0) owner_.SearchKeyChanged(rootName + "\\" + child);
      if (matchUtf16(trimmed)) {
        owner_.SearchFound(rootName, child, "*", kFoundKeyName, FoundDetail{root, child, {}, 0});
      }
      visitChild(key, root, rootName, child, trimmed);
    }
  } catch (const std::bad_alloc&) {
    fail(kReasonOutOfMemory);
  } catch (...) {
    fail(kReasonFailure);
  }
}

void cRegSearch::visitChild(const RegKey& parent, RootKey root, const std::string& rootName,
                            const std::string& child, std::u16string_view name) {
  if (stopCode_ != 0) return;
  RegKey key;
  if (registry_.openSubKey(parent, name, RegAccess::Read, key) != RegStatus::Ok) return;
  if ((searchFlags_ & (kSearchValueNames | kSearchValueData)) != 0) {
    searchValues(key, root, rootName, child);
  }
  searchKeys(key, root, rootName, child);  // returns at once if the value scan asked to stop
}

// The value scan of one open key: no yield and no look at the stop request inside, so a scan
// that has begun runs to the end of the key's values.
void cRegSearch::searchValues(const RegKey& key, RootKey root, const std::string& rootName,
                              const std::string& path) {
  if (stopCode_ != 0) return;
  try {
    RegValueEntry value;
    std::u16string text16;
    for (uint32_t index = 0;; ++index) {
      if (registry_.enumValue(key, index, value) != RegStatus::Ok) break;
      const std::u16string_view trimmed =
          std::u16string_view(value.name).substr(0, value.name.find(u'\0'));
      if (trimmed.size() > kMaxNameLength || !dataFits(value)) break;
      const bool nameMatches = (searchFlags_ & kSearchValueNames) != 0 && matchUtf16(trimmed);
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
          dataMatches = IsMatch(FormatValueData(value.type, value.data.data(), value.data.size()));
        }
      }
      if (!nameMatches && !dataMatches) continue;
      const std::string name = utf16ToUtf8(trimmed);
      const std::string text = FormatValueData(value.type, value.data.data(), value.data.size());
      const std::string where = path + "\\" + name;
      const FoundDetail detail{root, path, name, value.type};
      if (nameMatches) owner_.SearchFound(rootName, where, text, kFoundValueName, detail);
      if (dataMatches) {
        owner_.SearchFound(rootName, where, std::string(TrimAtNull(text)), kFoundValueData, detail);
      }
    }
  } catch (const std::bad_alloc&) {
    fail(kReasonOutOfMemory);
  } catch (...) {
    fail(kReasonFailure);
  }
}

}  // namespace tarnwick
