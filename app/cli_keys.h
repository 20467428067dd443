#pragma once
// How the command line names keys and values: "ROOT\KEY" as the scan prints them (a root name of
// the table, in any letter case, then the key path; "ROOT" alone for the root's own values),
// "ROOT\KEY\*" for a key and every key below it, and a value's name after --value (none: the
// key's default value). A character a command line cannot carry (a NUL, an unpaired surrogate, a
// tab), or a "*" that names a key rather than "everything below", is written <U+XXXX>, as in
// ignore.txt.
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace tarnwick {

struct KeyPattern {
  RootKey root = 0;
  std::u16string keyPath;  // empty: the root itself
  bool subtree = false;    // written with a trailing "\*"
};

// nullopt with `whyNot` set when the text names no key.
std::optional<KeyPattern> parseKeyPattern(std::string_view text, std::string& whyNot);
// A value: the key (no "\*") and the name given with --value.
std::optional<ValueIdentity> parseValueArgument(std::string_view key, std::string_view name, std::string& whyNot);

// The value lies directly in the pattern's key, or, for a subtree, in it or in any key below it.
bool patternCovers(const KeyPattern& pattern, const ValueIdentity& value);

}  // namespace tarnwick
