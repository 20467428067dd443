#pragma once
// The values the user told the program never to list again, kept beside the program in a text
// file a person can read and edit (`ignore.txt`, UTF-8):
//
//   # comment lines and blank lines are skipped
//   HKEY_CURRENT_USER\Software\Vendor\Run<TAB>Updater
//
// one value a line: the root's name, the key path, a tab, the value name (nothing after the
// tab: the key's default value). What a line cannot carry plainly (a NUL, a tab, a line break,
// an unpaired surrogate) and every "<" are written <U+XXXX>, so every name the registry can
// hold comes back exactly. A line that does not read so is skipped, never fatal. Names compare
// as the registry compares them, without regard to case.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ports.h"
#include "platform/registry.h"

namespace tarnwick {

inline constexpr const char* kIgnoreFileName = "ignore.txt";

class IgnoreList {
 public:
  struct Loaded {
    FileStatus status = FileStatus::Ok;  // NotFound is an empty list, not a failure
    size_t malformedLines = 0;
  };
  // Replaces the list with the file's; on a failed read the list is empty.
  Loaded load(Ports& ports);
  // Written whole to a file beside it, which then takes its place in one step: a reader (or a
  // second copy of the program) finds the old list or the new one, never a torn file.
  FileStatus save(Ports& ports) const;

  bool contains(const ValueIdentity& id) const;
  // False when the value is on the list already.
  bool add(const ValueIdentity& id);
  // False when it was not on the list.
  bool remove(const ValueIdentity& id);
  bool removeAt(size_t index);
  const std::vector<ValueIdentity>& entries() const { return entries_; }

  static std::string lineOf(const ValueIdentity& id);
  static std::optional<ValueIdentity> parseLine(std::string_view line);
  // The file's text for a whole list, and the list of a file's text.
  static std::string textOf(const std::vector<ValueIdentity>& entries);
  static std::vector<ValueIdentity> parseText(std::string_view text, size_t* malformed = nullptr);
  // For a list a person reads: "ROOT\key path", two spaces, the value name ("(默认)" for the
  // default). Spaces, not a tab: a list box without tab stops draws a tab as a box.
  static std::string shownText(const ValueIdentity& id);

 private:
  std::vector<ValueIdentity> entries_;
};

}  // namespace tarnwick
