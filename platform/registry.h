#pragma once
// The registry port: the few calls the program makes, with explicit results and owning key
// handles. Names travel as UTF-16 (what the W functions and the in-memory registry hold) and
// value data as raw bytes; string data is UTF-16LE, exactly as RegQueryValueExW returns it.
// Implementations always use the native (64-bit) view of the registry.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The predefined root handle values (HKEY_CLASSES_ROOT is 0x80000000 ... HKEY_DYN_DATA 0x80000006).
using RootKey = uint32_t;
inline constexpr RootKey kHkeyClassesRoot = 0x80000000u;
inline constexpr RootKey kHkeyCurrentUser = 0x80000001u;
inline constexpr RootKey kHkeyLocalMachine = 0x80000002u;
inline constexpr RootKey kHkeyUsers = 0x80000003u;
inline constexpr RootKey kHkeyPerformanceData = 0x80000004u;
inline constexpr RootKey kHkeyCurrentConfig = 0x80000005u;
inline constexpr RootKey kHkeyDynData = 0x80000006u;

// Value type numbers as the registry stores them.
inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegDwordBigEndian = 5;
inline constexpr uint32_t kRegLink = 6;
inline constexpr uint32_t kRegMultiSz = 7;
inline constexpr uint32_t kRegQword = 11;

