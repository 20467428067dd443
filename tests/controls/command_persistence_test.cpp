// The control's saved settings: which keys, in which order, and what loading them does.
#include <gtest/gtest.h>

#include "tests/controls/button_fixture.h"

namespace tarnwick::testing {
namespace {

TEST_F(ButtonTest, SaveWritesTheKeysInTheirOrderAndLeavesOutDefaults) {
  button.initNew("CommandStart");
  PropertyBag bag;
  button.save(bag);
  // A new instance differs from the saved defaults only in its caption and surface font.
  std::vector<std::string> keys;
  for (const auto& e : bag.entries()) keys.push_back(e.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"Font", "Caption"}));

  button.setBackColor(1);
  button.setForeColor(2);
  button.setEnabled(false);
  button.setFont(FontSpec{"SimSun", 10, true, false});
  button.setButtonType(3);
  button.setXpType(2);
  button.setCaption("wwbutton");
  button.setColorScheme(2);
  button.setShowFocusRect(false);
  button.setRectcolor(3);
  button.setPercent(50);
  button.setMidColor(4);
  button.setEndColor(5);
  button.setMouseMoveMidColor(6);
  button.setMouseMoveEndColor(7);
  button.setMouseDownMidColor(8);
  button.setMouseDownEndColor(9);
  button.setOfficeXpFillColor(10);
  button.setOfficeXpFrameColor(11);
  button.setOfficeXpMousemoveFillColor(12);
  button.setOfficeXpMousemoveFrameColor(13);
  PropertyBag all;
  button.save(all);
  keys.clear();
  for (const auto& e : all.entries()) keys.push_back(e.first);
  // hWnd (always 0) and Caption ("wwbutton") hold their defaults and are not written.
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "BackColor", "ForeColor", "Enabled", "Font", "ButtonType", "XpType", "ColorScheme",
                      "ShowFocusRect", "rectcolor", "Percent", "MidColor", "EndColor", "MouseMoveMidColor",
                      "MouseMoveEndColor", "MouseDownMidColor", "MouseDownEndColor", "OfficeXpFillColor",
                      "OfficeXpFrameColor", "OfficeXpMousemoveFillColor", "OfficeXpMousemoveFrameColor"}));

  // Through the text format and into another control: the same settings.
  FormControl def{"Command", "CommandStart", 0, 0, 97, 25, all, {}};
  FormControl back = parseFormDefinition(writeFormDefinition(def));
  RasterSurface otherSurface;
  MemoryButtonHost otherHost;
  Command other(otherSurface, otherHost, colors);
  other.load(back.properties);
  PropertyBag again;
  other.save(again);
  EXPECT_EQ(again, all);
  EXPECT_EQ(other.caption(), "wwbutton");
  EXPECT_FALSE(otherHost.windowEnabled);
  EXPECT_EQ(otherSurface.font(), (FontSpec{"SimSun", 10, true, false}));
}

TEST_F(ButtonTest, LoadAppliesStoredColoursAfterTheScheme) {
  // Glass type with the system scheme: the scheme writes its greys, the stored blue wins.
  button.load(bag({{"buttontype", int64_t{4}}, {"midcolor", int64_t{rgb(124, 171, 255)}}, {"caption", std::string("&Go")}}));
  EXPECT_EQ(button.midColor(), rgb(124, 171, 255));
  EXPECT_EQ(button.endColor(), rgb(215, 246, 215));  // not stored: the saved default, not the scheme's
  EXPECT_EQ(host.accessKey, "g");
  EXPECT_EQ(button.model().palette.TextColor, colors.sysColor(kColorButtonText));
}

TEST_F(ButtonTest, LoadRefusesValuesOfTheWrongType) {
  EXPECT_THROW(button.load(bag({{"backcolor", std::string("red")}})), FormError);
  EXPECT_THROW(button.load(bag({{"midcolor", int64_t{-1}}})), FormError);
  EXPECT_THROW(button.load(bag({{"percent", int64_t{40000}}})), FormError);
}

}  // namespace
}  // namespace tarnwick::testing
