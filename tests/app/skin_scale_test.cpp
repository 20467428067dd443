// The skin pictures at display scales: at 96 DPI each is the picture the README shows, pixel
// for pixel and text call for text call; at 120 .. 192 DPI each is the same picture painted at
// the larger size, still fitting together with the others where the windows place them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/skin/program_icon.h"
#include "app/skin/skin_art.h"
#include "platform/memory/raster_surface.h"
#include "support/raster_wrapper.h"

namespace tarnwick {
namespace {

using skin::ImageButtonKind;
using skin::ImageButtonState;
using skin::Page;

// A raster surface that also keeps every text it is asked to draw, with the font and place:
// on GDI the text is the real font, which the raster surface's pixels do not show. Asked to,
// it measures text as a real font does, in proportion to the font's size (the built-in font's
// metrics at 9 points), so that text placed by its extent can be compared across scales.
class TextLoggingSurface final : public testing::RasterWrapper {
 public:
  explicit TextLoggingSurface(bool proportionalMetrics = false) : proportional_(proportionalMetrics) {}
  struct TextCall {
    std::string text;
    FontSpec font;
    Rect rect;
    unsigned format;
    Color color;
  };

  TextExtent measureText(std::string_view utf8) override {
    const TextExtent e = inner.measureText(utf8);
    if (!proportional_) return e;
    const double k = inner.font().size / 9.0;
    return {static_cast<int>(std::lround(e.width * k)), static_cast<int>(std::lround(e.height * k))};
  }
  void drawText(std::string_view utf8, const Rect& rect, unsigned format, Color color) override {
    texts.push_back({std::string(utf8), inner.font(), rect, format, color});
    inner.drawText(utf8, rect, format, color);
  }

  std::vector<TextCall> texts;

