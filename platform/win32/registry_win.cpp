#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/text.h"

#include "platform/win32/win32_platform.h"
#include "platform/win32/wide_win.h"

// The native calls take counted names, so they reach keys and values whose names hold a NUL,
// which the Win32 functions would cut there.
extern "C" {
NTSTATUS NTAPI NtOpenKeyEx(PHANDLE key, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes,
                           ULONG options);
NTSTATUS NTAPI NtQueryValueKey(HANDLE key, PUNICODE_STRING name, int infoClass, PVOID info,
                               ULONG length, PULONG resultLength);
NTSTATUS NTAPI NtDeleteValueKey(HANDLE key, PUNICODE_STRING name);
NTSTATUS NTAPI NtSetValueKey(HANDLE key, PUNICODE_STRING name, ULONG titleIndex, ULONG type,
                             PVOID data, ULONG size);
NTSTATUS NTAPI NtQueryKey(HANDLE key, int infoClass, PVOID info, ULONG length, PULONG resultLength);
}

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

bool holdsNul(std::u16string_view text) { return text.find(u'\0') != std::u16string_view::npos; }

RegStatus ntStatus(NTSTATUS status) {
  if (status >= 0) return RegStatus::Ok;
  return toStatus(static_cast<LONG>(RtlNtStatusToDosError(status)));
}

// A counted name for the native calls; the registry caps names far below 32767 characters.
bool countedName(std::u16string_view text, UNICODE_STRING& out) {
  if (text.size() > 32767) return false;
  out.Buffer = const_cast<PWSTR>(reinterpret_cast<const wchar_t*>(text.data()));
  out.Length = out.MaximumLength = static_cast<USHORT>(text.size() * sizeof(wchar_t));
  return true;
}

// The predefined root handles are no kernel handles; a native call needs a real key to start
// from. Where a root's place cannot be named exactly (the performance data), there is none.
HANDLE openRealRoot(RootKey root, REGSAM sam) {
  HKEY h = nullptr;
  if (root == kHkeyCurrentUser) {
    return RegOpenCurrentUser(sam, &h) == ERROR_SUCCESS ? h : nullptr;
  }
  const wchar_t* path = nullptr;
  switch (root) {
    case kHkeyClassesRoot: path = L"\\Registry\\Machine\\Software\\Classes"; break;
    case kHkeyLocalMachine: path = L"\\Registry\\Machine"; break;
    case kHkeyUsers: path = L"\\Registry\\User"; break;
    case kHkeyCurrentConfig:
      path = L"\\Registry\\Machine\\System\\CurrentControlSet\\Hardware Profiles\\Current";
      break;
    default: return nullptr;
  }
  UNICODE_STRING name;
  countedName(std::u16string_view(reinterpret_cast<const char16_t*>(path), wcslen(path)), name);
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, nullptr, nullptr);
  HANDLE out = nullptr;
  return NtOpenKeyEx(&out, sam, &attributes, 0) >= 0 ? out : nullptr;
}

bool isPredefined(HKEY key) {
  const auto v = static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(key));
  return v >= kHkeyClassesRoot && v <= kHkeyDynData;
}

// Opens `path` below the real key `base` with a counted name, not following a link at its end.
RegStatus openCountedBelow(HANDLE base, std::u16string_view path, REGSAM sam, HKEY& out) {
  UNICODE_STRING name;
  if (!countedName(path, name)) return RegStatus::NotFound;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE | OBJ_OPENLINK, base, nullptr);
  HANDLE h = nullptr;
  const RegStatus status = ntStatus(NtOpenKeyEx(&h, sam, &attributes, 0));
  if (status == RegStatus::Ok) out = static_cast<HKEY>(h);
  return status;
}

// The same below a root's real key, opened for the call and closed after it.
RegStatus openCountedBelowRoot(RootKey root, std::u16string_view path, REGSAM sam, HKEY& out) {
  const HANDLE base = openRealRoot(root, KEY_READ | kView);
  if (base == nullptr) return RegStatus::Failed;
  const RegStatus status = openCountedBelow(base, path, sam, out);
  RegCloseKey(static_cast<HKEY>(base));
  return status;
}

