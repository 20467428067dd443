/*
 * Turns the command line's key and value texts into the line form ignore.txt uses, then parses
 * them with IgnoreList::parseLine, so both follow one set of unescaping rules and one check for
 * empty parts. keyAsWritten handles the command-line side: it refuses raw tabs and line breaks,
 * matches the root name, and turns a trailing "\*" into the subtree flag. patternCovers decides
 * whether a parsed value falls under a pattern.
 */
#include "app/cli_keys.h"

#include "platform/text.h"
#include "repair/ignore_list.h"

namespace tarnwick {
namespace {

constexpr const char* kEmptyPart = "a key path has an empty part (two backslashes, or one at an end)";

bool holdsLineBreakOrTab(std::string_view text) { return text.find_first_of("\t\r\n") != std::string_view::npos; }

// The key as a line of ignore.txt begins, the root spelled as the table spells it and a trailing
// "\*" taken off: that file's reader then unescapes it under the same rules.
std::optional<std::string> keyAsWritten(std::string_view text, bool& subtree, std::string& whyNot) {
  // The line form puts a tab between key and name, so a raw tab in the key would move that split.
  if (holdsLineBreakOrTab(text)) {
    whyNot = "a tab or a line break in a key path is written <U+0009>, <U+000A> or <U+000D>";
    return std::nullopt;
  }
  const size_t slash = text.find('\\');
  const std::string_view rootName = text.substr(0, slash);
  std::string key;
  // The root is matched in any letter case, and the key takes the table's spelling.
  for (const RootKeyEntry& entry : kRootKeyTable) {
    if (equalsIgnoreCase(rootName, entry.name)) key = entry.name;
  }
  if (key.empty()) {
    whyNot = "\"" + std::string(rootName) + "\" is not a root key (HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, ...)";
    return std::nullopt;
  }
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
  // "HKEY_CURRENT_USER\Software\*" gives key "HKEY_CURRENT_USER\Software" with subtree set.
  // "HKEY_CURRENT_USER\*" gives "HKEY_CURRENT_USER" alone, the whole root.
  subtree = rest == "*" || (rest.size() > 2 && rest.substr(rest.size() - 2) == "\\*");
  if (subtree) rest.remove_suffix(rest == "*" ? 1 : 2);
  // "ROOT\" keeps its backslash, so the file's reader refuses the empty key name.
  if (!rest.empty() || (slash != std::string_view::npos && !subtree)) key += "\\" + std::string(rest);
  return key;
}

}  // namespace

std::optional<KeyPattern> parseKeyPattern(std::string_view text, std::string& whyNot) {
  KeyPattern pattern;
  const std::optional<std::string> key = keyAsWritten(text, pattern.subtree, whyNot);
  if (!key) return std::nullopt;
  // A tab with nothing after it names the key's default value. Anything parseLine refuses is
  // reported with the empty-part message.
  const std::optional<ValueIdentity> id = IgnoreList::parseLine(*key + "\t");
  if (!id) {
    whyNot = kEmptyPart;
    return std::nullopt;
  }
  pattern.root = id->root;
  pattern.keyPath = id->keyPath;
  return pattern;
}

std::optional<ValueIdentity> parseValueArgument(std::string_view keyText, std::string_view name, std::string& whyNot) {
  bool subtree = false;
  const std::optional<std::string> key = keyAsWritten(keyText, subtree, whyNot);
  if (!key) return std::nullopt;
  if (subtree) {
    whyNot = "a value lies in one key: \"\\*\" names many (write a key named \"*\" as <U+002A>)";
    return std::nullopt;
  }
  if (holdsLineBreakOrTab(name)) {
    whyNot = "a tab or a line break in a value name is written <U+0009>, <U+000A> or <U+000D>";
    return std::nullopt;
  }
  std::optional<ValueIdentity> id = IgnoreList::parseLine(*key + "\t" + std::string(name));
  if (!id) whyNot = kEmptyPart;
  return id;
}

bool patternCovers(const KeyPattern& pattern, const ValueIdentity& value) {
  if (value.root != pattern.root) return false;
  const std::u16string_view path = value.keyPath;
  // An exact key matches with or without subtree. A subtree with an empty path covers the whole
  // root.
  if (sameRegistryName(path, pattern.keyPath)) return true;
  if (!pattern.subtree) return false;
  if (pattern.keyPath.empty()) return true;
  // The next character must be a backslash, so pattern "Software" covers "Software\Classes" but
  // not "SoftwareX".
  return path.size() > pattern.keyPath.size() && path[pattern.keyPath.size()] == u'\\' &&
         sameRegistryName(path.substr(0, pattern.keyPath.size()), pattern.keyPath);
}

}  // namespace tarnwick
