// Pixel tables for the themed (1) and classic (2) looks and what every look shares.
#include <gtest/gtest.h>

#include "controls/paint_button.h"
#include "tests/controls/button_fixture.h"

namespace tarnwick::testing {
namespace {

constexpr Color kOutline = rgb(0, 60, 115);
constexpr Color kCorner = rgb(16, 77, 123);
constexpr Color kGreen = rgb(122, 184, 98);
constexpr Color kBeige = rgb(228, 144, 80);

struct PixelCase {
  int x;
  int y;
  Color expected;
};

void expectPixels(const RasterSurface& s, const std::vector<PixelCase>& cases) {
  for (const PixelCase& c : cases) {
    SCOPED_TRACE("pixel (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
    EXPECT_EQ(rgbText(static_cast<Color>(s.getPixel(c.x, c.y))), rgbText(c.expected));
  }
}

// The themed style in its beige variant, as every button of the program's windows is set up.
class BeigeButtonTest : public ButtonTest {
 protected:
  void SetUp() override { make(97, 25, bag({{"xptype", int64_t{2}}, {"rectcolor", int64_t{33023}}})); }
};

TEST_F(BeigeButtonTest, UpLookRowsOutlineAndUncoveredColumn) {
  // Row y gets the start colour shifted once per row painted from the bottom (23) upward.
  for (int y = 1; y <= 23; ++y) {
    SCOPED_TRACE("row " + std::to_string(y));
    int k = 24 - y;
    Color expected = rgb(242 + k, 237 + k, 218 + k);
    EXPECT_EQ(rgbText(at(2, y)), rgbText(expected));
    EXPECT_EQ(rgbText(at(94, y)), rgbText(expected));
  }
  std::vector<PixelCase> cases;
  for (int y = 2; y <= 22; ++y) {
    cases.push_back({0, y, kOutline});
    cases.push_back({96, y, kOutline});
    cases.push_back({95, y, face()});  // the rows stop one column short of the outline
  }
  for (int x = 2; x <= 94; ++x) {
    cases.push_back({x, 0, kOutline});
    cases.push_back({x, 24, kOutline});
  }
  for (Point p : {Point{1, 1}, Point{1, 23}, Point{95, 1}, Point{95, 23}}) cases.push_back({p.x, p.y, kCorner});
  for (Point p : {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{96, 0}, Point{95, 0}, Point{96, 1}, Point{0, 24},
                  Point{1, 24}, Point{0, 23}, Point{96, 24}, Point{95, 24}, Point{96, 23}})
    cases.push_back({p.x, p.y, face()});
  expectPixels(surface, cases);
}

TEST_F(BeigeButtonTest, HoverFrameIsBeigeWhateverRectcolorHolds) {
  button.mouseMove(0, 0, 10, 10);
  std::vector<PixelCase> cases;
  for (int x = 2; x <= 94; ++x) cases.push_back({x, 1, kBeige});   // frame top
  for (int x = 2; x <= 94; ++x) cases.push_back({x, 23, kBeige});  // frame bottom
  for (int y = 2; y <= 22; ++y) {
    cases.push_back({1, y, kBeige});
    cases.push_back({2, y, kBeige});
    cases.push_back({94, y, kBeige});
    cases.push_back({95, y, kBeige});
  }
  for (int x = 3; x <= 93; ++x) {
    cases.push_back({x, 2, kBeige});
    cases.push_back({x, 22, kBeige});
  }
  cases.push_back({50, 3, rgb(242 + 21, 237 + 21, 218 + 21)});  // inside the frame: the face
  expectPixels(surface, cases);
}

TEST_F(BeigeButtonTest, FocusShowsGreenHighlightAndDottedRectangle) {
  button.gotFocus();
  auto inverted = [](Color c) { return c ^ 0xFFFFFFu; };
  std::vector<PixelCase> cases = {
      {1, 2, kGreen},   {1, 22, kGreen},  {1, 12, kGreen},  {95, 12, kGreen},  // DrawRect(1, 2, 95, 21) frame
      {3, 23, kGreen},  {94, 23, kGreen},                                       // line h-2
      {2, 1, kGreen},   {94, 1, kGreen},                                        // line 1
      {3, 2, kGreen},   {2, 13, kGreen},  {94, 13, kGreen},                     // fourth and side lines
      {3, 22, kGreen},  {93, 22, kGreen},
  };
  // Dots of the focus rectangle 2, 2, 95, 23 invert what lies under them.
  cases.push_back({2, 2, inverted(kGreen)});
  cases.push_back({94, 22, inverted(kGreen)});
  cases.push_back({50, 22, inverted(at(50, 22) ^ 0xFFFFFFu)});
  expectPixels(surface, cases);
  EXPECT_NE(at(2, 2), kGreen);

  // With ShowFocusRect off, focus shows nothing at all.
  std::vector<Color> unfocused;
  button.lostFocus();
  unfocused = image();
  button.setShowFocusRect(false);
  button.gotFocus();
  EXPECT_EQ(image(), unfocused);
}

TEST_F(BeigeButtonTest, HoverWinsOverFocus) {
  button.mouseMove(0, 0, 10, 10);
  std::vector<Color> hovered = image();
  button.gotFocus();
  EXPECT_EQ(image(), hovered);
}

TEST_F(ButtonTest, ClassicStyleShowsFocusOnlyAsHighlightInUpLook) {
  make(60, 23, bag({{"buttontype", int64_t{2}}}));
  std::vector<Color> up = image();
  button.gotFocus();
  EXPECT_NE(image(), up);
  EXPECT_EQ(at(1, 5), rgb(140, 174, 231));  // C1 frame
  EXPECT_EQ(at(1, 2), rgb(189, 215, 247));
  EXPECT_EQ(at(2, 2), rgb(189, 215, 247));  // C4 line runs from x = 1 in the classic style: not inverted
  EXPECT_EQ(at(58, 2), rgb(189, 215, 247));
  button.lostFocus();
  button.mouseDown(1, 0, 5, 5);
  std::vector<Color> down = image();
  button.gotFocus();
  EXPECT_EQ(image(), down);
}

TEST_F(ButtonTest, ClassicUpBevelAndDownSunkenColours) {
  make(40, 20, bag({{"buttontype", int64_t{2}}, {"colorscheme", int64_t{2}}, {"backcolor", int64_t{rgb(100, 120, 140)}}}));
  const ButtonPalette& p = button.model().palette;
  EXPECT_EQ(p.LightColor, rgb(131, 151, 171));
  expectPixels(surface, {{10, 0, p.DarkShadowColor}, {1, 1, p.DarkShadowColor}, {1, 2, p.FaceColor},
                         {2, 1, p.FaceColor},        {5, 2, p.HighlightColor},  {2, 5, p.HighlightColor},
                         {3, 3, p.HighlightColor},   {37, 5, p.FaceColor},      {38, 5, p.ShadowColor},
                         {2, 18, p.FaceColor},       {2, 17, p.LightColor},     {37, 2, p.LightColor},
                         {38, 2, p.FaceColor},       {10, 10, p.LightColor}});
  button.mouseDown(1, 0, 5, 5);
  Color S = p.ShadowColor;
  expectPixels(surface, {{10, 10, ShiftColor(S, -16, false)}, {10, 1, ShiftColor(S, -64, false)},
                         {10, 2, ShiftColor(S, -32, false)},  {2, 2, ShiftColor(S, -64, false)},
                         {37, 10, S},                         {38, 10, ShiftColor(S, -16, false)},
                         {1, 1, p.DarkShadowColor},           {37, 1, ShiftColor(S, -16, false)}});
}

TEST_F(ButtonTest, ThemedFadesAndZeroStepAtHeightFive) {
  struct Case {
    int xpType;
    int height;
    int row;
    Color expected;
  };
  // XpType 1: rows from h-2 upward, each 1/(h-5) of the way to white past the start colour.
  const Case cases[] = {
      {1, 25, 23, rgb(rnd(198 + 57 / 20.0), rnd(197 + 58 / 20.0), rnd(215 + 40 / 20.0))},
      {1, 25, 4, rgb(255, 255, 255)},
      {3, 25, 23, rgb(rnd(236 + 19 / 20.0), rnd(235 + 20 / 20.0), rnd(230 + 25 / 20.0))},
      {1, 5, 3, rgb(198, 197, 215)},  // no rows to spread over: every row keeps the start colour
      {1, 5, 1, rgb(198, 197, 215)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("XpType " + std::to_string(c.xpType) + ", h " + std::to_string(c.height) + ", row " +
                 std::to_string(c.row));
    make(50, c.height, bag({{"xptype", int64_t{c.xpType}}}));
    EXPECT_EQ(rgbText(at(20, c.row)), rgbText(c.expected));
  }
}

TEST_F(ButtonTest, UnknownButtonTypeShowsOnlyTheFace) {
  make(40, 20, bag({{"buttontype", int64_t{7}}, {"caption", std::string("Scan")}}));
  for (Color c : image()) ASSERT_EQ(c, face());
}

TEST_F(ButtonTest, DisabledLookIgnoresHoverFocusAndForeColor) {
  for (int type = 1; type <= 5; ++type) {
    SCOPED_TRACE("ButtonType " + std::to_string(type));
    make(80, 24, bag({{"buttontype", int64_t{type}}, {"enabled", false}, {"caption", std::string("Scan")}}));
    std::vector<Color> plain = image();
    button.gotFocus();
    host.defaultButton = true;
    button.mouseMove(0, 0, 5, 5);  // ignored while disabled
    button.setForeColor(rgb(255, 0, 0));
    EXPECT_EQ(image(), plain);
    button.lostFocus();
    host.defaultButton = false;
  }
}

// Bounding box of the pixels of one colour.
Rect boxOf(const RasterSurface& s, Color c) {
  Rect box{s.width(), s.height(), -1, -1};
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if (s.getPixel(x, y) == c) box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                                        std::max(box.bottom, y + 1)};
  return box;
}

constexpr Color kInk = rgb(255, 0, 255);

TEST_F(ButtonTest, SingleLineCaptionMovesOneRightAndOneDown) {
  for (int type = 1; type <= 5; ++type) {
    if (type == 2) continue;  // the classic down caption is in LightColor, not the text colour
    SCOPED_TRACE("ButtonType " + std::to_string(type));
    make(97, 25, bag({{"buttontype", int64_t{type}}, {"forecolor", int64_t{kInk}}, {"caption", std::string("Scan")}}));
    Rect up = boxOf(surface, kInk);
    button.mouseDown(1, 0, 5, 5);
    Rect down = boxOf(surface, kInk);
    ASSERT_GT(up.right, up.left);
    EXPECT_EQ(down.left, up.left + 1);
    EXPECT_EQ(down.top, up.top + 1);
  }
}

TEST_F(ButtonTest, CaptionWrapsOnlyWhenWiderThanTheControl) {
  struct Case {
    const char* caption;  // the built-in font is 6 pixels per character
    bool wrapped;
  };
  const Case cases[] = {{"0123456789abcdef", false},       // 96 pixels in 96: one line
                        {"0123456789 abcdef", true}};      // 102 pixels
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    make(96, 25, bag({{"forecolor", int64_t{kInk}}, {"caption", std::string(c.caption)}}));
    Rect box = boxOf(surface, kInk);
    if (c.wrapped) {
      EXPECT_EQ(button.model().TextRectUp.top, 0);  // rnd(25 - 12 * 2) \ 2
      EXPECT_GE(box.bottom, 12 + 2);                // a second line below the first
    } else {
      EXPECT_LT(box.bottom - box.top, 12);
    }
  }
}

TEST_F(ButtonTest, WrappedCaptionTopIsRememberedForLaterCaptions) {
  // 150 pixels in 97 with 12-pixel lines and h = 25: two lines from top 0; down top is 2.
  make(97, 25, bag({{"forecolor", int64_t{kInk}}, {"caption", std::string("aaaaaaaaaaaa bbbbbbbbbbbb")}}));
  EXPECT_EQ(button.model().TextRectUp.top, 0);
  button.mouseDown(1, 0, 5, 5);
  EXPECT_EQ(button.model().TextRectDown.top, 2);
  button.mouseUp(1, 0, 5, 5);

  // h = 40: top rnd(40 - 24) \ 2 = 8; a short caption afterwards is centred between 8 and 40.
  make(97, 40, bag({{"forecolor", int64_t{kInk}}, {"caption", std::string("aaaaaaaaaaaa bbbbbbbbbbbb")}}));
  EXPECT_EQ(button.model().TextRectUp.top, 8);
  button.setCaption("Go");
  Rect box = boxOf(surface, kInk);
  EXPECT_EQ(box.top, 8 + (32 - 12) / 2 + 2);  // line top plus the glyph's top margin
}

TEST_F(ButtonTest, DefaultButtonMarkFollowsTheContainer) {
  make(97, 25, bag({{"xptype", int64_t{2}}}));
  host.defaultButton = true;
  button.ambientChanged();
  EXPECT_EQ(at(1, 2), kGreen);
  host.defaultButton = false;
  button.ambientChanged();
  EXPECT_NE(at(1, 2), kGreen);
}

TEST_F(ButtonTest, UnforcedPaintOfTheSameStateDoesNothing) {
  make(97, 25);
  int before = host.imageChanges;
  EXPECT_FALSE(button.paint(kStateUp, false));
  EXPECT_EQ(host.imageChanges, before);
  EXPECT_TRUE(button.paint(kStateDown, false));
  EXPECT_EQ(button.model().ButtonState, kStateDown);
}

}  // namespace
}  // namespace tarnwick::testing
