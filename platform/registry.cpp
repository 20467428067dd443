/*
 * Holds the shared parts of the registry port: the text of each status, case-blind name
 * comparison, a subkey count built on enumKey, and lookups between the root handles and names of
 * kRootKeyTable.
 */
#include "platform/registry.h"

#include "platform/text.h"

namespace tarnwick {

const char* regStatusText(RegStatus status) {
  switch (status) {
    case RegStatus::Ok: return "ok";
    case RegStatus::NotFound: return "not found";
    case RegStatus::AccessDenied: return "access denied";
    case RegStatus::NoMoreItems: return "no more items";
    case RegStatus::MoreData: return "too large";
    case RegStatus::Failed: return "failed";
  }
  return "failed";
}

// Lengths must match first; then each code unit is folded by simpleUpper, and NULs and surrogates
// count like any other unit. So "Run" equals "RUN", but "Run" with a trailing NUL does not.
bool sameRegistryName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (simpleUpper(a[i]) != simpleUpper(b[i])) return false;
  }
  return true;
}

bool sameValue(const ValueIdentity& a, const ValueIdentity& b) {
  return a.root == b.root && sameRegistryName(a.keyPath, b.keyPath) && sameRegistryName(a.valueName, b.valueName);
}

RegStatus Registry::subKeyCount(const RegKey& key, uint32_t& count) {
  std::u16string name;
  // Asks enumKey for index 0, 1, 2 and so on until NoMoreItems. Any other status is returned at
  // once, with `count` holding how many indexes had answered before it.
  for (count = 0;; ++count) {
    const RegStatus status = enumKey(key, count, name);
    if (status == RegStatus::NoMoreItems) return RegStatus::Ok;
    if (status != RegStatus::Ok) return status;
  }
}

std::string GetRootKeyName(RootKey root) {
  for (const auto& entry : kRootKeyTable) {
    if (entry.handle == root) return entry.name;
  }
  return {};
}

// Exact comparison: "hkey_users" and "HKCU" both give 0.
RootKey RootKeyFromName(std::string_view name) {
  for (const auto& entry : kRootKeyTable) {
    if (name == entry.name) return entry.handle;
  }
  return 0;
}

}  // namespace tarnwick
