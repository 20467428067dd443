// The skin pictures on the raster surface: their sizes, the parts the windows' controls rely
// on (the orange bar under the status line and under `LabelTip`, a header bar over each list,
// white where the lists, labels and pages go, a calm place for the counts, the selector column
// and the bottom strip), the caption buttons' and page selectors' looks, the scan page's
// pieces, the program icon with its alpha and its .ico file, the hand pointer's masks, and that
// each picture is the same whatever the surface held before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/skin/hand_cursor.h"
#include "app/skin/ico_file.h"
#include "app/skin/program_icon.h"
#include "app/skin/skin_art.h"
#include "platform/memory/raster_surface.h"
#include "support/raster_wrapper.h"

namespace tarnwick {
namespace {

using skin::ImageButtonKind;
using skin::ImageButtonState;

Color at(const Surface& s, int x, int y) {
  int64_t c = s.getPixel(x, y);
  EXPECT_GE(c, 0) << "outside the picture: " << x << ", " << y;
  return static_cast<Color>(std::max<int64_t>(c, 0));
}

// Clearly orange: strong red, green well below it, little blue. White text reads on it.
bool isOrange(Color c) {
  int r = colorRed(c), g = colorGreen(c), b = colorBlue(c);
  return r >= 180 && g >= 70 && g <= r - 50 && b <= 110;
}
bool isWhite(Color c) { return c == rgb(255, 255, 255); }
int lightness(Color c) { return (colorRed(c) * 30 + colorGreen(c) * 59 + colorBlue(c) * 11) / 100; }

std::string where(int x, int y) { return std::to_string(x) + ", " + std::to_string(y); }

struct Column {
  int left;
  int width;
  int headerX;  // where the window puts the column's white header label
};
// The scan window's four lists, 266 high from row 168, and their header labels on row 152.
constexpr Column kColumns[] = {{16, 153, 56}, {176, 193, 248}, {376, 193, 448}, {576, 193, 640}};
constexpr int kListTop = 168;
constexpr int kListBottom = 168 + 266;

class ScanBackground : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { skin::paintScanWindowBackground(background_); }
  static RasterSurface background_;
};
RasterSurface ScanBackground::background_;

TEST_F(ScanBackground, HasTheWindowSize) {
  EXPECT_EQ(background_.width(), 786);
  EXPECT_EQ(background_.height(), 557);
}

TEST_F(ScanBackground, OrangeBarFillsRows105To133AcrossTheWidth) {
  for (int y = 105; y <= 133; ++y)
    for (int x = 1; x < 785; ++x)
      if (!isOrange(at(background_, x, y))) FAIL() << "not orange at " << where(x, y);
  // It ends where the layout says: the banner above it and the content below are light.
  for (int x : {1, 24, 96, 400, 700, 784}) {
    SCOPED_TRACE(x);
    EXPECT_GT(lightness(at(background_, x, 104)), 200);
    EXPECT_GT(lightness(at(background_, x, 134)), 200);
  }
}

TEST_F(ScanBackground, EachListHasAnOrangeHeaderBarUnderItsLabel) {
  for (const Column& c : kColumns) {
    SCOPED_TRACE(c.left);
    // Solid orange behind the whole label line, from the list's left edge to its right edge,
    // leaving the bar's one-pixel border and rounded top aside.
    for (int y = 150; y < kListTop - 1; ++y)
      for (int x = c.left + 3; x < c.left + c.width - 3; ++x)
        if (!isOrange(at(background_, x, y))) FAIL() << "not orange at " << where(x, y);
    EXPECT_TRUE(isOrange(at(background_, c.headerX, 152)));
    EXPECT_TRUE(isOrange(at(background_, c.headerX + 48, 163)));
    // The bar stands on the list's top row and stops at its sides.
    EXPECT_FALSE(isWhite(at(background_, c.left + c.width / 2, kListTop - 1)));
    EXPECT_TRUE(isWhite(at(background_, c.left - 2, 158)));
    EXPECT_TRUE(isWhite(at(background_, c.left + c.width + 1, 158)));
    EXPECT_TRUE(isWhite(at(background_, c.left + c.width / 2, 142)));
  }
}

TEST_F(ScanBackground, ListsLabelsAndButtonsLieOnWhite) {
  const Rect areas[] = {
      {16, kListTop, 769, kListBottom},  // the lists and the gaps between them
      {24, 440, 762, 480},               // the selected row's key and data labels
      {24, 488, 761, 513},               // the command buttons
  };
  for (const Rect& r : areas)
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (!isWhite(at(background_, x, y))) FAIL() << "not white at " << where(x, y);
}

TEST_F(ScanBackground, CountsSitOnACalmLightPlace) {
  // The red and green counts and their bold captions, from (632, 48) to the large figures'
  // last row, with a little room around them.
  Color lightest = at(background_, 626, 44), darkest = lightest;
  for (int y = 44; y < 98; ++y)
    for (int x = 626; x < 772; ++x) {
      Color c = at(background_, x, y);
      if (lightness(c) > lightness(lightest)) lightest = c;
      if (lightness(c) < lightness(darkest)) darkest = c;
    }
  EXPECT_GT(lightness(darkest), 215);
  EXPECT_LT(lightness(lightest) - lightness(darkest), 20);
}

TEST_F(ScanBackground, AdLineSitsOnTheLightBottomStrip) {
  for (int y = 534; y < 550; ++y)
    for (int x = 24; x < 700; ++x)
      if (lightness(at(background_, x, y)) < 220) FAIL() << "dark at " << where(x, y);
  EXPECT_FALSE(isWhite(at(background_, 300, 540)));
}

TEST(SkinPictures, CaptionStripsMatchTheBannerTheyCover) {
  RasterSurface scan, main;
  skin::paintScanWindowBackground(scan);
  skin::paintMainWindowBackground(main);
  const struct {
    const RasterSurface* background;
    int width;
    const char* name;
  } cases[] = {{&scan, 700, "scan window"}, {&main, 681, "main window"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RasterSurface strip;
    skin::paintCaptionStrip(strip, c.width);
    ASSERT_EQ(strip.width(), c.width);
    ASSERT_EQ(strip.height(), 25);
    // Placed at (32, 0), the strip shows exactly what the background has there.
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < c.width; ++x)
        if (strip.getPixel(x, y) != c.background->getPixel(32 + x, y)) FAIL() << "seam at " << where(x, y);
  }
}

struct ButtonCase {
  ImageButtonKind kind;
  ImageButtonState state;
  const char* name;
};
constexpr ButtonCase kButtons[] = {
    {ImageButtonKind::Exit, ImageButtonState::Normal, "exit normal"},
    {ImageButtonKind::Exit, ImageButtonState::Hover, "exit hover"},
    {ImageButtonKind::Exit, ImageButtonState::Pressed, "exit pressed"},
    {ImageButtonKind::Minimise, ImageButtonState::Normal, "minimise normal"},
    {ImageButtonKind::Minimise, ImageButtonState::Hover, "minimise hover"},
    {ImageButtonKind::Minimise, ImageButtonState::Pressed, "minimise pressed"},
};

RasterSurface button(const ButtonCase& c) {
  RasterSurface s;
  skin::paintImageButton(s, c.kind, c.state);
  return s;
}

// The tile's colour a little inside its border, away from the sign.
Color tile(const Surface& s) { return at(s, 4, 10); }

TEST(SkinPictures, CaptionButtonsAreSmallTilesOnTheBanner) {
  RasterSurface scan, main;
  skin::paintScanWindowBackground(scan);
  skin::paintMainWindowBackground(main);
  for (const ButtonCase& c : kButtons) {
    SCOPED_TRACE(c.name);
    RasterSurface s = button(c);
    ASSERT_EQ(s.width(), 28);
    ASSERT_EQ(s.height(), 15);
    // The rounded corners let the banner show: the same pixel the background has under the
    // button's corner, at (752, 6) for exit in both windows, at (720, 6) for minimise.
    const int left = c.kind == ImageButtonKind::Exit ? 752 : 720;
    for (const RasterSurface* background : {&scan, &main}) {
      EXPECT_EQ(s.getPixel(0, 0), background->getPixel(left, 6));
      EXPECT_EQ(s.getPixel(27, 14), background->getPixel(left + 27, 20));
    }
    // A crisp border, darker than the tile, on the middle of each edge.
    for (auto [x, y] : {std::pair{14, 0}, {14, 14}, {0, 7}, {27, 7}})
      EXPECT_LT(lightness(at(s, x, y)), lightness(tile(s))) << where(x, y);
  }
}

TEST(SkinPictures, ExitButtonsShowAWhiteCrossOnRedTones) {
  RasterSurface normal = button(kButtons[0]), hover = button(kButtons[1]), pressed = button(kButtons[2]);
  for (const RasterSurface* s : {&normal, &hover, &pressed}) {
    // The cross: its centre and four arm tips are white, between the arms lies the tile.
    // Pressed, the sign sits one row lower.
    int cy = s == &pressed ? 8 : 7;
    for (auto [x, y] : {std::pair{14, cy}, {11, cy - 3}, {17, cy - 3}, {11, cy + 3}, {17, cy + 3}})
      EXPECT_GT(lightness(at(*s, x, y)), 235) << where(x, y);
    for (auto [x, y] : {std::pair{14, cy - 3}, {14, cy + 3}, {11, cy}, {17, cy}})
      EXPECT_LT(lightness(at(*s, x, y)), 215) << where(x, y);
    Color t = tile(*s);
    EXPECT_GT(colorRed(t), colorGreen(t) + 40);
    EXPECT_GT(colorRed(t), colorBlue(t) + 40);
  }
  // Normal is light, hover bright and saturated, pressed dark.
  Color n = tile(normal), h = tile(hover), p = tile(pressed);
  EXPECT_GT(lightness(n), lightness(h));
  EXPECT_GT(lightness(h), lightness(p) + 40);
  EXPECT_GT(colorRed(h) - colorGreen(h), colorRed(n) - colorGreen(n));
  EXPECT_NE(normal.pixels(), hover.pixels());
  EXPECT_NE(hover.pixels(), pressed.pixels());
  EXPECT_NE(normal.pixels(), pressed.pixels());
}

TEST(SkinPictures, MinimiseButtonsShowAWhiteBarOnBlueTones) {
  RasterSurface normal = button(kButtons[3]), hover = button(kButtons[4]), pressed = button(kButtons[5]);
  for (const RasterSurface* s : {&normal, &hover, &pressed}) {
    int barRow = s == &pressed ? 10 : 9;
    for (int x = 11; x <= 16; ++x) EXPECT_GT(lightness(at(*s, x, barRow)), 235) << where(x, barRow);
    EXPECT_LT(lightness(at(*s, 14, 5)), 235);
    Color t = tile(*s);
    EXPECT_GT(colorBlue(t), colorRed(t) + 20);
  }
  EXPECT_GT(lightness(tile(normal)), lightness(tile(hover)));
  EXPECT_GT(lightness(tile(hover)), lightness(tile(pressed)) + 40);
  EXPECT_NE(normal.pixels(), hover.pixels());
  EXPECT_NE(hover.pixels(), pressed.pixels());
}

// A raster surface whose resize leaves a colour of our choosing, as a surface that does not
// clear its new image would: a picture that leaves a pixel unpainted, or blends onto ground
// it did not lay, comes out differently on two of them.
class PrefilledSurface final : public testing::RasterWrapper {
 public:
  explicit PrefilledSurface(Color ground) : ground_(ground) {}
  void resize(int width, int height) override {
    inner.resize(width, height);
    inner.clear(ground_);
  }