// HKEY_CLASSES_ROOT joins the user's classes and the machine's, the user's key first where both
// hold one (as the system's own view does). A name the W functions cannot spell has to be looked
// for in both places: in the machine classes alone, a per-user key would answer "not found" and
// a repair would count a value as gone that is still there. Not found only when neither has it.
RegStatus openCountedInClasses(std::u16string_view path, REGSAM sam, HKEY& out) {
  HKEY userClasses = nullptr;
  RegStatus user = RegStatus::NotFound;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, KEY_READ | kView, &userClasses) == ERROR_SUCCESS) {
    user = openCountedBelow(userClasses, path, sam, out);
    RegCloseKey(userClasses);
  }
  if (user != RegStatus::NotFound) return user;
  return openCountedBelowRoot(kHkeyClassesRoot, path, sam, out);
}

// Opens `path` below `from` with a counted name, not following a link at its end. `from` may be
// a predefined root; it is then replaced by a real handle for the call.
RegStatus openCounted(HKEY from, std::u16string_view path, REGSAM sam, HKEY& out) {
  if (!isPredefined(from)) return openCountedBelow(from, path, sam, out);
  const auto root = static_cast<RootKey>(reinterpret_cast<ULONG_PTR>(from));
  if (root == kHkeyClassesRoot) return openCountedInClasses(path, sam, out);
  return openCountedBelowRoot(root, path, sam, out);
}

// Runs a native value call on `key`, on a real handle when `key` is a predefined root.
template <typename F>
RegStatus onRealHandle(HKEY key, RegAccess access, F&& call) {
  if (!isPredefined(key)) return call(static_cast<HANDLE>(key));
  HANDLE own = openRealRoot(static_cast<RootKey>(reinterpret_cast<ULONG_PTR>(key)), samFor(access));
  if (own == nullptr) return RegStatus::Failed;
  const RegStatus status = call(own);
  RegCloseKey(static_cast<HKEY>(own));
  return status;
}

// ---- Where a root lives ----

// The kernel's name of an open key ("\REGISTRY\USER\S-1-5-21-...\Software"); empty if unknown.
std::u16string kernelName(HANDLE key) {
  std::vector<unsigned char> info(4096);
  ULONG got = 0;
  if (NtQueryKey(key, 3 /* KeyNameInformation */, info.data(), static_cast<ULONG>(info.size()), &got) < 0 ||
      got < sizeof(ULONG)) {
    return {};
  }
  ULONG bytes = 0;
  memcpy(&bytes, info.data(), sizeof bytes);
  if (bytes > got - sizeof(ULONG)) return {};
  std::u16string name(bytes / 2, u'\0');
  memcpy(name.data(), info.data() + sizeof(ULONG), name.size() * 2);
  return name;
}

bool startsWithFolded(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && sameRegistryName(text.substr(0, prefix.size()), prefix);
}

// A kernel name as a root of the table and a path; root 0 when it lies in neither hive root.
RegPlace placeOf(std::u16string_view kernel) {
  struct Hive {
    std::u16string_view prefix;
    RootKey root;
  };
  for (const Hive& h : {Hive{u"\\REGISTRY\\MACHINE", kHkeyLocalMachine}, Hive{u"\\REGISTRY\\USER", kHkeyUsers}}) {
    if (!startsWithFolded(kernel, h.prefix)) continue;
    std::u16string_view rest = kernel.substr(h.prefix.size());
    if (!rest.empty() && rest.front() != u'\\') continue;
    if (!rest.empty()) rest.remove_prefix(1);
    return RegPlace{h.root, std::u16string(rest)};
  }
  return {};
}

