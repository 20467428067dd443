/*
 * Checks the text form of a control tree in both directions. Written text parses back to an equal
 * tree and rewrites to the same text. Property keys match without case but keep their first
 * spelling and order. A write equal to its default drops the key. Malformed text raises FormError
 * carrying the offending line, nesting stops at 64 levels, and typed reads refuse values of
 * another type.
 */
#include "platform/form_definition.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// Builds a three-level tree carrying each value kind the writer must format: a string with quotes,
// backslash, newline, tab and CJK text, a bool, a fraction, a double with no fraction, a negative
// integer, and fonts with both flags set and with neither.
FormControl sampleWindow() {
  FormControl form{"Form", "FormScanner", 0, 0, 600, 420, {}, {}};
  form.properties.set("Caption", std::string("Tarnwick"));
  FormControl panel{"Panel", "Picture1", 10, 20, 300, 200, {}, {}};
  FormControl button{"Command", "CommandStart", 24, 150, 97, 25, {}, {}};
  button.properties.set("xptype", int64_t{2});
  button.properties.set("caption", std::string("立刻扫描 \"&Go\" \\ \n\tend"));
  button.properties.set("enabled", false);
  button.properties.set("scale", 1.25);
  button.properties.set("whole", 3.0);
  button.properties.set("negative", int64_t{-12});
  button.properties.set("font", FontSpec{"Microsoft YaHei", 9, true, true});
  button.properties.set("plainfont", FontSpec{"Tahoma", 8.25, false, false});
  panel.children.push_back(button);
  form.children.push_back(panel);
  form.children.push_back(FormControl{"Label", "LabelAd", 5, 400, 200, 12, {}, {}});
  return form;
}

// The first check compares trees; the second shows that writing the parsed tree gives back the
// same text byte for byte.
TEST(FormDefinitionTest, RoundTripKeepsEverything) {
  FormControl form = sampleWindow();
  std::string text = writeFormDefinition(form);
  EXPECT_EQ(parseFormDefinition(text), form) << text;
  EXPECT_EQ(writeFormDefinition(parseFormDefinition(text)), text);
}

TEST(FormDefinitionTest, KeysMatchWithoutCaseAndKeepTheirOrder) {
  // A leading # line and CRLF endings must both be accepted.
  FormControl form = parseFormDefinition(
      "# a comment\r\n"
      "begin Form F 0 0 10 10\r\n"
      "  MidColor = 7587956\r\n"
      "  XPTYPE = 2\r\n"
      "end\r\n");
  const PropertyBag& p = form.properties;
  EXPECT_EQ(p.readInteger("midcolor", 0), 7587956);
  EXPECT_EQ(p.readInteger("XpType", 1), 2);
  // A key that is absent gives back the default passed in, here 16.
  EXPECT_EQ(p.readInteger("Percent", 16), 16);
  EXPECT_EQ(p.entries()[0].first, "MidColor");
  EXPECT_EQ(p.entries()[1].first, "XPTYPE");
}

// write stores a value only when it differs from the default given with it: Caption equals its
// default and is not kept, while Percent 53 against 16 is kept.
TEST(FormDefinitionTest, WriteLeavesOutDefaults) {
  PropertyBag bag;
  bag.write("Caption", std::string("wwbutton"), std::string("wwbutton"));
  bag.write("Percent", int64_t{53}, int64_t{16});
  EXPECT_EQ(bag.entries().size(), 1u);
  bag.write("percent", int64_t{16}, int64_t{16});  // back to the default: no longer stored
  EXPECT_TRUE(bag.entries().empty());
}

TEST(FormDefinitionTest, BadInputNamesTheLine) {
  struct Case {
    const char* text;
    int line;
  };
  const Case cases[] = {
      {"begin Form F 0 0 10 10\n  caption = \"open\nend\n", 2},
      {"begin Form F 0 0 10 10\n  x = maybe\nend\n", 2},
      {"begin Form F 0 0 10\nend\n", 1},
      {"begin Form F 0 0 10 10\n  x = 1\n  X = 2\nend\n", 3},
      {"begin Form F 0 0 10 10\n", 1},
      {"x = 1\n", 1},
      {"end\n", 1},
      {"begin Form F 0 0 10 10\nend\nbegin Form G 0 0 1 1\nend\n", 3},
      {"begin Form F 0 0 10 10\n  f = font(\"A\", big)\nend\n", 2},
      {"begin Form F 0 0 -1 10\nend\n", 1},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parseFormDefinition(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const FormError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
    }
  }
}

TEST(FormDefinitionTest, NestingBeyondSixtyFourLevelsIsRefusedNotOverflowed) {
  // A definition nested 100,000 deep (fed to the fuzz target) overflowed the stack when
  // the control tree was freed. 64 levels read and write back; one more is refused on its line.
  auto nested = [](int depth) {
    std::string text;
    // depth begins followed by depth ends nest the forms exactly depth levels deep.
    for (int i = 0; i < depth; ++i) text += "begin Form F 0 0 1 1\n";
    for (int i = 0; i < depth; ++i) text += "end\n";
    return text;
  };
  const FormControl deepest = parseFormDefinition(nested(64));
  EXPECT_EQ(parseFormDefinition(writeFormDefinition(deepest)), deepest);
  for (int depth : {65, 100000}) {
    SCOPED_TRACE(depth);
    try {
      parseFormDefinition(nested(depth));
      ADD_FAILURE() << "accepted";
    } catch (const FormError& e) {
      EXPECT_EQ(e.line(), 65) << e.what();
    }
  }
}

TEST(FormDefinitionTest, TypedReadsRefuseOtherTypes) {
  PropertyBag bag;
  bag.set("Enabled", std::string("yes"));
  bag.set("Percent", int64_t{70000});
  bag.set("Size", int64_t{9});
  // readBool refuses a string rather than reading it as a bool.
  EXPECT_THROW(bag.readBool("enabled", true), FormError);
  // 70000 lies outside the int16_t range, so the narrowed read throws rather than wrapping.
  EXPECT_THROW(bag.readIntegerAs<int16_t>("percent", 16), FormError);
  // readNumber accepts an integer and widens 9 to 9.0.
  EXPECT_EQ(bag.readNumber("size", 0), 9.0);
  EXPECT_THROW(bag.readFont("size", FontSpec{}), FormError);
}

}  // namespace
}  // namespace tarnwick