 private:
  Color ground_;
};

TEST(SkinPictures, PaintEveryPixelTheSameWayEachTime) {
  struct Picture {
    const char* name;
    void (*paint)(Surface&);
  };
  const Picture pictures[] = {
      {"background", [](Surface& s) { skin::paintScanWindowBackground(s); }},
      {"main background", [](Surface& s) { skin::paintMainWindowBackground(s); }},
      {"caption strip", [](Surface& s) { skin::paintCaptionStrip(s, 681); }},
      {"restore selector", [](Surface& s) { skin::paintPageSelector(s, skin::Page::Restore, false); }},
      {"records selector, selected", [](Surface& s) { skin::paintPageSelector(s, skin::Page::Records, true); }},
      {"scan heading", [](Surface& s) { skin::paintScanHeading(s); }},
      {"check mark", [](Surface& s) { skin::paintCheckMark(s); }},
      {"separator", [](Surface& s) { skin::paintSeparatorLine(s); }},
      {"program icon", [](Surface& s) { skin::paintProgramIcon(s, 32, rgb(90, 120, 150)); }},
      {"exit hover", [](Surface& s) { skin::paintImageButton(s, ImageButtonKind::Exit, ImageButtonState::Hover); }},
      {"minimise pressed",
       [](Surface& s) { skin::paintImageButton(s, ImageButtonKind::Minimise, ImageButtonState::Pressed); }},
      // At scales where design pixels round to one device pixel or two.
      {"background at 144", [](Surface& s) { skin::paintScanWindowBackground(s, 144); }},
      {"main background at 120", [](Surface& s) { skin::paintMainWindowBackground(s, 120); }},
      {"caption strip at 168", [](Surface& s) { skin::paintCaptionStrip(s, 700, 168); }},
      {"settings selector, selected, at 144", [](Surface& s) { skin::paintPageSelector(s, skin::Page::Settings, true, 144); }},
      {"scan heading at 120", [](Surface& s) { skin::paintScanHeading(s, 120); }},
      {"check mark at 168", [](Surface& s) { skin::paintCheckMark(s, 168); }},
      {"separator at 144", [](Surface& s) { skin::paintSeparatorLine(s, 144); }},
      {"exit pressed at 144",
       [](Surface& s) { skin::paintImageButton(s, ImageButtonKind::Exit, ImageButtonState::Pressed, 144); }},
  };
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    PrefilledSurface black(rgb(0, 0, 0)), magenta(rgb(255, 0, 255));
    p.paint(black);
    p.paint(magenta);
    ASSERT_EQ(black.inner.width(), magenta.inner.width());
    EXPECT_TRUE(black.inner.pixels() == magenta.inner.pixels());
    // Once more on the same surface, over the picture itself.
    std::vector<Color> first = magenta.inner.pixels();
    p.paint(magenta);
    EXPECT_TRUE(first == magenta.inner.pixels());
  }
}