 private:
  bool proportional_;
};

// FNV-1a over the picture's size, its pixels and its text calls.
class Fingerprint {
 public:
  void add(uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      hash_ ^= (v >> (8 * i)) & 0xFF;
      hash_ *= 0x100000001b3ull;
    }
  }
  void add(const std::string& s) {
    add(s.size());
    for (unsigned char c : s) add(c);
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

uint64_t fingerprintOf(const TextLoggingSurface& s) {
  Fingerprint f;
  f.add(static_cast<uint64_t>(s.width()));
  f.add(static_cast<uint64_t>(s.height()));
  for (Color c : s.inner.pixels()) f.add(c);
  for (const auto& t : s.texts) {
    f.add(t.text);
    f.add(t.font.name);
    f.add(static_cast<uint64_t>(t.font.size * 1000 + 0.5));
    f.add(t.font.bold * 2u + t.font.italic);
    for (int v : {t.rect.left, t.rect.top, t.rect.right, t.rect.bottom}) f.add(static_cast<uint64_t>(v));
    f.add(t.format);
    f.add(t.color);
  }
  return f.value();
}

// Every picture of the skin as the windows ask for it, with its size at 96 DPI and the
// fingerprint the painters gave at 96 DPI before they learnt to scale: the pictures of the
// README's screenshots. A deliberate change of the skin's looks changes them here.
struct Picture {
  std::string name;
  int width;
  int height;
  std::function<void(Surface&, int dpi)> paint;
  uint64_t at96;
};

std::vector<Picture> pictures() {
  std::vector<Picture> all = {
      {"scan window background", 786, 557, [](Surface& s, int dpi) { skin::paintScanWindowBackground(s, dpi); },
       0x9b5502aa9bdc4e4eull},
      {"main window background", 786, 557, [](Surface& s, int dpi) { skin::paintMainWindowBackground(s, dpi); },
       0xa3cf3f7f14d8af0eull},
      {"caption strip 700", 700, 25, [](Surface& s, int dpi) { skin::paintCaptionStrip(s, 700, dpi); },
       0xdccff025d350696aull},
      {"caption strip 681", 681, 25, [](Surface& s, int dpi) { skin::paintCaptionStrip(s, 681, dpi); },
       0x8a528b3a7f85fe0dull},
      {"scan heading", 269, 38, [](Surface& s, int dpi) { skin::paintScanHeading(s, dpi); }, 0x2d3891a76efde1c3ull},
      {"check mark", 16, 16, [](Surface& s, int dpi) { skin::paintCheckMark(s, dpi); }, 0xaca017ab7537d9d1ull},
      {"separator line", 267, 1, [](Surface& s, int dpi) { skin::paintSeparatorLine(s, dpi); }, 0x4c790bcb9dfc66b0ull},
  };
  const struct {
    const char* name;
    uint64_t normal, selected;
  } pages[] = {{"scan", 0xedcc23fd1e5d11dfull, 0x32d5067a540365bcull},
               {"restore", 0x9c11975f95169e91ull, 0xb440c126dc1011a4ull},
               {"settings", 0xbde2c01a710f6396ull, 0x4cb57253388de973ull},
               {"records", 0xcde4e152f0a3efcfull, 0x2435c799fc573af2ull}};
  for (int p = 0; p < 4; ++p)
    for (bool selected : {false, true})
      all.push_back({std::string("selector ") + pages[p].name + (selected ? " selected" : ""), 199, 36,
                     [p, selected](Surface& s, int dpi) {
                       skin::paintPageSelector(s, static_cast<Page>(p), selected, dpi);
                     },
                     selected ? pages[p].selected : pages[p].normal});
  const struct {
    ImageButtonKind kind;
    const char* name;
    uint64_t states[3];
  } buttons[] = {
      {ImageButtonKind::Minimise, "minimise", {0x3fa3f1b8873d421bull, 0xf087aa275d6822c6ull, 0x9dd170656b2d9af6ull}},
      {ImageButtonKind::Exit, "exit", {0xc71e6829aeac4ea8ull, 0x61124d41b454df44ull, 0x31e700c1c9ce4626ull}}};
  const char* const states[] = {"normal", "hover", "pressed"};
  for (const auto& b : buttons)
    for (int i = 0; i < 3; ++i)
      all.push_back({std::string(b.name) + " " + states[i], 28, 15,
                     [kind = b.kind, i](Surface& s, int dpi) {
                       skin::paintImageButton(s, kind, static_cast<ImageButtonState>(i), dpi);
                     },
                     b.states[i]});
  return all;
}

constexpr int kDpis[] = {96, 120, 144, 168, 192};

std::string hex(uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llxull", static_cast<unsigned long long>(v));
  return text;
}

// The 32-bit Windows build does its arithmetic in the x87's wider registers, and a few
// blended edge pixels come out one step apart from the SSE2 builds (as they always did); its
// pictures have fingerprints of their own where they differ.
#if FLT_EVAL_METHOD != 0
const std::pair<std::string, uint64_t> kWideArithmetic[] = {
    {"selector settings", 0x9ede13d1c7cdd231ull},
    {"selector settings selected", 0xac9357d9cdf7b8a8ull},
    {"program icon 32", 0x5a2a3a36b99d4adeull},
    {"program icon 48", 0xb3fc83e6c4a64d09ull},
};
#else
const std::pair<std::string, uint64_t> kWideArithmetic[] = {{"", 0}};
#endif

uint64_t expectedAt96(const std::string& name, uint64_t fingerprint) {
  for (const auto& [picture, wide] : kWideArithmetic)
    if (picture == name) return wide;
  return fingerprint;
}

TEST(SkinAtBaseDpi, EveryPictureIsPixelForPixelTheOneTheReadmeShows) {
  for (const Picture& p : pictures()) {
    SCOPED_TRACE(p.name);
    TextLoggingSurface s;
    p.paint(s, 96);
    EXPECT_EQ(hex(fingerprintOf(s)), hex(expectedAt96(p.name, p.at96)));
  }
  // The program icon draws the same tool icon the banner does.
  const struct {
    int size;
    uint64_t fingerprint;
  } icons[] = {{16, 0x748da1c88f0a05ceull}, {32, 0x9ee62f507b7d016bull}, {48, 0x68021ab49150a456ull}};
  for (const auto& icon : icons) {
    SCOPED_TRACE(icon.size);
    TextLoggingSurface s;
    skin::paintProgramIcon(s, icon.size, rgb(90, 120, 150));
    EXPECT_EQ(hex(fingerprintOf(s)), hex(expectedAt96("program icon " + std::to_string(icon.size), icon.fingerprint)));
  }
}

Color at(const Surface& s, int x, int y) {
  const int64_t c = s.getPixel(x, y);
  EXPECT_GE(c, 0) << "outside the picture: " << x << ", " << y;
  return static_cast<Color>(std::max<int64_t>(c, 0));
}

std::string where(int x, int y) { return std::to_string(x) + ", " + std::to_string(y); }

TEST(SkinAtScale, EveryPictureHasItsSizeAtTheDisplaysScale) {
  for (int dpi : kDpis)
    for (const Picture& p : pictures()) {
      SCOPED_TRACE(p.name + " at " + std::to_string(dpi));
      RasterSurface s;
      p.paint(s, dpi);
      EXPECT_EQ(s.width(), scaleToDpi(p.width, dpi));
      EXPECT_EQ(s.height(), scaleToDpi(p.height, dpi));
    }
}

// Where the windows place the pictures that lie on the banner, at 96 DPI.
constexpr int kCaptionLeft = 32;
constexpr int kExitLeft = 752;
constexpr int kMinimiseLeft = 720;

TEST(SkinAtScale, CaptionStripAndButtonsRepeatTheBannerWhereTheWindowsPlaceThem) {
  for (int dpi : kDpis) {
    SCOPED_TRACE(dpi);
    RasterSurface scan, main;
    skin::paintScanWindowBackground(scan, dpi);
    skin::paintMainWindowBackground(main, dpi);
    const struct {
      const RasterSurface* background;
      int captionWidth;
      std::vector<std::pair<ImageButtonKind, int>> buttons;
      const char* name;
    } windows[] = {{&scan, 700, {{ImageButtonKind::Exit, kExitLeft}}, "scan window"},
                   {&main,
                    skin::kMainCaptionWidth,
                    {{ImageButtonKind::Exit, kExitLeft}, {ImageButtonKind::Minimise, kMinimiseLeft}},
                    "main window"}};
    for (const auto& w : windows) {
      SCOPED_TRACE(w.name);
      RasterSurface strip;
      skin::paintCaptionStrip(strip, w.captionWidth, dpi);
      const int left = scaleToDpi(kCaptionLeft, dpi);
      ASSERT_LE(left + strip.width(), w.background->width());
      for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
          if (strip.getPixel(x, y) != w.background->getPixel(left + x, y)) FAIL() << "seam at " << where(x, y);

      for (const auto& [kind, buttonLeft] : w.buttons)
        for (int state = 0; state < 3; ++state) {
          SCOPED_TRACE(buttonLeft + state);
          RasterSurface button;
          skin::paintImageButton(button, kind, static_cast<ImageButtonState>(state), dpi);
          const int bx = scaleToDpi(buttonLeft, dpi), by = scaleToDpi(skin::kImageButtonTop, dpi);
          // The rounded corners let the banner show: at each corner the background's pixel.
          const int r = button.width() - 1, b = button.height() - 1;
          for (auto [x, y] : {std::pair{0, 0}, {r, 0}, {0, b}, {r, b}})
            EXPECT_EQ(button.getPixel(x, y), w.background->getPixel(bx + x, by + y)) << where(x, y);
          // The tile's border is where the banner ends: a pixel in from the corner along the top
          // row is the tile, no longer the banner.
          const int inside = scaleToDpi(4, dpi);
          EXPECT_NE(button.getPixel(inside, 0), w.background->getPixel(bx + inside, by));
        }
    }
  }
}

TEST(SkinAtScale, StackedSelectorsStillShareOneBorderLine) {
  // The main window stacks the selectors at scaled tops: however the rounding falls, where one
  // overlaps the next the rows it covers are border on both.
  for (int dpi : kDpis) {
    SCOPED_TRACE(dpi);
    RasterSurface upper, lower;
    skin::paintPageSelector(upper, Page::Scan, false, dpi);
    skin::paintPageSelector(lower, Page::Restore, false, dpi);
    const int overlap =
        scaleToDpi(skin::kSelectorTops[0], dpi) + upper.height() - scaleToDpi(skin::kSelectorTops[1], dpi);
    const int line = std::max(1, dpi / 96);
    ASSERT_GE(overlap, line);
    const Color border = at(upper, upper.width() / 2, upper.height() - 1);
    for (int x = 0; x < upper.width(); ++x) {
      for (int i = 0; i < line; ++i) {
        if (at(upper, x, upper.height() - 1 - i) != border) FAIL() << "upper's border at " << where(x, i);
        if (at(lower, x, i) != border) FAIL() << "lower's border at " << where(x, i);
      }
      if (at(lower, x, line) == border && x > line && x < lower.width() - line) FAIL() << "border too thick at " << x;
    }
  }
}

// How much a region of a picture differs from `ground`, each pixel counting by how far its
// colour lies from it (0 .. 1): a shape's area, its anti-aliased edge counting in part.
double inkOf(const Surface& s, const Rect& r, Color ground) {
  double ink = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const Color c = at(s, x, y);
      const int d = std::max({std::abs(colorRed(c) - colorRed(ground)), std::abs(colorGreen(c) - colorGreen(ground)),
                              std::abs(colorBlue(c) - colorBlue(ground))});
      ink += d / 255.0;
    }
  return ink;
}

// 2 x 2 blocks, from the picture's top left, whose four pixels are not all alike: none in a
// picture merely doubled from 96 DPI.
int unevenBlocks(const Surface& s) {
  int uneven = 0;
  for (int y = 0; y + 1 < s.height(); y += 2)
    for (int x = 0; x + 1 < s.width(); x += 2) {
      const int64_t c = s.getPixel(x, y);
      uneven += s.getPixel(x + 1, y) != c || s.getPixel(x, y + 1) != c || s.getPixel(x + 1, y + 1) != c;
    }
  return uneven;
}

TEST(SkinAtScale, TwiceTheDpiIsASharpPictureOfTwiceTheSize) {
  // Straight edges stay one-step edges, twice as thick: the orange header bars' left border in
  // the scan window is two full columns of the border colour with the page's white beside it.
  RasterSurface scan96, scan192;
  skin::paintScanWindowBackground(scan96);
  skin::paintScanWindowBackground(scan192, 192);
  for (int left : {16, 176, 376, 576}) {
    SCOPED_TRACE(left);
    const Color border = at(scan96, left, 158);
    EXPECT_EQ(at(scan96, left - 1, 158), rgb(255, 255, 255));
    EXPECT_NE(at(scan96, left + 1, 158), border);
    for (int y = 2 * 150; y < 2 * 166; ++y) {
      EXPECT_EQ(at(scan192, 2 * left - 1, y), rgb(255, 255, 255)) << y;
      EXPECT_EQ(at(scan192, 2 * left, y), border) << y;
      EXPECT_EQ(at(scan192, 2 * left + 1, y), border) << y;
      EXPECT_NE(at(scan192, 2 * left + 2, y), border) << y;
    }
  }
  // Rows of the bars and strips: the orange bar begins and the bottom strip's line lies
  // exactly on twice their rows, two rows each.
  for (int x : {40, 400, 700}) {
    SCOPED_TRACE(x);
    for (auto [row96, rows] : {std::pair{skin::kBarTop, 1}, {skin::kBarBottom - 1, 1}, {skin::kBottomStripTop, 1}})
      for (int i = 0; i < 2 * rows; ++i) EXPECT_EQ(at(scan192, 2 * x, 2 * row96 + i), at(scan96, x, row96)) << row96;
    EXPECT_NE(at(scan192, 2 * x, 2 * skin::kBarTop - 1), at(scan96, x, skin::kBarTop));
  }

  // Shapes cover four times the area, their edges computed at the finer pixels.
  const struct {
    const char* name;
    std::function<void(Surface&, int)> paint;
    Rect region;  // at 96 DPI
    Color ground;
  } shapes[] = {
      {"check mark", [](Surface& s, int dpi) { skin::paintCheckMark(s, dpi); }, {0, 0, 16, 16}, rgb(255, 255, 255)},
      {"heading's magnifier", [](Surface& s, int dpi) { skin::paintScanHeading(s, dpi); }, {0, 0, 38, 36},
       rgb(255, 255, 255)},
      {"selected page's mark", [](Surface& s, int dpi) { skin::paintPageSelector(s, Page::Scan, true, dpi); },
       {168, 6, 192, 30}, rgb(0, 0, 0)},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    RasterSurface at96, at192;
    shape.paint(at96, 96);
    shape.paint(at192, 192);
    const Rect r = shape.region;
    const double small = inkOf(at96, r, shape.ground);
    const double large = inkOf(at192, {2 * r.left, 2 * r.top, 2 * r.right, 2 * r.bottom}, shape.ground);
    EXPECT_GT(small, 20);
    EXPECT_NEAR(large / small, 4.0, 0.2);
    EXPECT_GT(unevenBlocks(at192), 20);
  }
}

TEST(SkinAtScale, ButtonSignsAreDrawnAtTheirScaledSize) {
  // The minimise bar, 9 x 2 at 96, stands on whole pixels at 192: exactly four times its
  // white pixels, a bar 18 x 4.
  for (ImageButtonState state : {ImageButtonState::Normal, ImageButtonState::Pressed}) {
    RasterSurface at96, at192;
    skin::paintImageButton(at96, ImageButtonKind::Minimise, state);
    skin::paintImageButton(at192, ImageButtonKind::Minimise, state, 192);
    auto white = [](const RasterSurface& s) {
      int n = 0;
      for (Color c : s.pixels()) n += c == rgb(255, 255, 255);
      return n;
    };
    EXPECT_EQ(white(at96), 18);
    EXPECT_EQ(white(at192), 72);
  }
}

TEST(SkinAtScale, TextsInPicturesAreRealTextAtTheScaledSize) {
  int texts = 0;
  for (const Picture& p : pictures())
    for (int dpi : kDpis) {
      SCOPED_TRACE(p.name + " at " + std::to_string(dpi));
      TextLoggingSurface at96(true), scaled(true);
      p.paint(at96, 96);
      p.paint(scaled, dpi);
      ASSERT_EQ(scaled.texts.size(), at96.texts.size());
      const double k = dpi / 96.0;
      for (size_t i = 0; i < at96.texts.size(); ++i) {
        const auto& want = at96.texts[i];
        const auto& got = scaled.texts[i];
        SCOPED_TRACE(want.text);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.color, want.color);
        EXPECT_EQ(got.format, want.format);
        EXPECT_EQ(got.font, fontAtDpi(want.font, dpi));
        EXPECT_NEAR(got.font.size, want.font.size * k, 1e-9);
        // In its place at the scale: the same column, the same rows (centred texts are
        // centred again by their larger extent, within a pixel and a half of rounding).
        EXPECT_EQ(got.rect.left, scaleToDpi(want.rect.left, dpi));
        EXPECT_LE(std::abs(got.rect.top - want.rect.top * k), 1.5);
        EXPECT_LE(std::abs((got.rect.right - got.rect.left) - (want.rect.right - want.rect.left) * k), 2 * k);
        ++texts;
      }
    }
  // The product name over its shadow and the slogan in both windows' banners, the eight
  // selectors' names over their shadows and the heading, at every scale.
  EXPECT_EQ(texts, (2 * 3 + 8 * 2 + 1) * 5);
}

TEST(ProgramIconAtScale, CarriesTheSizesWindowsAsksForAtEveryScale) {
  // The small icon is 16 and the large one 32 at 96 DPI; the system asks for them scaled.
  const std::vector<int> sizes(std::begin(skin::kProgramIconSizes), std::end(skin::kProgramIconSizes));
  for (int dpi : {96, 120, 144, 168, 192})
    for (int size : {16, 32}) {
      SCOPED_TRACE(std::to_string(size) + " at " + std::to_string(dpi));
      EXPECT_NE(std::find(sizes.begin(), sizes.end(), scaleToDpi(size, dpi)), sizes.end());
    }
  // Each size is drawn at its size: the 64-pixel icon is not the 32-pixel one doubled, and
  // its opaque area is about four times as large.
  RasterSurface scratch;
  const std::vector<uint32_t> small = skin::programIconArgb(scratch, 32), large = skin::programIconArgb(scratch, 64);
  int uneven = 0;
  for (int y = 0; y < 64; y += 2)
    for (int x = 0; x < 64; x += 2) {
      const uint32_t c = large[y * 64 + x];
      uneven += large[y * 64 + x + 1] != c || large[(y + 1) * 64 + x] != c || large[(y + 1) * 64 + x + 1] != c;
    }
  EXPECT_GT(uneven, 100);
  auto coverage = [](const std::vector<uint32_t>& argb) {
    double sum = 0;
    for (uint32_t p : argb) sum += (p >> 24) / 255.0;
    return sum;
  };
  EXPECT_NEAR(coverage(large) / coverage(small), 4.0, 0.2);
}

}  // namespace
}  // namespace tarnwick
