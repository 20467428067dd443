#pragma once
// Registry files (.reg): the REGEDIT4 form (narrow code page) and the Unicode "Windows Registry
// Editor Version 5.00" form (UTF-16LE with byte-order mark). One model serves the in-memory
// registry's load and save, the backup writer and the importer that restores backups.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/registry.h"

namespace tarnwick {

enum class RegFileForm { Regedit4, Unicode5 };

struct RegFileValue {
  std::u16string name;  // empty: the key's default value ("@")
  bool remove = false;  // "name"=- : delete the value
  uint32_t type = kRegSz;
  // As the registry holds it: string types are UTF-16LE bytes with their terminator.
  std::vector<uint8_t> data;
};

struct RegFileKey {
  std::string path;     // full path, root name first ("HKEY_CURRENT_USER\Software\Demo"), UTF-8
  bool remove = false;  // [-path]: delete the key and everything below it
  std::vector<RegFileValue> values;
};

struct RegFile {
  RegFileForm form = RegFileForm::Regedit4;
  std::vector<RegFileKey> keys;
};

struct RegParseError {
  size_t line = 0;  // 1-based line of the file
  std::string message;
};

// Parses the whole text; nothing partial comes back: any malformed line fails the parse.
std::optional<RegFile> parseRegFile(std::string_view bytes, const CodePage& codePage,
                                    RegParseError* error);

// The escaping of names and string data in .reg files: backslashes doubled, then quotes escaped.
std::string escapeRegString(std::string_view text);

// True when a value can be written as a quoted string in `form` and read back to the same
// type and bytes: REG_SZ with exactly one terminating NUL at its end, no line break, no unpaired
// surrogate, and (in REGEDIT4) text the code page can hold.
bool isPlainRegString(const RegFileValue& value, RegFileForm form, const CodePage& codePage);

// The value line ("name"=data), hex data wrapped as regedit wraps it, without the line end.
std::string formatRegValueLine(const RegFileValue& value, RegFileForm form,
                               const CodePage& codePage);

// Whole file as bytes: REGEDIT4 in the narrow code page, Unicode5 as UTF-16LE with BOM; lines
// end with CR LF. REGEDIT4 output may be lossy for text the code page cannot hold; callers
// choose Unicode5 for such content.
std::string formatRegFile(const RegFile& file, const CodePage& codePage);

// Converts text lines (UTF-8, each without line end) to the bytes of `form`.
std::string encodeRegLines(const std::vector<std::string>& lines, RegFileForm form,
                           const CodePage& codePage);

struct RegApplyResult {
  size_t valuesSet = 0;
  size_t valuesRemoved = 0;
  size_t keysRemoved = 0;
  size_t failures = 0;
  std::string firstFailure;  // e.g. "HKEY_LOCAL_MACHINE\X: access denied"
};
// Writes the file's content into a registry (keys created as needed).
RegApplyResult applyRegFile(const RegFile& file, Registry& registry);

// Splits "HKEY_CURRENT_USER\Software\X" into root and the path below it; the short root names
// (HKCU, HKLM ...) are accepted too. Returns 0 as root when the name is not a root.
RootKey splitRootPath(std::string_view fullPath, std::string& rest);

}  // namespace tarnwick