// The main window's background.
class MainBackground : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { skin::paintMainWindowBackground(background_); }
  static RasterSurface background_;
};
RasterSurface MainBackground::background_;

TEST_F(MainBackground, HasTheWindowSize) {
  EXPECT_EQ(background_.width(), 786);
  EXPECT_EQ(background_.height(), 557);
}

TEST_F(MainBackground, OrangeBarRunsAcrossTheWidthUnderLabelTip) {
  // The white mark in front of `LabelTip` lies in the bar's left part; the rest is orange,
  // the label's own place (48, 112, as wide as the window gives it) included.
  for (int y = 105; y <= 133; ++y)
    for (int x = 1; x < 785; ++x)
      if ((x < 26 || x >= 46) && !isOrange(at(background_, x, y))) FAIL() << "not orange at " << where(x, y);
  for (int x : {1, 48, 200, 400, 700, 784}) {
    SCOPED_TRACE(x);
    EXPECT_GT(lightness(at(background_, x, 104)), 200);
    EXPECT_GT(lightness(at(background_, x, 134)), 200);
  }
}

TEST_F(MainBackground, SharesTheScanWindowsBanner) {
  RasterSurface scan;
  skin::paintScanWindowBackground(scan);
  // The same banner, up to where the scan window puts the panel under its counts.
  for (int y = 0; y < 105; ++y)
    for (int x = 0; x < 600; ++x)
      if (scan.getPixel(x, y) != background_.getPixel(x, y)) FAIL() << "differs at " << where(x, y);
}

