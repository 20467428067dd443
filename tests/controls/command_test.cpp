// The control's properties, palette, shape, access key and input state machine.
#include <gtest/gtest.h>

#include "tests/controls/button_fixture.h"

namespace tarnwick::testing {
namespace {

using Log = std::vector<std::string>;

// Each pair is a caption and the key expected from it. The key comes back lower-cased, as "&Scan"
// gives "s", and as the whole character after the ampersand, as "&立刻" gives "立". A doubled "&&"
// gives no key, and neither does a lone ampersand at the end, as in "S&".
TEST(UpdateAccessKeyTest, FirstSingleAmpersandGivesTheKey) {
  const std::pair<const char*, const char*> cases[] = {
      {"修复", ""},    {"&Scan", "s"},     {"A&&B", ""},       {"A&&B&C", "c"}, {"A&&B&&C&D", ""},
      {"&", ""},       {"S&", ""},         {"A&&B&", ""},      {"&立刻", "立"},   {"x", ""},
  };
  for (const auto& [caption, key] : cases) {
    SCOPED_TRACE(caption);
    EXPECT_EQ(UpdateAccessKey(caption), key);
  }
}

TEST(BuildRegionTest, BandedAndGlassStylesLoseThreePixelsAtEachCorner) {
  for (int type : {1, 2, 3, 4, 5, 6, 8, 9}) {
    SCOPED_TRACE("ButtonType " + std::to_string(type));
    CommandModel m;
    m.ButtonType = type;
    m.ClientWidth = 20;
    m.ClientHeight = 10;
    WindowShape s = BuildRegion(m);
    // Only these four types cut their corners. For a 20 by 10 client the top-left cut is (0,0),
    // (1,0) and (0,1), mirrored at the other three corners, so twelve pixels go in all.
    bool cut = type == 3 || type == 4 || type == 8 || type == 9;
    for (Point p : {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{18, 0}, Point{19, 0}, Point{19, 1}, Point{0, 9},
                    Point{1, 9}, Point{0, 8}, Point{18, 9}, Point{19, 9}, Point{19, 8}})
      EXPECT_EQ(s.contains(p.x, p.y), !cut) << p.x << "," << p.y;
    // These two pixels stay in every shape, so each cut is exactly the three-pixel triangle.
    EXPECT_TRUE(s.contains(1, 1));
    EXPECT_TRUE(s.contains(2, 0));
    // x = 20 is one past the last column: the shape excludes its right edge.
    EXPECT_FALSE(s.contains(20, 5));
  }
}

TEST(DerivePaletteTest, SchemesGiveTheirColours) {
  FixedSystemColors sys;
  CommandModel m;
  m.BackColor = rgb(100, 20, 240);
  m.ForeColor = rgb(1, 2, 3);
  m.ColorScheme = 2;
  DerivePalette(m, sys);
  // Scheme 2 takes the face from BackColor and shifts each component by +31, +47, -64 and -192 for
  // the next four entries, clamped to 0..255. So 240 + 31 gives 255 and 20 - 64 gives 0. The text
  // colour is ForeColor.
  EXPECT_EQ(m.palette, (ButtonPalette{rgb(100, 20, 240), rgb(131, 51, 255), rgb(147, 67, 255), rgb(36, 0, 176),
                                      rgb(0, 0, 48), rgb(1, 2, 3)}));
  m.ColorScheme = 3;
  DerivePalette(m, sys);
  // Scheme 3 ignores both BackColor and ForeColor: fixed greys with black as the last two entries.
  EXPECT_EQ(m.palette, (ButtonPalette{rgb(192, 192, 192), rgb(223, 223, 223), rgb(255, 255, 255),
                                      rgb(128, 128, 128), 0, 0}));
  m.ColorScheme = 7;  // any other value is the system scheme, read at the call
  sys.set(kColorButtonFace, rgb(9, 9, 9));
  DerivePalette(m, sys);
  EXPECT_EQ(m.palette.FaceColor, rgb(9, 9, 9));
  EXPECT_EQ(m.palette.TextColor, rgb(1, 2, 3));
}

TEST(ShiftColorTest, ProportionalFormScalesOnlyTheBlue) {
  // Red and green move by the full amount. Blue moves by blue * amount / 192 with integer
  // division: 96 * 48 / 192 = 24, so 96 becomes 120.
  EXPECT_EQ(ShiftColor(rgb(10, 20, 96), 48, true), rgb(58, 68, 120));
  EXPECT_EQ(ShiftColor(rgb(10, 20, 96), -5, true), rgb(5, 15, 94));  // 96 * -5 \ 192 truncates to -2
  // The plain form adds the amount to every component and clamps it: 250 + 10 gives 255 and 3 - 10
  // gives 0.
  EXPECT_EQ(ShiftColor(rgb(250, 3, 96), 10, false), rgb(255, 13, 106));
  EXPECT_EQ(ShiftColor(rgb(250, 3, 96), -10, false), rgb(240, 0, 86));
}

TEST_F(ButtonTest, NeverResizedControlPaintsNothingOnLoad) {
  button.load(bag({{"caption", std::string("Scan")}}));
  // The fixture's button has no size until make or resize, and loading alone changes no image.
  EXPECT_EQ(host.imageChanges, 0);
}

TEST_F(ButtonTest, PercentOutOfRangeRaises380AndStaysStored) {
  make(60, 25, bag({{"buttontype", int64_t{3}}}));
  int paints = host.imageChanges;
  size_t notices = host.changedProperties.size();
  try {
    button.setPercent(101);
    FAIL() << "no error raised";
  } catch (const CommandError& e) {
    EXPECT_EQ(e.number(), kErrorInvalidPropertyValue);
  }
  // The rejected value is kept, yet setting it neither repainted nor raised a change notice.
  EXPECT_EQ(button.percent(), 101);
  EXPECT_EQ(host.imageChanges, paints);
  EXPECT_EQ(host.changedProperties.size(), notices);
  // The next paint uses it: the upper band (H1 = 25.25) starts below the bottom, so row 20 is
  // five steps of (End - Mid) / 24.25 from MidColor.
  button.paint(kStateUp, true);
  EXPECT_EQ(rgbText(at(30, 20)), rgbText(rgb(136, 209, 136)));

  // A value in range repaints and raises the Percent notice as usual.
  button.setPercent(50);
  EXPECT_GT(host.imageChanges, paints);
  EXPECT_EQ(host.changedProperties.back(), "Percent");
}

TEST_F(ButtonTest, RectcolorRepaintsNothingButTheNextHoverShowsIt) {
  // XpType 2 is left out: its hover frame is beige whatever rectcolor holds.
  for (int xp : {1, 3}) {
    SCOPED_TRACE("XpType " + std::to_string(xp));
    make(60, 25, bag({{"xptype", int64_t{xp}}}));
    int paints = host.imageChanges;
    size_t notices = host.changedProperties.size();
    button.setRectcolor(rgb(1, 2, 3));
    EXPECT_EQ(host.imageChanges, paints);
    EXPECT_EQ(host.changedProperties.size(), notices);
    button.mouseMove(0, 0, 5, 5);
    // The hover frame's top row is where the new rectcolor first shows.
    EXPECT_EQ(at(10, 1), rgb(1, 2, 3));
    button.timer1Tick();  // the pointer is outside: hover ends
  }
}

TEST_F(ButtonTest, GlassTypeColoursAndTheSchemeThatOverwritesThem) {
  make(60, 25);
  button.setButtonType(4);
  EXPECT_EQ(button.midColor(), rgb(124, 171, 255));
  EXPECT_EQ(button.percent(), 53);
  // Twelve removed pixels are the three-pixel cuts at the four corners.
  EXPECT_EQ(host.shape.removedPixels.size(), 12u);  // the resize procedure rebuilt the shape
  // Changing BackColor reruns the palette derivation. Under the fixture's starting scheme that
  // overwrites the glass MidColor with grey and also sets the pressed colours.
  button.setBackColor(rgb(1, 1, 1));
  EXPECT_EQ(button.midColor(), rgb(197, 197, 197));
  EXPECT_EQ(button.mouseDownEndColor(), rgb(252, 220, 199));
}

TEST_F(ButtonTest, FixedGreySchemeResetsOfficeColoursOnEveryDerivation) {
  make(60, 25, bag({{"buttontype", int64_t{5}}}));
  button.setColorScheme(3);
  button.setOfficeXpFillColor(rgb(1, 2, 3));
  button.setBackColor(rgb(50, 50, 50));
  // Each derivation under scheme 3 puts back the fixed office colours, so the fill set just before
  // is lost.
  EXPECT_EQ(button.officeXpFillColor(), rgb(236, 233, 216));
  EXPECT_EQ(button.officeXpFrameColor(), rgb(172, 169, 154));
  EXPECT_EQ(button.officeXpMousemoveFillColor(), rgb(193, 210, 238));
  EXPECT_EQ(button.officeXpMousemoveFrameColor(), rgb(49, 105, 198));
}

TEST_F(ButtonTest, SettingHWndNeverSucceeds) {
  make(60, 25);
  for (bool designer : {true, false}) {
    host.inDesigner = designer;
    try {
      button.setHWnd(42);
      FAIL() << "no error raised";
    } catch (const CommandError& e) {
      // The error number depends only on whether the host is in the designer, never on the value.
      EXPECT_EQ(e.number(), designer ? kErrorSetNotPermitted : kErrorSetNotSupportedAtRunTime);
    }
  }
  host.handle = 77;
  // Reading hWnd returns the host's current handle.
  EXPECT_EQ(button.hWnd(), 77u);
}

TEST_F(ButtonTest, CaptionSetsTheAccessKeyAndNewInstancesAreNamed) {
  button.initNew("CommandStart");
  // A new instance is captioned with its name and takes the surface's font.
  EXPECT_EQ(button.caption(), "CommandStart");
  EXPECT_EQ(button.font(), surface.font());
  button.setCaption("&Repair");
  EXPECT_EQ(host.accessKey, "r");
  button.setCaption("修复");
  EXPECT_EQ(host.accessKey, "");
}

TEST_F(ButtonTest, SizesRoundHalvesToEven) {
  make(60, 25);
  // Sizes round half to even: 96.5 gives 96 and 24.5 gives 24, while 97.5 gives 98 and 25.5 gives
  // 26.
  button.resize(96.5, 24.5);
  EXPECT_EQ(button.model().ClientWidth, 96);
  EXPECT_EQ(button.model().ClientHeight, 24);
  button.resize(97.5, 25.5);
  EXPECT_EQ(button.model().ClientWidth, 98);
  // The focus rectangle is inset two pixels on each side: right 98 - 2 and bottom 26 - 2.
  EXPECT_EQ(button.model().FocusRect, (Rect{2, 2, 96, 24}));
  EXPECT_EQ(surface.width(), 98);
}

// ---- Input ----

class InputTest : public ButtonTest {
 protected:
  void SetUp() override { make(97, 25, bag({{"xptype", int64_t{2}}})); }
  // Returns the forced up look. It then clears the surface to 0, repaints the current state and
  // checks that the image from before comes back.
  std::vector<Color> upLook() {
    std::vector<Color> now = image();
    button.paint(kStateUp, true);
    std::vector<Color> up = image();
    surface.clear(0);
    button.paint(button.model().ButtonState, true);
    EXPECT_EQ(image(), now);
    return up;
  }
};

TEST_F(InputTest, LeftClickOrder) {
  button.mouseDown(1, 0, 5, 6);
  EXPECT_EQ(button.model().ButtonState, kStateDown);
  button.mouseMove(1, 0, 7, 6);
  button.mouseUp(1, 0, 7, 6);
  // Releasing alone shows nothing new on screen; the click procedure presents the up look once.
  EXPECT_EQ(host.presents, 0);
  button.click();
  EXPECT_EQ(host.presents, 1);
  EXPECT_EQ(events.log, (Log{"MouseDown 1 0 5 6", "MouseMove 1 0 7 6", "MouseUp 1 0 7 6", "Click"}));
  EXPECT_EQ(button.model().ButtonState, kStateUp);
}

TEST_F(InputTest, DoubleClickGivesOneClick) {
  button.mouseDown(1, 0, 5, 6);
  button.mouseUp(1, 0, 5, 6);
  button.click();
  // A double click raises MouseDown with the arguments 1 1 1 1 in place of a second Click, so a
  // double click yields one Click.
  button.doubleClick();
  button.mouseUp(1, 0, 5, 6);
  EXPECT_EQ(events.log,
            (Log{"MouseDown 1 0 5 6", "MouseUp 1 0 5 6", "Click", "MouseDown 1 1 1 1", "MouseUp 1 0 5 6"}));
}

TEST_F(InputTest, RightButtonKeepsTheLook) {
  std::vector<Color> before = image();
  button.mouseDown(2, 0, 5, 6);
  EXPECT_EQ(image(), before);
  button.mouseUp(2, 0, 5, 6);
  button.click();  // if a host reports it, the look stays as it is
  EXPECT_EQ(image(), before);
  EXPECT_EQ(host.presents, 0);
  // The right button still raises every event, Click included.
  EXPECT_EQ(events.log, (Log{"MouseDown 2 0 5 6", "MouseUp 2 0 5 6", "Click"}));
}

TEST_F(InputTest, MovesWithRightButtonAreIgnored) {
  // Each of these values has the right-button bit (2) set, and such moves raise nothing and start
  // no poll.
  for (int16_t b : {2, 3, 6}) {
    button.mouseMove(b, 0, 5, 6);
  }
  EXPECT_TRUE(events.log.empty());
  EXPECT_EQ(host.timerStarts, 0);
}

TEST_F(InputTest, HoverAndLeavePoll) {
  std::vector<Color> up = image();
  host.cursor = {5, 6};
  button.mouseMove(0, 0, 5, 6);
  EXPECT_TRUE(host.timerRunning);
  EXPECT_TRUE(button.model().IsHover);
  EXPECT_NE(image(), up);
  button.timer1Tick();  // still inside: nothing
  host.cursor = {97, 25};
  // The far edge (97, 25) counts as inside, so the bounds are inclusive; 97.5 is the first x
  // outside.
  button.timer1Tick();  // on the far edge still counts as inside
  EXPECT_TRUE(host.timerRunning);
  host.cursor = {97.5, 10};
  button.timer1Tick();
  EXPECT_FALSE(host.timerRunning);
  EXPECT_FALSE(button.model().IsHover);
  // Leaving stops the timer, clears the hover, restores the up image and raises MouseOut once.
  EXPECT_EQ(image(), up);
  EXPECT_EQ(events.log, (Log{"MouseMove 0 0 5 6", "MouseOut"}));
}

TEST_F(InputTest, MoveOutsideStartsThePollButRaisesNothing) {
  // x = 97.5 lies past the width of 97.
  button.mouseMove(0, 0, 97.5f, 3);
  EXPECT_TRUE(host.timerRunning);
  EXPECT_TRUE(events.log.empty());
  EXPECT_FALSE(button.model().IsHover);
}

TEST_F(InputTest, LeavingWithTheButtonHeldShowsUpAndReturningShowsDown) {
  button.mouseDown(1, 0, 5, 6);
  button.mouseMove(1, 0, 5, 7);
  host.cursor = {-1, 5};
  button.timer1Tick();
  EXPECT_EQ(button.model().ButtonState, kStateUp);
  int paints = host.imageChanges;
  button.mouseMove(1, 0, 5, 7);
  EXPECT_EQ(button.model().ButtonState, kStateDown);
  button.mouseMove(1, 0, 6, 7);  // unchanged state: no paint
  // Exactly one paint: the return to the down state. The move after it keeps the state and paints
  // nothing.
  EXPECT_EQ(host.imageChanges, paints + 1);
}

TEST_F(InputTest, MouseMoveHandlerChangesTheButton) {
  // With the handler reporting button 1, the move counts as a left-button drag: the look goes down
  // and no hover starts.
  events.mouseMoveButton = 1;
  button.mouseMove(0, 0, 5, 6);
  EXPECT_EQ(button.model().ButtonState, kStateDown);
  EXPECT_FALSE(button.model().IsHover);
}

TEST_F(InputTest, SpaceBarClicks) {
  button.keyDown(32, 0);
  EXPECT_EQ(button.model().ButtonState, kStateDown);
  button.keyPress(32);
  button.keyUp(32, 0);
  // Space maps to a synthetic left press with arguments 1 1 1 1. The MouseDown follows KeyDown,
  // and MouseUp and Click follow KeyUp.
  EXPECT_EQ(events.log, (Log{"KeyDown 32", "MouseDown 1 1 1 1", "KeyPress 32", "KeyUp 32", "MouseUp 1 1 1 1", "Click"}));
  EXPECT_EQ(button.model().ButtonState, kStateUp);
  EXPECT_EQ(host.presents, 1);
}

// Enter clicks at once, without the pressed look; a handler that swallows it, or a disabled
// button, clicks nothing.
TEST_F(InputTest, EnterClicks) {
  button.keyDown(13, 0);
  button.keyUp(13, 0);
  EXPECT_EQ(events.log, (Log{"KeyDown 13", "Click", "KeyUp 13"}));
  EXPECT_EQ(button.model().ButtonState, kStateUp);
  events.log.clear();
  // A handler key code of 0 swallows Enter: KeyDown is still logged, but no Click follows.
  events.keyDownCode = 0;
  button.keyDown(13, 0);
  EXPECT_EQ(events.log, (Log{"KeyDown 13"}));
  events.keyDownCode.reset();
  events.log.clear();
  button.setEnabled(false);
  button.keyDown(13, 0);
  // While disabled, not even KeyDown is raised.
  EXPECT_TRUE(events.log.empty());
}

TEST_F(InputTest, SpaceReleaseAfterAnotherKeyRaisesKeyUpOnly) {
  button.keyDown(32, 0);
  // Pressing another key during the space press cancels the pending click: the release raises no
  // MouseUp and no Click.
  button.keyDown(65, 0);
  events.log.clear();
  button.keyUp(32, 0);
  EXPECT_EQ(events.log, (Log{"KeyUp 32"}));
}

TEST_F(InputTest, ArrowsMoveTheFocus) {
  // Right (39) and down (40) move the focus forward; left (37) and up (38) move it back, one move
  // per press.
  const std::pair<int16_t, bool> cases[] = {{39, true}, {40, true}, {37, false}, {38, false}};
  for (const auto& [key, forward] : cases) {
    SCOPED_TRACE("key " + std::to_string(key));
    host.focusMoves.clear();
    events.log.clear();
    button.keyDown(key, 0);
    button.keyUp(key, 0);
    EXPECT_EQ(host.focusMoves, (std::vector<bool>{forward}));
    EXPECT_EQ(events.log, (Log{"KeyDown " + std::to_string(key), "KeyUp " + std::to_string(key)}));
  }
}

TEST_F(InputTest, KeyDownHandlerCanSwallowTheKey) {
  events.keyDownCode = 0;
  for (int16_t key : {32, 39, 37}) {
    button.keyDown(key, 0);
    button.keyUp(key, 0);
  }
  EXPECT_TRUE(host.focusMoves.empty());
  // A swallowed space never shows the pressed look, and swallowed arrows never move the focus.
  EXPECT_EQ(button.model().ButtonState, kStateUp);
  EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "Click"), 0);
}

