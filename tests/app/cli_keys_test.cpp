// How the command line names keys: which values a ROOT\KEY or ROOT\KEY\* covers.
#include "app/cli_keys.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace std::string_literals;

TEST(CliKeys, APatternCoversTheValuesOfItsKeyAndWithAStarThoseBelow) {
  struct Case {
    const char* pattern;
    ValueIdentity value;
    bool covered;
  };
  // Key names compare without regard to case; a pattern without a star covers only values directly
  // in that key, and "\*" adds the key itself and every key below, but not a sibling such as "AB"
  // that merely shares the prefix.
  const Case cases[] = {
      {"HKEY_CURRENT_USER\\Software\\A", {kHkeyCurrentUser, u"Software\\A", u"x"}, true},
      {"HKEY_CURRENT_USER\\Software\\A", {kHkeyCurrentUser, u"SOFTWARE\\a", u""}, true},
      {"HKEY_CURRENT_USER\\Software\\A", {kHkeyCurrentUser, u"Software\\A\\B", u"x"}, false},
      {"HKEY_CURRENT_USER\\Software\\A", {kHkeyCurrentUser, u"Software", u"A"}, false},
      {"HKEY_CURRENT_USER\\Software\\A", {kHkeyLocalMachine, u"Software\\A", u"x"}, false},
      {"HKEY_CURRENT_USER\\Software\\A\\*", {kHkeyCurrentUser, u"Software\\A", u"x"}, true},
      {"HKEY_CURRENT_USER\\Software\\A\\*", {kHkeyCurrentUser, u"software\\a\\B\\C", u"x"}, true},
      {"HKEY_CURRENT_USER\\Software\\A\\*", {kHkeyCurrentUser, u"Software\\AB", u"x"}, false},  // not a key below
      {"HKEY_CURRENT_USER\\Software\\A\\*", {kHkeyCurrentUser, u"Software", u"A"}, false},
      {"HKEY_CURRENT_USER\\*", {kHkeyCurrentUser, u"", u"x"}, true},
      {"HKEY_CURRENT_USER\\*", {kHkeyCurrentUser, u"Anything\\Below", u"x"}, true},
      {"HKEY_CURRENT_USER", {kHkeyCurrentUser, u"", u"x"}, true},  // the root's own values
      {"HKEY_CURRENT_USER", {kHkeyCurrentUser, u"Software", u"x"}, false},
      // HKEY_CLASSES_ROOT\* is a key of its own: "\*" means below, <U+002A> the key named "*".
      {"HKEY_CLASSES_ROOT\\<U+002A>", {kHkeyClassesRoot, u"*", u"x"}, true},
      {"HKEY_CLASSES_ROOT\\<U+002A>", {kHkeyClassesRoot, u".txt", u"x"}, false},
      {"HKEY_CLASSES_ROOT\\<U+002A>\\*", {kHkeyClassesRoot, u"*\\shell", u"x"}, true},
      {"HKEY_CLASSES_ROOT\\*", {kHkeyClassesRoot, u".txt", u"x"}, true},
      {"hkey_users\\S<U+0000>1", {kHkeyUsers, u"S\0" u"1"s, u"x"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::string whyNot;
    // Every pattern here must parse; on failure whyNot carries the reason and is printed with the
    // assertion.
    const std::optional<KeyPattern> pattern = parseKeyPattern(c.pattern, whyNot);
    ASSERT_TRUE(pattern) << whyNot;
    EXPECT_EQ(patternCovers(*pattern, c.value), c.covered);
  }
}

TEST(CliKeys, AValueArgumentNamesOneValueExactly) {
  std::string whyNot;
  // The root is matched without regard to case and stored as its constant, '<' not followed by an
  // escape stays literal in the key path, and <U+D800> becomes a lone surrogate in the value name.
  const std::optional<ValueIdentity> id = parseValueArgument("Hkey_Local_Machine\\A\\b<c", "n<U+D800>", whyNot);
  ASSERT_TRUE(id) << whyNot;
  EXPECT_EQ(id->root, kHkeyLocalMachine);
  EXPECT_EQ(id->keyPath, u"A\\b<c");
  EXPECT_EQ(id->valueName, u"n\xD800");
  // sameValue ignores case in both the key path and the value name, but a name that differs by
  // more than case, here "n" against "n\xD800", is a different value.
  EXPECT_TRUE(sameValue(*id, {kHkeyLocalMachine, u"a\\B<C", u"N\xD800"}));
  EXPECT_FALSE(sameValue(*id, {kHkeyLocalMachine, u"A\\b<c", u"n"}));
}

}  // namespace
}  // namespace tarnwick