TEST_F(MainBackground, SelectorsStandInALightColumnBesideWhiteContent) {
  // The column runs from the bar down to the bottom strip, light but not white, and a line
  // darker than both sides parts it from the content.
  const int line = skin::kSelectorColumnRight;
  for (int y = 137; y < 530; ++y) {
    for (int x = 1; x < line; ++x) {
      Color c = at(background_, x, y);
      if (lightness(c) < 225 || isWhite(c)) FAIL() << "not the column's light grey at " << where(x, y);
    }
    EXPECT_LT(lightness(at(background_, line, y)), lightness(at(background_, line - 1, y)) - 8) << y;
  }
  // Every selector lies inside the column.
  for (int top : skin::kSelectorTops) {
    EXPECT_GT(skin::kSelectorLeft, 0);
    EXPECT_LE(skin::kSelectorLeft + skin::kSelectorWidth, line);
    EXPECT_GE(top, 134);
  }
}

TEST_F(MainBackground, PagesLieOnWhite) {
  // The largest page reaches 553 columns and 385 rows from (216, 144); all four start there.
  const int pages[][2] = {{553, 377}, {537, 385}, {409, 257}, {401, 257}};
  for (const auto& page : pages)
    for (int y = 144; y < 144 + page[1]; ++y)
      for (int x = 216; x < 216 + page[0]; ++x)
        if (!isWhite(at(background_, x, y))) FAIL() << "not white at " << where(x, y);
}