TEST_F(InputTest, AccessKeyRunsTheClickProcedure) {
  button.mouseDown(2, 0, 1, 1);
  button.mouseUp(2, 0, 1, 1);
  events.log.clear();
  button.accessKeyPressed();
  EXPECT_EQ(events.log, (Log{"Click"}));
  // The access key raises Click directly. Presenting depends on the last mouse button, here the
  // right one.
  EXPECT_EQ(host.presents, 0);  // the last button was the right one: no repaint
}

TEST_F(InputTest, DisabledControlRaisesOnlyTheRunningPollsMouseOut) {
  host.cursor = {5, 5};
  button.mouseMove(0, 0, 5, 5);
  events.log.clear();
  button.setEnabled(false);
  EXPECT_FALSE(host.windowEnabled);
  button.mouseDown(1, 0, 5, 5);
  button.mouseUp(1, 0, 5, 5);
  button.click();
  button.doubleClick();
  button.mouseMove(0, 0, 5, 5);
  button.keyDown(32, 0);
  button.keyPress(32);
  button.keyUp(32, 0);
  host.cursor = {-5, 5};
  button.timer1Tick();
  // Once disabled, every input is ignored. The one exception is the hover poll already running,
  // which still raises MouseOut when the pointer leaves.
  EXPECT_EQ(events.log, (Log{"MouseOut"}));

  int shapes = host.shapesGiven, paints = host.imageChanges;
  button.setEnabled(true);
  // Enabling again hands the host a new shape, repaints and raises the Enabled notice.
  EXPECT_EQ(host.shapesGiven, shapes + 1);
  EXPECT_GT(host.imageChanges, paints);
  EXPECT_EQ(host.changedProperties.back(), "Enabled");
}

TEST_F(InputTest, FocusRepaintsAndDoesNotChangeTheState) {
  button.gotFocus();
  EXPECT_TRUE(button.model().HasFocus);
  button.setShowFocusRect(false);
  EXPECT_TRUE(button.model().HasFocus);  // ShowFocusRect only masks it during a paint
  button.lostFocus();
  EXPECT_FALSE(button.model().HasFocus);
}

}  // namespace
}  // namespace tarnwick::testing
