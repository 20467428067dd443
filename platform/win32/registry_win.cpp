#include <windows.h>

#include <algorithm>

#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"

namespace tarnwick {
namespace {

// Both builds see the native registry: a 32-bit build would otherwise walk the redirected
// WOW6432Node view and judge the 64-bit programs' values against the wrong files.
constexpr REGSAM kView = KEY_WOW64_64KEY;
// Enumeration reads into fixed buffers. Names can be longer than the walk accepts (it decides
// itself); data beyond this answers MoreData, which the walk treats as "does not fit".
constexpr DWORD kNameChars = 16384;
constexpr DWORD kDataBytes = 64 * 1024;

RegStatus toStatus(LONG code) {
  switch (code) {
    case ERROR_SUCCESS: return RegStatus::Ok;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_KEY_DELETED: return RegStatus::NotFound;
    case ERROR_ACCESS_DENIED: return RegStatus::AccessDenied;
    case ERROR_NO_MORE_ITEMS: return RegStatus::NoMoreItems;
    case ERROR_MORE_DATA: return RegStatus::MoreData;
    default: return RegStatus::Failed;
  }
}

HKEY rootHandle(RootKey root) {
  // Predefined handles are sign-extended 32-bit values.
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(root))));
}

REGSAM samFor(RegAccess access) {
  return (access == RegAccess::Read ? KEY_READ : (KEY_READ | KEY_SET_VALUE)) | kView;
}

class Win32Registry final : public Registry {
 public:
  Win32Registry() : name_(kNameChars, L'\0'), data_(kDataBytes) {}

  RegStatus openKey(RootKey root, std::u16string_view path, RegAccess access,
                    RegKey& out) override {
    out.reset();
    if (root < kHkeyClassesRoot || root > kHkeyDynData) return RegStatus::NotFound;
    const std::wstring wpath = toWide(path);
    HKEY h = nullptr;
    const LONG rc = RegOpenKeyExW(rootHandle(root), wpath.c_str(), 0, samFor(access), &h);
    if (rc != ERROR_SUCCESS) return toStatus(rc);
    out = RegKey(this, reinterpret_cast<std::uintptr_t>(h));
    return RegStatus::Ok;
  }

  RegStatus openSubKey(const RegKey& parent, std::u16string_view name, RegAccess access,
                       RegKey& out) override {
    out.reset();
    const std::wstring wname = toWide(name);
    HKEY h = nullptr;
    const LONG rc = RegOpenKeyExW(hkey(parent), wname.c_str(), 0, samFor(access), &h);
    if (rc != ERROR_SUCCESS) return toStatus(rc);
    out = RegKey(this, reinterpret_cast<std::uintptr_t>(h));
    return RegStatus::Ok;
  }

  RegStatus enumKey(const RegKey& key, uint32_t index, std::u16string& name) override {
    DWORD len = kNameChars;
    const LONG rc = RegEnumKeyExW(hkey(key), index, name_.data(), &len, nullptr, nullptr,
                                  nullptr, nullptr);
    if (rc != ERROR_SUCCESS) return toStatus(rc);
    name.assign(reinterpret_cast<const char16_t*>(name_.data()), len);
    return RegStatus::Ok;
  }

  RegStatus enumValue(const RegKey& key, uint32_t index, RegValueEntry& out) override {
    DWORD len = kNameChars;
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(std::min<size_t>(data_.size(), kDataBytes));
    const LONG rc = RegEnumValueW(hkey(key), index, name_.data(), &len, nullptr, &type,
                                  data_.data(), &size);
    if (rc != ERROR_SUCCESS) return toStatus(rc);
    out.name.assign(reinterpret_cast<const char16_t*>(name_.data()), len);
    out.type = type;
    out.data.assign(data_.begin(), data_.begin() + size);
    return RegStatus::Ok;
  }

  // One call for the usual value: the read goes into the reusable buffer first and asks for
  // the size only when the value is larger.
  RegStatus queryValue(const RegKey& key, std::u16string_view name, RegValue& out) override {
    const std::wstring wname = toWide(name);
    for (int attempt = 0; attempt < 4; ++attempt) {
      DWORD type = 0;
      DWORD size = static_cast<DWORD>(data_.size());
      const LONG rc = RegQueryValueExW(hkey(key), wname.c_str(), nullptr, &type, data_.data(), &size);
      if (rc == ERROR_MORE_DATA) {
        data_.resize(size);  // the value may grow again before the next call: try again
        continue;
      }
      if (rc != ERROR_SUCCESS) return toStatus(rc);
      out.type = type;
      out.data.assign(data_.begin(), data_.begin() + size);
      return RegStatus::Ok;
    }
    return RegStatus::Failed;
  }

  RegStatus deleteValue(const RegKey& key, std::u16string_view name) override {
    const std::wstring wname = toWide(name);
    return toStatus(RegDeleteValueW(hkey(key), wname.c_str()));
  }

  RegStatus createKey(RootKey root, std::u16string_view path, RegKey& out) override {
    out.reset();
    const std::wstring wpath = toWide(path);
    HKEY h = nullptr;
    const LONG rc = RegCreateKeyExW(rootHandle(root), wpath.c_str(), 0, nullptr, 0,
                                    KEY_READ | KEY_WRITE | kView, nullptr, &h, nullptr);
    if (rc != ERROR_SUCCESS) return toStatus(rc);
    out = RegKey(this, reinterpret_cast<std::uintptr_t>(h));
    return RegStatus::Ok;
  }

  RegStatus setValue(const RegKey& key, std::u16string_view name, uint32_t type,
                     std::span<const uint8_t> data) override {
    const std::wstring wname = toWide(name);
    return toStatus(RegSetValueExW(hkey(key), wname.c_str(), 0, type, data.data(),
                                   static_cast<DWORD>(data.size())));
  }

  RegStatus deleteKeyTree(RootKey root, std::u16string_view path) override {
    if (path.empty()) return RegStatus::NotFound;
    const size_t slash = path.rfind(u'\\');
    const std::wstring parentPath = toWide(slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash));
    const std::wstring leaf = toWide(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
    HKEY parent = nullptr;
    LONG rc = RegOpenKeyExW(rootHandle(root), parentPath.c_str(), 0, KEY_ALL_ACCESS | kView, &parent);
    if (rc != ERROR_SUCCESS) return toStatus(rc);
    rc = RegDeleteTreeW(parent, leaf.c_str());
    if (rc == ERROR_SUCCESS) rc = RegDeleteKeyExW(parent, leaf.c_str(), kView, 0);
    if (rc == ERROR_FILE_NOT_FOUND) rc = ERROR_SUCCESS;  // RegDeleteTreeW removed the key too
    RegCloseKey(parent);
    return toStatus(rc);
  }

 protected:
  void closeKey(std::uintptr_t handle) noexcept override {
    RegCloseKey(reinterpret_cast<HKEY>(handle));
  }

 private:
  static HKEY hkey(const RegKey& key) { return reinterpret_cast<HKEY>(key.get()); }
  std::wstring name_;
  std::vector<BYTE> data_;
};

}  // namespace

std::unique_ptr<Registry> makeWin32Registry() { return std::make_unique<Win32Registry>(); }

}  // namespace tarnwick