TEST_F(MainBackground, BottomLabelsSitOnTheLightStripBelowThePages) {
  // The strip's line lies below the largest page's last row (528).
  EXPECT_TRUE(isWhite(at(background_, 400, 529)));
  EXPECT_FALSE(isWhite(at(background_, 400, 530)));
  const Rect labels[] = {{32, 536, 212, 548}, {224, 536, 660, 548}, {696, 536, 756, 548}};
  for (const Rect& r : labels)
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        Color c = at(background_, x, y);
        if (lightness(c) < 220 || isWhite(c)) FAIL() << "not the strip at " << where(x, y);
      }
}

constexpr skin::Page kPages[] = {skin::Page::Scan, skin::Page::Restore, skin::Page::Settings, skin::Page::Records};
constexpr const char* kPageNames[] = {"scan", "restore", "settings", "records"};

RasterSurface selector(skin::Page page, bool selected) {
  RasterSurface s;
  skin::paintPageSelector(s, page, selected);
  return s;
}

bool isGrey(Color c) {
  int r = colorRed(c), g = colorGreen(c), b = colorBlue(c);
  return std::max({r, g, b}) - std::min({r, g, b}) < 16;
}

// The selected picture's mark: a white disc centred 19 pixels from the right end with an
// orange arrow in it.
constexpr int kMarkX = skin::kSelectorWidth - 19;

TEST(PageSelectors, NormalIsGreySelectedIsOrangeWithAMarkAtTheRightEnd) {
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(kPageNames[i]);
    RasterSurface normal = selector(kPages[i], false), selected = selector(kPages[i], true);
    for (const RasterSurface* s : {&normal, &selected}) {
      ASSERT_EQ(s->width(), 199);
      ASSERT_EQ(s->height(), 36);
    }
    // The body right of the name and left of the mark.
    for (int y = 4; y < 32; ++y)
      for (int x = 110; x < 160; ++x) {
        if (!isGrey(at(normal, x, y)) || lightness(at(normal, x, y)) < 200) FAIL() << "normal at " << where(x, y);
        if (!isOrange(at(selected, x, y))) FAIL() << "selected at " << where(x, y);
      }
    // The mark: white disc, orange arrow; the normal picture has grey there.
    EXPECT_GT(lightness(at(selected, kMarkX - 4, 18)), 240);
    EXPECT_GT(lightness(at(selected, kMarkX + 4, 15)), 240);
    EXPECT_TRUE(isOrange(at(selected, kMarkX + 1, 17)));
    EXPECT_TRUE(isGrey(at(normal, kMarkX + 1, 17)));
    EXPECT_TRUE(isGrey(at(normal, kMarkX - 4, 18)));
  }
}

TEST(PageSelectors, ShowTheNameInDarkOrWhiteAndAnIconOfTheirOwn) {
  std::vector<std::vector<Color>> icons;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(kPageNames[i]);
    RasterSurface normal = selector(kPages[i], false), selected = selector(kPages[i], true);
    // The name's two characters from column 48: dark on grey, white on orange.
    int dark = 0, white = 0;
    for (int y = 6; y < 30; ++y)
      for (int x = 48; x < 80; ++x) {
        dark += lightness(at(normal, x, y)) < 90;
        white += isWhite(at(selected, x, y));
      }
    EXPECT_GT(dark, 20);
    EXPECT_GT(white, 20);
    // The icon's square, left of the name.
    std::vector<Color> icon;
    for (int y = 6; y < 30; ++y)
      for (int x = 14; x < 38; ++x) icon.push_back(at(normal, x, y));
    int coloured = 0;
    for (Color c : icon) coloured += !isGrey(c);
    EXPECT_GT(coloured, 60);
    for (const std::vector<Color>& other : icons) EXPECT_NE(icon, other);
    icons.push_back(icon);
  }
}

