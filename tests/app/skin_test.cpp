// The skin pictures on the raster surface: their sizes, the parts the windows' controls rely
// on (the orange bar under the status line, a header bar over each list, white where the lists
// and labels go, a calm place for the counts), the caption buttons' looks, and that each
// picture is the same whatever the surface held before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/skin/skin_art.h"
#include "platform/memory/raster_surface.h"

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
  RasterSurface background;
  skin::paintScanWindowBackground(background);
  for (int width : {700, 681}) {
    SCOPED_TRACE(width);
    RasterSurface strip;
    skin::paintCaptionStrip(strip, width);
    ASSERT_EQ(strip.width(), width);
    ASSERT_EQ(strip.height(), 25);
    // Placed at (32, 0), the strip shows exactly what the background has there.
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < width; ++x)
        if (strip.getPixel(x, y) != background.getPixel(32 + x, y)) FAIL() << "seam at " << where(x, y);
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
  RasterSurface background;
  skin::paintScanWindowBackground(background);
  for (const ButtonCase& c : kButtons) {
    SCOPED_TRACE(c.name);
    RasterSurface s = button(c);
    ASSERT_EQ(s.width(), 28);
    ASSERT_EQ(s.height(), 15);
    // The rounded corners let the banner show: the same pixel the background has under the
    // button's corner at (752, 6).
    EXPECT_EQ(s.getPixel(0, 0), background.getPixel(752, 6));
    EXPECT_EQ(s.getPixel(27, 14), background.getPixel(779, 20));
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
class PrefilledSurface final : public Surface {
 public:
  explicit PrefilledSurface(Color ground) : ground_(ground) {}
  int width() const override { return inner.width(); }
  int height() const override { return inner.height(); }
  void resize(int width, int height) override {
    inner.resize(width, height);
    inner.clear(ground_);
  }
  void clear(Color color) override { inner.clear(color); }
  void fillRect(const Rect& rect, Color color) override { inner.fillRect(rect, color); }
  void frameRect(const Rect& rect, Color color) override { inner.frameRect(rect, color); }
  void drawLine(int x1, int y1, int x2, int y2, Color color) override { inner.drawLine(x1, y1, x2, y2, color); }
  void setPixel(int x, int y, Color color) override { inner.setPixel(x, y, color); }
  int64_t getPixel(int x, int y) const override { return inner.getPixel(x, y); }
  void drawFocusRect(const Rect& rect) override { inner.drawFocusRect(rect); }
  void setFont(const FontSpec& font) override { inner.setFont(font); }
  const FontSpec& font() const override { return inner.font(); }
  TextExtent measureText(std::string_view utf8) override { return inner.measureText(utf8); }
  void drawText(std::string_view utf8, const Rect& rect, unsigned format, Color color) override {
    inner.drawText(utf8, rect, format, color);
  }

  RasterSurface inner;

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
      {"caption strip", [](Surface& s) { skin::paintCaptionStrip(s, 681); }},
      {"exit hover", [](Surface& s) { skin::paintImageButton(s, ImageButtonKind::Exit, ImageButtonState::Hover); }},
      {"minimise pressed",
       [](Surface& s) { skin::paintImageButton(s, ImageButtonKind::Minimise, ImageButtonState::Pressed); }},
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

}  // namespace
}  // namespace tarnwick
