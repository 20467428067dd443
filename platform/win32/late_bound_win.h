#pragma once
// System functions that only some actions need, found when first called. A DLL named in the
// program's import table is loaded, with all it imports in turn, before the first window can
// show; under Wine shell32, shlwapi and wininet together hold the start back by several
// milliseconds, for a shell open or an advertisement request that come later if at all.
#include <windows.h>

namespace tarnwick {

// `Function` is the function's declared type (decltype(ShellExecuteExW)), calling convention
// included. Null when the DLL cannot be loaded from the system folder or lacks the function.
// The DLL stays loaded for the life of the process.
template <typename Function>
Function* lateBound(const wchar_t* dll, const char* name) {
  // By its full path in the system folder: a DLL of the same name beside a portable copy of the
  // program must never be the one that runs. (LOAD_LIBRARY_SEARCH_SYSTEM32 says the same but is
  // refused by a Windows 7 without its loader update.)
  wchar_t path[MAX_PATH];
  const UINT length = GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length + 1 + lstrlenW(dll) >= MAX_PATH) return nullptr;
  path[length] = L'\\';
  lstrcpyW(path + length + 1, dll);
  HMODULE module = LoadLibraryW(path);
  if (!module) return nullptr;
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace tarnwick
