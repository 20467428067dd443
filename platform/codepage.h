#pragma once
// The system's narrow (ANSI) code page. It appears only where a stored file format asks for it:
// ro.ini, history.log, REGEDIT4 files; everywhere else the program holds UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick {

class CodePage {
 public:
  virtual ~CodePage() = default;
  // Converts UTF-8 text to narrow bytes. Returns false when some character has no narrow form;
  // `out` then holds the platform's lossy form, which callers must not store as if it were exact.
  virtual bool toNarrow(std::string_view utf8, std::string& out) const = 0;
  virtual std::string fromNarrow(std::string_view bytes) const = 0;
  // Bytes the narrow form of this UTF-16 text takes (unrepresentable characters count as the
  // replacement the platform would write). Used to keep the 4096-byte data limit of the scan
  // measured the way the narrow registry functions measure it.
  virtual size_t narrowSize(std::u16string_view text) const = 0;
  bool canHold(std::string_view utf8) const {
    std::string ignored;
    return toNarrow(utf8, ignored);
  }
};

// Windows-1252, the code page Wine and a Western Windows use by default; the portable stand-in.
class Cp1252CodePage final : public CodePage {
 public:
  bool toNarrow(std::string_view utf8, std::string& out) const override;
  std::string fromNarrow(std::string_view bytes) const override;
  size_t narrowSize(std::u16string_view text) const override;
};

}  // namespace tarnwick
