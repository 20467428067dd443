// Pixel tables for the banded (3), glass (4) and flat (5) looks.
#include <gtest/gtest.h>

#include "controls/paint_button.h"
#include "tests/controls/button_fixture.h"

namespace tarnwick::testing {
namespace {

TEST_F(ButtonTest, BandedBelowTenPixelsHasNoOutlineOrTouchUp) {
  make(40, 9, bag({{"buttontype", int64_t{3}}}));
  for (int y = 2; y <= 6; ++y) EXPECT_EQ(at(0, y), face()) << "row " << y;
  EXPECT_EQ(at(1, 1 + 6), at(5, 7));  // row h-2 is still the lower band, not a touch-up colour
  make(40, 10, bag({{"buttontype", int64_t{3}}}));
  EXPECT_EQ(at(0, 5), rgb(183, 183, 183));
}

TEST_F(ButtonTest, BandedUpRowsRunFromMidToEnd) {
  // Percent 16, h 25: H1 = 4, so row 4 holds MidColor and row 1 one step short of EndColor.
  make(60, 25, bag({{"buttontype", int64_t{3}}}));
  const CommandModel& m = button.model();
  EXPECT_EQ(rgbText(at(30, 4)), rgbText(m.MidColor));
  float step = (215 - 116) / 3.0f;
  EXPECT_EQ(at(0, 3) == face(), false);
  EXPECT_EQ(rgbText(at(30, 3)), rgbText(rgb(rnd(116 + step), rnd(200 + (246 - 200) / 3.0f), rnd(115 + (215 - 115) / 3.0f))));
  EXPECT_EQ(rgbText(at(30, 5)), rgbText(m.MidColor));  // rows H1+1 and H1+2 are MidColor
  EXPECT_EQ(rgbText(at(30, 6)), rgbText(m.MidColor));
  EXPECT_EQ(rgbText(at(2, 1)), rgbText(rgb(255, 255, 255)));  // top edge starts white
  // The touch-up copies the colour read at (2, h-10) onto rows h-9, h-8, h-3 and h-2.
  Color s = at(2, 15);
  for (int y : {16, 17, 22, 23}) EXPECT_EQ(at(30, y), s) << "row " << y;
  EXPECT_EQ(at(30, rnd(4 + 5)), m.MidColor);
  EXPECT_EQ(at(0, 12), rgb(183, 183, 183));
}

TEST_F(ButtonTest, BandedDownWithOtherSchemeIsAFlatFillWithGreenOutline) {
  make(50, 20, bag({{"buttontype", int64_t{3}}, {"colorscheme", int64_t{2}}, {"mousedownmidcolor", int64_t{rgb(10, 20, 30)}}}));
  button.mouseDown(1, 0, 5, 5);
  for (int y = 1; y <= 18; ++y)
    for (int x = 1; x <= 48; ++x) {
      bool corner = (x == 1 || x == 48) && (y == 1 || y == 18);
      ASSERT_EQ(at(x, y), corner ? rgb(84, 157, 84) : rgb(10, 20, 30)) << x << "," << y;
    }
  EXPECT_EQ(at(10, 0), rgb(84, 157, 84));
  EXPECT_EQ(at(0, 10), rgb(84, 157, 84));
}

TEST_F(ButtonTest, BandedDegenerateWidthsAndPercentsKeepPainting) {
  struct Case {
    int w, h, percent;
  };
  // w 10: first top-edge row divides by zero; w 8: second row; P 4 at h 25: H1 = 1;
  // P 60 at h 10: no lower rows; 101 stays stored after the 380 error.
  const Case cases[] = {{10, 25, 16}, {8, 25, 16}, {60, 25, 4}, {60, 10, 60}, {60, 25, 101}, {3, 3, 16}, {1, 1, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + ", " + std::to_string(c.percent) + "%");
    make(c.w, c.h, bag({{"buttontype", int64_t{3}}, {"percent", int64_t{c.percent}}}));
    EXPECT_EQ(button.model().ButtonState, kStateUp);
    if (c.w == 10) {
      for (int x = 2; x <= 7; ++x) EXPECT_EQ(at(x, 1), rgb(255, 255, 255)) << x;  // a zero step: no fade
    }
  }
}

TEST_F(ButtonTest, GlassFirstUpperRowIsMidColorPlusTen) {
  make(60, 25);
  button.setButtonType(4);
  EXPECT_EQ(button.midColor(), rgb(124, 171, 255));
  EXPECT_EQ(rgbText(at(30, 13)), rgbText(rgb(134, 181, 255)));  // H1 = 13.25
  EXPECT_EQ(rgbText(at(30, 14)), rgbText(rgb(124, 171, 255)));  // middle rows
  EXPECT_EQ(rgbText(at(30, 20)), rgbText(rgb(129, 176, 255)));  // lower band starts at Mid + 5
  EXPECT_EQ(at(1, 10), rgb(211, 229, 255));
  EXPECT_EQ(at(2, 10), rgb(201, 216, 255));
  EXPECT_EQ(at(30, 22), rgb(207, 234, 255));
  EXPECT_EQ(at(0, 10), rgb(81, 107, 148));
}

TEST_F(ButtonTest, GlassDegenerateHeightsKeepPainting) {
  for (int h : {2, 3, 4, 5, 6, 8, 11}) {
    SCOPED_TRACE("h " + std::to_string(h));
    make(30, h, bag({{"buttontype", int64_t{4}}, {"percent", int64_t{53}}}));
    button.mouseDown(1, 0, 1, 1);
    button.setEnabled(false);
    EXPECT_EQ(button.model().ClientHeight, h);
  }
}

TEST_F(ButtonTest, FlatStyleColoursByState) {
  struct Case {
    int scheme;
    bool hover;
    bool down;
    Color frame;
    Color fill;
  };
  PropertyBag flat = bag({{"buttontype", int64_t{5}}});
  const Color hoverFill = rgb(220, 220, 186), hoverFrame = rgb(127, 128, 1);
  const Case cases[] = {
      {1, false, false, rgb(188, 188, 66), rgb(222, 222, 160)},
      {1, true, false, hoverFrame, hoverFill},
      {1, false, true, hoverFrame, rgb(190, 190, 126)},
      {3, true, false, rgb(49, 105, 198), rgb(193, 210, 238)},
      {3, false, true, rgb(49, 105, 198), rgb(153, 180, 223)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("scheme " + std::to_string(c.scheme) + (c.hover ? " hover" : "") + (c.down ? " down" : ""));
    make(40, 20, flat);
    // Loaded colours win over the scheme's; setting the scheme applies its fixed colours.
    button.setColorScheme(c.scheme);
    if (c.hover) button.mouseMove(0, 0, 5, 5);
    if (c.down) button.mouseDown(1, 0, 5, 5);
    EXPECT_EQ(rgbText(at(0, 0)), rgbText(c.frame));
    EXPECT_EQ(rgbText(at(39, 19)), rgbText(c.frame));
    EXPECT_EQ(rgbText(at(20, 10)), rgbText(c.fill));
  }
}

TEST_F(ButtonTest, AdjustColorClampedKeepsEachComponentWithinItsLimit) {
  EXPECT_EQ(AdjustColorClamped(rgb(10, 255, 100), -40, 10, 0, rgb(250, 250, 250)), rgb(0, 250, 100));
  EXPECT_EQ(AdjustColorClamped(rgb(200, 200, 200), 0, 0, 0, rgb(100, 250, 50)), rgb(100, 200, 50));
}

TEST_F(ButtonTest, FlatStyleMarksFocusButNotTheDefaultButton) {
  make(40, 20, bag({{"buttontype", int64_t{5}}}));
  std::vector<Color> plain = image();
  host.defaultButton = true;
  button.ambientChanged();
  EXPECT_EQ(image(), plain);
  button.gotFocus();
  EXPECT_NE(image(), plain);
}

}  // namespace
}  // namespace tarnwick::testing