TEST(PageSelectors, StackedTheyShareOneLine) {
  // Each selector's last row lies under the next one's first: both are the same line.
  for (int i = 0; i + 1 < 4; ++i) {
    SCOPED_TRACE(kPageNames[i]);
    EXPECT_EQ(skin::kSelectorTops[i + 1] - skin::kSelectorTops[i], skin::kSelectorHeight - 1);
    RasterSurface upper = selector(kPages[i], false), lower = selector(kPages[i + 1], false);
    for (int x = 0; x < skin::kSelectorWidth; ++x)
      if (upper.getPixel(x, skin::kSelectorHeight - 1) != lower.getPixel(x, 0)) FAIL() << "seam at " << x;
  }
}

bool isGreen(Color c) { return colorGreen(c) > colorRed(c) + 40 && colorGreen(c) > colorBlue(c) + 40; }

TEST(ScanPagePieces, HeadingCheckMarkAndSeparatorLieOnThePagesWhite) {
  RasterSurface heading, check, separator;
  skin::paintScanHeading(heading);
  skin::paintCheckMark(check);
  skin::paintSeparatorLine(separator);
  ASSERT_EQ(heading.width(), 269);
  ASSERT_EQ(heading.height(), 38);
  ASSERT_EQ(check.width(), 16);
  ASSERT_EQ(check.height(), 16);
  ASSERT_EQ(separator.width(), 267);
  ASSERT_EQ(separator.height(), 1);
  // Their edges are the page's white, so they sit on it without a frame.
  for (const RasterSurface* s : {&heading, &check})
    for (auto [x, y] : {std::pair{0, 0}, {s->width() - 1, 0}, {0, s->height() - 1}, {s->width() - 1, s->height() - 1}})
      EXPECT_TRUE(isWhite(at(*s, x, y))) << where(x, y);
  EXPECT_TRUE(isWhite(at(separator, 0, 0)));
  EXPECT_TRUE(isWhite(at(separator, 266, 0)));
}

TEST(ScanPagePieces, HeadingShowsTheMagnifierAndTheWords) {
  RasterSurface heading;
  skin::paintScanHeading(heading);
  // The magnifier's steel rim and orange grip in the left square, the words in orange brown
  // from column 42, a rule under them.
  int steel = 0, grip = 0, words = 0;
  for (int y = 0; y < 36; ++y) {
    for (int x = 0; x < 38; ++x) {
      Color c = at(heading, x, y);
      steel += colorBlue(c) >= colorRed(c) && colorBlue(c) < colorRed(c) + 40 && lightness(c) < 170;
      grip += isOrange(c);
    }
    for (int x = 42; x < 269; ++x) words += isOrange(at(heading, x, y)) && lightness(at(heading, x, y)) < 160;
  }
  EXPECT_GT(steel, 30);
  EXPECT_GT(grip, 10);
  EXPECT_GT(words, 40);
  EXPECT_FALSE(isWhite(at(heading, 60, 36)));
}

TEST(ScanPagePieces, CheckMarkIsAGreenTick) {
  RasterSurface check;
  skin::paintCheckMark(check);
  int green = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) green += isGreen(at(check, x, y));
  EXPECT_GT(green, 25);
  // The tick's bend, low on the left, and its long arm up to the right; above the short arm
  // and below the long one lies white.
  EXPECT_TRUE(isGreen(at(check, 6, 11)));
  EXPECT_TRUE(isGreen(at(check, 10, 8)));
  EXPECT_TRUE(isGreen(at(check, 12, 5)));
  EXPECT_GT(lightness(at(check, 3, 3)), 240);
  EXPECT_GT(lightness(at(check, 13, 13)), 240);
}

TEST(ScanPagePieces, SeparatorFadesOutTowardBothEnds) {
  RasterSurface line;
  skin::paintSeparatorLine(line);
  const int middle = lightness(at(line, 133, 0));
  EXPECT_LT(middle, 235);
  EXPECT_GT(lightness(at(line, 20, 0)), middle);
  EXPECT_GT(lightness(at(line, 246, 0)), middle);
  for (int x = 0; x < 267; ++x) EXPECT_EQ(at(line, x, 0), at(line, 266 - x, 0)) << x;
}

uint32_t alphaOf(uint32_t argb) { return argb >> 24; }

