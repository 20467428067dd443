#pragma once
// Expandable registry strings (REG_EXPAND_SZ) as the program that reads one sees them. Only the
// machine-wide variables are expanded, with the machine's folders: what a variable of a user's
// profile, a session or one program's environment holds cannot be known from here, so a text
// that uses one has no meaning the scan could judge.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/system.h"

namespace tarnwick {

// Which programs read a value: a key path with a Wow6432Node component is the 32-bit programs'
// view, whose %ProgramFiles% and %CommonProgramFiles% name the "Program Files (x86)" folders.
// The detection cuts a path at its "(", so such a value is not judged at all rather than judged
// against the 64-bit programs' folder, where its file never was.
enum class ValueView { Native, Wow32 };
ValueView viewOfKeyPath(std::u16string_view keyPath);

class MachineExpansion {
 public:
  explicit MachineExpansion(MachineFolders folders) : folders_(std::move(folders)) {}

  // The text with each %name% of SystemRoot, windir, SystemDrive, ProgramFiles,
  // ProgramFiles(x86), ProgramW6432, CommonProgramFiles, CommonProgramFiles(x86),
  // CommonProgramW6432, ProgramData and ALLUSERSPROFILE (any letter case) replaced by its
  // folder for that view. Nothing when the text refers to any other variable, or to one whose
  // folder is unknown or not a plain local path ("X:\..."): its meaning depends on what this
  // program cannot see.
  //
  // A "%" that does not open a variable reference stays as it is, as Windows leaves it: one
  // with no "%" after it, or one whose text up to the next "%" is empty or holds a character no
  // variable name has in practice (a space, a quote, a backslash ...), so "100% sure" and
  // "%1" "%2" are text. As in Windows, the text resumes right after such a "%", and the next
  // "%" may open a reference.
  std::optional<std::string> expand(std::string_view text, ValueView view) const;

  const MachineFolders& folders() const { return folders_; }

 private:
  // The folder a variable name means for that view; nothing for a name outside the set, an
  // empty string for one in the set whose folder is unknown.
  std::optional<std::string> folderOf(std::string_view name, ValueView view) const;

  MachineFolders folders_;
};

}  // namespace tarnwick