// A name reached through link keys keeps the links' path (Wine names HKEY_CURRENT_CONFIG
// "...\CurrentControlSet\...\Current"): each link on the way is replaced by where it points,
// so the place is the one a walk of the hive meets.
RegPlace withoutLinks(Registry& registry, RegPlace place) {
  for (int hops = 0; hops < 16 && place.root != 0; ++hops) {
    bool replaced = false;
    for (size_t end = 0; end != std::u16string::npos && !replaced;) {
      end = place.path.find(u'\\', end + 1);
      const std::u16string prefix = place.path.substr(0, end);
      RegKey key;
      if (registry.openKey(place.root, prefix, RegAccess::Read, key) != RegStatus::Ok) break;
      RegValue target;
      if (registry.queryValue(key, u"SymbolicLinkValue", target) != RegStatus::Ok || target.type != REG_LINK) continue;
      std::u16string kernel(target.data.size() / 2, u'\0');
      memcpy(kernel.data(), target.data.data(), kernel.size() * 2);
      RegPlace linked = placeOf(kernel);
      if (linked.root == 0) return {};
      if (end != std::u16string::npos) linked.path += place.path.substr(end);
      place = std::move(linked);
      replaced = true;
    }
    if (!replaced) return place;
  }
  return {};
}

class Win32Registry final : public Registry {
 public:
  Win32Registry() : name_(kNameChars, L'\0'), data_(kDataBytes) {}

  RegStatus openKey(RootKey root, std::u16string_view path, RegAccess access,
                    RegKey& out) override {
    out.reset();
    if (root < kHkeyClassesRoot || root > kHkeyDynData) return RegStatus::NotFound;
    return open(rootHandle(root), path, access, out);
  }

  RegStatus openSubKey(const RegKey& parent, std::u16string_view name, RegAccess access,
                       RegKey& out) override {
    out.reset();
    if (name.empty()) return RegStatus::NotFound;  // a subkey has a name; "" would reopen the parent
    return open(hkey(parent), name, access, out);
  }

