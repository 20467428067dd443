#pragma once
// A scan row as one line of JSON: what `scan --json` prints and `repair --from` reads back.
//
//   {"type":..,"root":..,"key":..,"data":..,"missingFile":..,"keyPath":..,"valueName":..}
//
// The first five are the texts the list shows, for people and for scripts that filter the
// lines; "key" cannot name every value (a NUL or an unpaired surrogate is shown escaped, and a
// backslash in a value name looks like one between keys). "keyPath" and "valueName" name the
// value exactly as the registry holds it, in plain ASCII (\uXXXX for everything else), so a
// shell that re-encodes the output on its way to a file leaves them as they were. A row read
// back needs "root", "keyPath" and "valueName"; the other fields may be dropped or kept.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "scan/scan_session.h"

namespace tarnwick {

// A JSON string literal holding exactly these UTF-16 code units, unpaired surrogates and NULs
// included, in ASCII.
std::string jsonExactString(std::u16string_view text);

std::string scanRowJson(const Finding& finding);

// One line read back: the value it names, or why it is not a scan row.
struct ScanRowRead {
  std::optional<ValueIdentity> id;
  std::string whyNot;
};
ScanRowRead parseScanRowJson(std::string_view line);

// A whole file of such lines. Blank lines are skipped; the bytes may begin with a UTF-8 or a
// UTF-16 byte order mark (PowerShell's redirection writes UTF-16). `badLine` is the 1-based
// number of the first line that is not a scan row (0: every line is one).
struct ScanRowsFile {
  std::vector<ValueIdentity> rows;
  size_t badLine = 0;
  std::string whyNot;
};
ScanRowsFile parseScanRowsFile(std::string_view bytes);

}  // namespace tarnwick
