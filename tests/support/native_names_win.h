#pragma once
// Registry names the Win32 functions cannot spell (a NUL, an unpaired surrogate), made and looked
// up with the native calls as another program could, for the tests under Wine.
#include <windows.h>
#include <winternl.h>

#include <string>
#include <vector>

#include "platform/text.h"

extern "C" {
NTSTATUS NTAPI NtSetValueKey(HANDLE key, PUNICODE_STRING name, ULONG titleIndex, ULONG type, PVOID data,
                             ULONG size);
NTSTATUS NTAPI NtQueryValueKey(HANDLE key, PUNICODE_STRING name, int infoClass, PVOID info, ULONG length,
                               PULONG resultLength);
}

namespace tarnwick::testing {

// Counted, so a NUL inside stays part of the name. The text must outlive the result.
inline UNICODE_STRING counted(const std::u16string& text) {
  UNICODE_STRING u;
  u.Buffer = const_cast<PWSTR>(reinterpret_cast<const wchar_t*>(text.data()));
  u.Length = u.MaximumLength = static_cast<USHORT>(text.size() * 2);
  return u;
}

// A REG_SZ value with its terminating NUL; false when the call fails.
inline bool setNativeString(HANDLE key, const std::u16string& name, const std::u16string& data) {
  UNICODE_STRING n = counted(name);
  std::vector<uint8_t> bytes = textToUtf16leBytes(data, true);
  return NtSetValueKey(key, &n, 0, REG_SZ, bytes.data(), static_cast<ULONG>(bytes.size())) >= 0;
}

inline bool existsNative(HANDLE key, const std::u16string& name) {
  UNICODE_STRING n = counted(name);
  char buffer[512];
  ULONG got = 0;
  return NtQueryValueKey(key, &n, 2 /* KeyValuePartialInformation */, buffer, sizeof buffer, &got) >= 0;
}

}  // namespace tarnwick::testing
