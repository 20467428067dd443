#pragma once
// Private profile (INI) files with the semantics of GetPrivateProfileString and
// WritePrivateProfileString: sections and keys matched without regard to case, values trimmed,
// one pair of enclosing quotes removed, the file kept in the narrow code page.
#include <cstddef>
#include <string>

namespace tarnwick {

class ProfileStore {
 public:
  virtual ~ProfileStore() = default;
  // Copies the value (or `defaultValue` when the file, section or key is missing) into a buffer
  // of `bufferSize` characters, as the platform call does: at most bufferSize - 1 characters.
  // Returns the number of characters copied; `out` holds them.
  virtual size_t getString(const std::string& file, const std::string& section,
                           const std::string& key, const std::string& defaultValue,
                           size_t bufferSize, std::string& out) = 0;
  // Creates the file, section or key as needed and replaces an existing value; nothing else in
  // the file changes. False when the file could not be written.
  virtual bool writeString(const std::string& file, const std::string& section,
                           const std::string& key, const std::string& value) = 0;
};

}  // namespace tarnwick