inline bool isStringType(uint32_t type) {
  return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

enum class RegStatus {
  Ok,
  NotFound,      // key or value does not exist (also a key deleted while open)
  AccessDenied,
  NoMoreItems,   // enumeration index past the end
  MoreData,      // name or data larger than the implementation's buffer
  Failed,        // anything else; `lastOsError` of the implementation tells more
};
const char* regStatusText(RegStatus status);

enum class RegAccess { Read, Write };

struct RegValue {
  uint32_t type = kRegNone;
  std::vector<uint8_t> data;
};

struct RegValueEntry {
  std::u16string name;
  uint32_t type = kRegNone;
  std::vector<uint8_t> data;
};

// A value exactly as the registry names it: every UTF-16 code unit of the key path below the
// root and of the value name, NULs and unpaired surrogates included. Whatever touches the
// registry again after a scan (backup, re-check, deletion) goes by this, never by a shown text.
struct ValueIdentity {
  RootKey root = 0;
  std::u16string keyPath;
  std::u16string valueName;  // empty: the default value
  bool operator==(const ValueIdentity&) const = default;
};
// Names as the registry compares them: code unit by code unit, without regard to letter case.
bool sameRegistryName(std::u16string_view a, std::u16string_view b);
// One value to the registry: the same root, and key path and name the same as names.
bool sameValue(const ValueIdentity& a, const ValueIdentity& b);

class Registry;

// An open key. Closes itself; moving transfers ownership; never copied.
class RegKey {
 public:
  RegKey() noexcept = default;
  RegKey(Registry* owner, std::uintptr_t handle) noexcept : owner_(owner), handle_(handle) {}
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  RegKey(RegKey&& other) noexcept : owner_(other.owner_), handle_(other.handle_) {
    other.owner_ = nullptr;
    other.handle_ = 0;
  }
  RegKey& operator=(RegKey&& other) noexcept;
  ~RegKey() { reset(); }

  bool valid() const noexcept { return owner_ != nullptr; }
  std::uintptr_t get() const noexcept { return handle_; }
  void reset() noexcept;

 private:
  Registry* owner_ = nullptr;
  std::uintptr_t handle_ = 0;
};

// A place in the registry as a root of the table and a path below it.
struct RegPlace {
  RootKey root = 0;
  std::u16string path;
  bool operator==(const RegPlace&) const = default;
};

class Registry {
 public:
  virtual ~Registry() = default;

  // Where a root is a view of keys that live below another root of the table, those places:
  // HKEY_CURRENT_USER is HKEY_USERS\<the user's SID>; HKEY_CLASSES_ROOT shows
  // HKEY_LOCAL_MACHINE\SOFTWARE\Classes (and, where the system joins them in, the user's
  // classes below HKEY_USERS); HKEY_CURRENT_CONFIG is a key below HKEY_LOCAL_MACHINE\SYSTEM.
  // Empty for a root that is a place of its own, or that the platform cannot place.
  virtual std::vector<RegPlace> rootPlaces(RootKey root) = 0;

  // Names are counted: a NUL inside a key path or value name is part of the name, never its end.
  //
  // Opens root\path; an empty path opens the root itself. A link key at the end of the path is
  // opened as the link itself (its one link value, no subkeys), never followed, so a walk cannot
  // be led in a circle. On any failure `out` is left empty.
  virtual RegStatus openKey(RootKey root, std::u16string_view path, RegAccess access,
                            RegKey& out) = 0;
  // Opens one subkey of an open key by its name (one level); a link is opened as the link,
  // never followed. Same failure contract.
  virtual RegStatus openSubKey(const RegKey& parent, std::u16string_view name, RegAccess access,
                               RegKey& out) = 0;
  // Subkey name at `index`; NoMoreItems past the end. `name` is unspecified on failure.
  virtual RegStatus enumKey(const RegKey& key, uint32_t index, std::u16string& name) = 0;
  // How many subkeys the key has now, in one question where the platform can answer it so (a
  // walk's estimate of how far it has come); by default counted through enumKey.
  virtual RegStatus subKeyCount(const RegKey& key, uint32_t& count);
  // Value at `index` with its whole name and data (up to the implementation's data buffer,
  // beyond which MoreData; the next index still answers). Buffers in `out` are reused.
  virtual RegStatus enumValue(const RegKey& key, uint32_t index, RegValueEntry& out) = 0;
  // One value by name (empty name: the default value).
  virtual RegStatus queryValue(const RegKey& key, std::u16string_view name, RegValue& out) = 0;
  // Deleting a value that does not exist answers NotFound and changes nothing.
  virtual RegStatus deleteValue(const RegKey& key, std::u16string_view name) = 0;
  // Creates the key and any missing parents, opened for writing. For restoring backups and for
  // tests only: a repair must never bring back a key that was removed.
  virtual RegStatus createKey(RootKey root, std::u16string_view path, RegKey& out) = 0;
  virtual RegStatus setValue(const RegKey& key, std::u16string_view name, uint32_t type,
                             std::span<const uint8_t> data) = 0;
  // Removes a key with everything below it (tests clean up with it). NotFound when absent.
  virtual RegStatus deleteKeyTree(RootKey root, std::u16string_view path) = 0;

 protected:
  friend class RegKey;
  virtual void closeKey(std::uintptr_t handle) noexcept = 0;
};

inline RegKey& RegKey::operator=(RegKey&& other) noexcept {
  if (this != &other) {
    reset();
    owner_ = other.owner_;
    handle_ = other.handle_;
    other.owner_ = nullptr;
    other.handle_ = 0;
  }
  return *this;
}

inline void RegKey::reset() noexcept {
  if (owner_ != nullptr) owner_->closeKey(handle_);
  owner_ = nullptr;
  handle_ = 0;
}

// The root key table: the seven roots in the order an all-roots walk visits them.
struct RootKeyEntry {
  const char* name;
  RootKey handle;
};
inline constexpr RootKeyEntry kRootKeyTable[] = {
    {"HKEY_CLASSES_ROOT", kHkeyClassesRoot},   {"HKEY_CURRENT_USER", kHkeyCurrentUser},
    {"HKEY_LOCAL_MACHINE", kHkeyLocalMachine}, {"HKEY_USERS", kHkeyUsers},
    {"HKEY_PERFORMANCE_DATA", kHkeyPerformanceData}, {"HKEY_CURRENT_CONFIG", kHkeyCurrentConfig},
    {"HKEY_DYN_DATA", kHkeyDynData},
};
// Handle to name; the empty text for 0 and for every handle outside the table.
std::string GetRootKeyName(RootKey root);
// Name to handle, exact and case-sensitive; "HKEY_ALL" and anything else give 0.
RootKey RootKeyFromName(std::string_view name);

}  // namespace tarnwick