  std::vector<RegPlace> rootPlaces(RootKey root) override {
    std::vector<RegPlace> places;
    auto add = [&](HANDLE key) {
      if (key == nullptr) return;
      RegPlace place = withoutLinks(*this, placeOf(kernelName(key)));
      if (place.root != 0) places.push_back(std::move(place));
    };
    switch (root) {
      case kHkeyCurrentUser:
      case kHkeyCurrentConfig: {
        const HANDLE real = openRealRoot(root, KEY_READ | kView);
        add(real);
        if (real) RegCloseKey(static_cast<HKEY>(real));
        break;
      }
      case kHkeyClassesRoot: {
        const HANDLE machine = openRealRoot(root, KEY_READ | kView);
        add(machine);
        if (machine) RegCloseKey(static_cast<HKEY>(machine));
        // The user's classes are part of this view only where the system keeps them apart from
        // the user's hive and joins them in (Windows: HKEY_USERS\<SID>_Classes); a classes key
        // inside the user's own hive (Wine's) is walked there and nowhere else.
        const std::vector<RegPlace> user = rootPlaces(kHkeyCurrentUser);
        HKEY classes = nullptr;
        if (!user.empty() &&
            RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, KEY_READ | kView, &classes) == ERROR_SUCCESS) {
          const RegPlace place = placeOf(kernelName(classes));
          RegCloseKey(classes);
          const RegPlace& hive = user.front();
          const bool insideHive = place.root == hive.root && startsWithFolded(place.path, hive.path + u"\\");
          if (place.root != 0 && !insideHive) places.push_back(place);
        }
        break;
      }
      default:
        break;
    }
    return places;
  }

  RegStatus enumKey(const RegKey& key, uint32_t index, std::u16string& name) override {
    DWORD len = kNameChars;
    const LONG rc = RegEnumKeyExW(hkey(key), index, name_.data(), &len, nullptr, nullptr,
                                  nullptr, nullptr);
    if (rc != ERROR_SUCCESS) return toStatus(rc);
    name.assign(reinterpret_cast<const char16_t*>(name_.data()), len);
    return RegStatus::Ok;
  }

  RegStatus subKeyCount(const RegKey& key, uint32_t& count) override {
    DWORD subKeys = 0;
    const LONG rc = RegQueryInfoKeyW(hkey(key), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) return toStatus(rc);
    count = subKeys;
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
    if (holdsNul(name)) return queryCounted(hkey(key), name, out);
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
    if (holdsNul(name)) {
      return onRealHandle(hkey(key), RegAccess::Write, [&](HANDLE h) {
        UNICODE_STRING counted;
        if (!countedName(name, counted)) return RegStatus::NotFound;
        return ntStatus(NtDeleteValueKey(h, &counted));
      });
    }
    const std::wstring wname = toWide(name);
    return toStatus(RegDeleteValueW(hkey(key), wname.c_str()));
  }

  RegStatus createKey(RootKey root, std::u16string_view path, RegKey& out) override {
    out.reset();
    if (holdsNul(path)) return RegStatus::Failed;  // no backup or repair creates such keys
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
    if (holdsNul(name)) {
      return onRealHandle(hkey(key), RegAccess::Write, [&](HANDLE h) {
        UNICODE_STRING counted;
        if (!countedName(name, counted)) return RegStatus::Failed;
        return ntStatus(NtSetValueKey(h, &counted, 0, type, const_cast<uint8_t*>(data.data()),
                                      static_cast<ULONG>(data.size())));
      });
    }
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

  // The Win32 call for the usual name; the counted native call only for a name with a NUL in it,
  // which RegOpenKeyExW would cut short and so open another key.
  RegStatus open(HKEY from, std::u16string_view path, RegAccess access, RegKey& out) {
    HKEY h = nullptr;
    RegStatus status;
    if (holdsNul(path)) {
      status = openCounted(from, path, samFor(access), h);
    } else {
      const std::wstring wpath = toWide(path);
      // An empty path reopens the root, which may itself be a link (HKEY_CURRENT_CONFIG).
      const DWORD options = path.empty() ? 0 : REG_OPTION_OPEN_LINK;
      status = toStatus(RegOpenKeyExW(from, wpath.c_str(), options, samFor(access), &h));
    }
    if (status != RegStatus::Ok) return status;
    out = RegKey(this, reinterpret_cast<std::uintptr_t>(h));
    return RegStatus::Ok;
  }

  RegStatus queryCounted(HKEY key, std::u16string_view name, RegValue& out) {
    return onRealHandle(key, RegAccess::Read, [&](HANDLE h) {
      UNICODE_STRING counted;
      if (!countedName(name, counted)) return RegStatus::NotFound;
      // KEY_VALUE_PARTIAL_INFORMATION: title index, type, data length, then the data.
      constexpr int kPartialInformation = 2;
      constexpr ULONG kHeader = 3 * sizeof(ULONG);
      std::vector<BYTE> buffer(kHeader + 4096);
      for (int attempt = 0; attempt < 4; ++attempt) {
        ULONG needed = 0;
        const NTSTATUS rc = NtQueryValueKey(h, &counted, kPartialInformation, buffer.data(),
                                            static_cast<ULONG>(buffer.size()), &needed);
        if (rc == static_cast<NTSTATUS>(0x80000005L) || rc == static_cast<NTSTATUS>(0xC0000023L)) {
          buffer.resize(std::max<size_t>(needed, buffer.size() * 2));  // overflow, too small
          continue;
        }
        if (rc < 0) return ntStatus(rc);
        ULONG type = 0, size = 0;
        memcpy(&type, buffer.data() + sizeof(ULONG), sizeof type);
        memcpy(&size, buffer.data() + 2 * sizeof(ULONG), sizeof size);
        out.type = type;
        out.data.assign(buffer.begin() + kHeader, buffer.begin() + kHeader + size);
        return RegStatus::Ok;
      }
      return RegStatus::Failed;
    });
  }
  std::wstring name_;
  std::vector<BYTE> data_;
};

}  // namespace

std::unique_ptr<Registry> makeWin32Registry() { return std::make_unique<Win32Registry>(); }

}  // namespace tarnwick