TEST(ProgramIcon, EachSizeIsOpaqueInTheMiddleAndClearAtTheCorners) {
  RasterSurface scratch;
  for (int size : skin::kProgramIconSizes) {
    SCOPED_TRACE(size);
    const std::vector<uint32_t> argb = skin::programIconArgb(scratch, size);
    ASSERT_EQ(argb.size(), static_cast<size_t>(size) * size);
    auto px = [&](int x, int y) { return argb[static_cast<size_t>(y) * size + x]; };
    for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
      EXPECT_EQ(alphaOf(px(x, y)), 0u) << where(x, y);
    // Solid where the blocks stand (the lower left) and where the glass lies (the upper
    // right): no ground shows through the icon.
    EXPECT_EQ(alphaOf(px(size * 21 / 100, size * 62 / 100)), 255u);
    EXPECT_EQ(alphaOf(px(size * 60 / 100, size * 36 / 100)), 255u);
    // Some edge pixels are partly opaque: the icon is smooth, not cut out.
    int partial = 0;
    for (uint32_t p : argb) partial += alphaOf(p) > 0 && alphaOf(p) < 255;
    EXPECT_GT(partial, size / 2);
  }
}

TEST(ProgramIcon, ItsAlphaComposesTheIconOnAnyGround) {
  // Laid over a ground by its alpha, the icon shows what painting it on that ground shows.
  RasterSurface scratch, painted;
  for (int size : skin::kProgramIconSizes)
    for (Color ground : {rgb(90, 120, 150), rgb(240, 200, 40)}) {
      SCOPED_TRACE(size);
      const std::vector<uint32_t> argb = skin::programIconArgb(scratch, size);
      skin::paintProgramIcon(painted, size, ground);
      ASSERT_EQ(painted.width(), size);
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const uint32_t p = argb[static_cast<size_t>(y) * size + x];
          const double a = alphaOf(p) / 255.0;
          const Color c = at(painted, x, y);
          const int want[3] = {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                               static_cast<int>(p & 0xFF)};
          const int under[3] = {colorRed(ground), colorGreen(ground), colorBlue(ground)};
          const int got[3] = {colorRed(c), colorGreen(c), colorBlue(c)};
          for (int k = 0; k < 3; ++k)
            if (std::abs(want[k] * a + under[k] * (1 - a) - got[k]) > 3) FAIL() << "differs at " << where(x, y);
        }
    }
}

// Little-endian readers for the written file.
uint32_t u16(const std::vector<uint8_t>& b, size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
uint32_t u32(const std::vector<uint8_t>& b, size_t at) { return u16(b, at) | (u16(b, at + 2) << 16); }

TEST(IcoFile, DirectoryAndImagesReadBack) {
  RasterSurface scratch;
  std::vector<skin::IconImage> images;
  for (int size : skin::kProgramIconSizes) images.push_back({size, skin::programIconArgb(scratch, size)});
  const std::vector<uint8_t> ico = skin::encodeIco(images);
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(u16(ico, 0), 0u);  // reserved
  EXPECT_EQ(u16(ico, 2), 1u);  // icon
  ASSERT_EQ(u16(ico, 4), images.size());

  size_t expectedOffset = 6 + images.size() * 16;
  for (size_t i = 0; i < images.size(); ++i) {
    const int n = images[i].size;
    SCOPED_TRACE(n);
    const size_t entry = 6 + i * 16;
    EXPECT_EQ(ico[entry], n);
    EXPECT_EQ(ico[entry + 1], n);
    EXPECT_EQ(ico[entry + 2], 0);      // no palette
    EXPECT_EQ(u16(ico, entry + 4), 1u);  // planes
    EXPECT_EQ(u16(ico, entry + 6), 32u);
    const uint32_t bytes = u32(ico, entry + 8), offset = u32(ico, entry + 12);
    const size_t maskRow = (n + 31) / 32 * 4;
    EXPECT_EQ(bytes, 40 + n * n * 4 + maskRow * n);
    EXPECT_EQ(offset, expectedOffset);
    expectedOffset += bytes;
    ASSERT_LE(offset + bytes, ico.size());

    // The image: a BITMAPINFOHEADER twice the icon's height (colours and mask), 32 bits.
    EXPECT_EQ(u32(ico, offset), 40u);
    EXPECT_EQ(u32(ico, offset + 4), static_cast<uint32_t>(n));
    EXPECT_EQ(u32(ico, offset + 8), static_cast<uint32_t>(2 * n));
    EXPECT_EQ(u16(ico, offset + 12), 1u);
    EXPECT_EQ(u16(ico, offset + 14), 32u);
    EXPECT_EQ(u32(ico, offset + 16), 0u);  // uncompressed, no PNG
    // Rows bottom-up in BGRA: the picture's top row comes last; every pixel reads back.
    const size_t colours = offset + 40;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        const size_t p = colours + (static_cast<size_t>(n - 1 - y) * n + x) * 4;
        if (u32(ico, p) != images[i].argb[static_cast<size_t>(y) * n + x]) FAIL() << "pixel " << where(x, y);
      }
    // The mask: set where the icon is clear (a corner), clear where it is opaque (the middle).
    const size_t mask = colours + static_cast<size_t>(n) * n * 4;
    auto maskBit = [&](int x, int y) { return (ico[mask + (n - 1 - y) * maskRow + x / 8] >> (7 - x % 8)) & 1; };
    EXPECT_EQ(maskBit(0, 0), 1);
    EXPECT_EQ(maskBit(n / 2, n / 2), 0);
  }
  EXPECT_EQ(expectedOffset, ico.size());
}

