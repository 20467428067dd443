#pragma once
// Conversions at the W-function boundary: wchar_t is UTF-16 on Windows.
#include <string>
#include <string_view>

#include "platform/text.h"

namespace tarnwick {

inline std::wstring toWide(std::string_view utf8) {
  const std::u16string w = utf8ToUtf16(utf8);
  return std::wstring(w.begin(), w.end());
}
inline std::wstring toWide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
inline std::string fromWide(std::wstring_view wide) {
  return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace tarnwick