TEST(IcoFile, RefusesImagesItCannotStore) {
  const struct {
    const char* name;
    std::vector<skin::IconImage> images;
  } cases[] = {
      {"no image", {}},
      {"size 0", {{0, {}}}},
      {"larger than 256", {{257, std::vector<uint32_t>(257 * 257)}}},
      {"pixels missing", {{16, std::vector<uint32_t>(16 * 15)}}},
      {"one good, one bad", {{16, std::vector<uint32_t>(256)}, {32, std::vector<uint32_t>(10)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(skin::encodeIco(c.images).empty());
  }
  // 256 is stored as 0 in the directory's one-byte size.
  const std::vector<skin::IconImage> large{{256, std::vector<uint32_t>(256 * 256, 0xFF000000u)}};
  const std::vector<uint8_t> ico = skin::encodeIco(large);
  ASSERT_GT(ico.size(), 22u);
  EXPECT_EQ(ico[6], 0);
  EXPECT_EQ(ico[7], 0);
}

// The cursor's pixel at (x, y) read straight from its planes: 'o' white, '#' black, '.' the
// screen, '~' the screen inverted.
char cursorAt(const skin::CursorMasks& c, int x, int y) {
  const bool screen = (c.andMask[y * 4 + x / 8] >> (7 - x % 8)) & 1;
  const bool flip = (c.xorMask[y * 4 + x / 8] >> (7 - x % 8)) & 1;
  return screen ? (flip ? '~' : '.') : (flip ? 'o' : '#');
}

TEST(HandCursor, IsA32PixelTwoColourHandWithItsHotSpotOnTheFingertip) {
  const skin::CursorMasks hand = skin::handCursorMasks();
  static_assert(skin::CursorMasks::kSize == 32);
  static_assert(sizeof hand.andMask == 32 * 32 / 8 && sizeof hand.xorMask == 32 * 32 / 8);
  EXPECT_EQ(hand.hotSpot, (Point{10, 10}));
  EXPECT_EQ(cursorAt(hand, 10, 10), '#');
  // Nothing above the fingertip: the finger points up and the hot spot is its top.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 32; ++x) EXPECT_EQ(cursorAt(hand, x, y), '.') << where(x, y);
  // The index finger runs down from the tip, white inside a black outline.
  for (int y = 11; y < 15; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(cursorAt(hand, 10, y), 'o');
    EXPECT_EQ(cursorAt(hand, 8, y), '#');
    EXPECT_EQ(cursorAt(hand, 12, y), '#');
  }
}

TEST(HandCursor, ItsWhiteIsOutlinedInBlackEverywhere) {
  // Two colours only, and no white pixel touches the screen: the hand reads on white and on
  // black grounds alike.
  const skin::CursorMasks hand = skin::handCursorMasks();
  int white = 0, black = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const char c = cursorAt(hand, x, y);
      EXPECT_NE(c, '~') << where(x, y);
      black += c == '#';
      if (c != 'o') continue;
      ++white;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + dx, ny = y + dy;
        ASSERT_TRUE(nx >= 0 && nx < 32 && ny >= 0 && ny < 32) << where(x, y);
        EXPECT_NE(cursorAt(hand, nx, ny), '.') << where(x, y);
      }
    }
  EXPECT_GT(white, 150);
  EXPECT_GT(black, 60);
}

}  // namespace
}  // namespace tarnwick
