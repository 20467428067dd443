/*
 * Checks the software raster surface and the PNG encoder. Lines paint from the start toward the
 * end point, leaving the end out. Shapes clip to the surface, reads outside give -1, and a focus
 * rectangle inverts dotted pixels so drawing it twice restores them. Text measuring, ampersand
 * prefixes and wrapping follow the built-in font's cells. The PNG checks cover the CRC-32 and
 * Adler-32 sums and the byte layout of a tiny image.
 */
#include "platform/memory/raster_surface.h"

#include <gtest/gtest.h>

#include "platform/memory/builtin_font.h"
#include "platform/memory/png_writer.h"

namespace tarnwick {
namespace {

constexpr Color kRed = rgb(255, 0, 0);

// Counts one colour over the whole surface, so each case checks both that the listed points are
// painted and that nothing else is.
int count(const RasterSurface& s, Color c) { return static_cast<int>(std::count(s.pixels().begin(), s.pixels().end(), c)); }

TEST(RasterSurfaceTest, LinesLeaveOutTheirEndPoint) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<Point> painted;
  };
  // A line from 1 to 4 paints 1, 2 and 3, and a zero-length line paints nothing. A line starting
  // at -2 is clipped at 0 and still stops before 2.
  const Case cases[] = {
      {1, 2, 4, 2, {{1, 2}, {2, 2}, {3, 2}}},
      {3, 1, 3, 3, {{3, 1}, {3, 2}}},
      {4, 0, 2, 0, {{4, 0}, {3, 0}}},  // toward smaller coordinates: still the start, not the end
      {2, 2, 2, 2, {}},
      {-2, 0, 2, 0, {{0, 0}, {1, 0}}},  // clipped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " -> " + std::to_string(c.x2) + "," +
                 std::to_string(c.y2));
    RasterSurface s(6, 4);
    s.drawLine(c.x1, c.y1, c.x2, c.y2, kRed);
    EXPECT_EQ(count(s, kRed), static_cast<int>(c.painted.size()));
    for (Point p : c.painted) EXPECT_EQ(s.getPixel(p.x, p.y), kRed);
  }
}

TEST(RasterSurfaceTest, RectanglesFramesAndPixels) {
  RasterSurface s(6, 5);
  s.frameRect({1, 1, 5, 4}, kRed);
  // The frame covers columns 1 to 4 and rows 1 to 3, right and bottom being exclusive: 4 + 4 + 1 +
  // 1 = 10 border pixels, the inside left as 0.
  EXPECT_EQ(count(s, kRed), 10);
  EXPECT_EQ(s.getPixel(2, 2), 0);
  s.fillRect({4, 3, 2, 1}, kRed);  // inverted: nothing
  s.frameRect({2, 2, 2, 4}, 5);    // empty: nothing
  EXPECT_EQ(count(s, kRed), 10);
  s.fillRect({-3, -3, 100, 100}, 7);
  // The fill clips to the whole 6 by 5 surface, 30 pixels; x = 6 is one past the right edge, so
  // getPixel gives -1.
  EXPECT_EQ(count(s, 7), 30);
  EXPECT_EQ(s.getPixel(6, 0), -1);
  EXPECT_EQ(s.getPixel(0, -1), -1);
  s.setPixel(-1, 2, kRed);  // outside: ignored
  EXPECT_EQ(count(s, 7), 30);
}

TEST(RasterSurfaceTest, FocusRectangleInvertsDotsAndUndoesItself) {
  RasterSurface s(8, 6);
  s.clear(rgb(10, 20, 30));
  std::vector<Color> before = s.pixels();
  s.drawFocusRect({1, 1, 7, 5});
  // The corner dot is inverted per channel, 255 - 10 = 245, 255 - 20 = 235, 255 - 30 = 225, while
  // the next dot along is skipped.
  EXPECT_EQ(s.getPixel(1, 1), rgb(245, 235, 225));
  EXPECT_EQ(s.getPixel(2, 1), rgb(10, 20, 30));
  EXPECT_EQ(s.getPixel(3, 3), rgb(10, 20, 30));  // inside is untouched
  s.drawFocusRect({1, 1, 7, 5});
  EXPECT_EQ(s.pixels(), before);
}

TEST(RasterSurfaceTest, TextMetricsAndPrefixes) {
  RasterSurface s(80, 20);
  // The ampersand is measured as a cell even though drawing turns it into a prefix.
  EXPECT_EQ(s.measureText("A&B").width, 3 * builtin_font::kCellWidth);  // ampersands are measured
  EXPECT_EQ(s.measureText("修复").width, 2 * builtin_font::kWideCellWidth);
  EXPECT_EQ(s.measureText("").height, builtin_font::kLineHeight);

  struct Case {
    const char* text;
    bool underlined;
  };
  for (const Case& c : {Case{"&Scan", true}, Case{"A&&B", false}, Case{"Scan", false}}) {
    SCOPED_TRACE(c.text);
    s.clear(0);
    s.drawText(c.text, {0, 0, 80, 20}, kTextSingleLineCentred, kRed);
    // Single-line centred text starts (20 - kLineHeight) / 2 rows down, with the underline row
    // kUnderlineRow below that. Only a single ampersand before a letter underlines; && draws one
    // ampersand with no underline.
    int top = (20 - builtin_font::kLineHeight) / 2;
    int underlineRow = top + builtin_font::kUnderlineRow;
    int underlinePixels = 0;
    for (int x = 0; x < 80; ++x) underlinePixels += s.getPixel(x, underlineRow) == kRed;
    EXPECT_EQ(underlinePixels > 0, c.underlined);
  }
}

TEST(RasterSurfaceTest, WrappedTextBreaksAtSpacesAndBetweenIdeographs) {
  struct Case {
    const char* text;
    int width;
    int lines;
  };
  // A space is a break point: at width 30 the two words split, at 42 they fit. A run with no space
  // stays on one line even when too wide, ideographs break between any two, and a newline always
  // breaks.
  const Case cases[] = {{"aaa bbb", 30, 2}, {"aaa bbb", 42, 1}, {"aaaaaaaaaa", 30, 1}, {"立刻扫描", 30, 2}, {"a\nb", 80, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RasterSurface s(c.width, 60);
    s.drawText(c.text, {0, 0, c.width, 60}, kTextWrapped, kRed);
    int lastRow = -1;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < c.width; ++x)
        if (s.getPixel(x, y) == kRed) lastRow = y;
    // The last painted row divided by the line height, plus one, gives the number of lines drawn.
    EXPECT_EQ(lastRow / builtin_font::kLineHeight + 1, c.lines);
  }
}

TEST(PngWriterTest, ChecksumsAndLayout) {
  const uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // The standard CRC-32 check value for the digits 1 to 9.
  EXPECT_EQ(crc32(text, sizeof text), 0xCBF43926u);
  const uint8_t wiki[] = {'W', 'i', 'k', 'i', 'p', 'e', 'd', 'i', 'a'};
  // The commonly cited Adler-32 example word and its sum.
  EXPECT_EQ(adler32(wiki, sizeof wiki), 0x11E60398u);

  std::vector<uint8_t> png = encodePng(2, 1, {rgb(1, 2, 3), rgb(4, 5, 6)});
  ASSERT_GT(png.size(), 33u);
  // After the 8-byte signature come the chunk's 4-byte length and its type at 12 to 15. IHDR's
  // width and height follow as big-endian 32-bit numbers, so their low bytes sit at 19 and 23.
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  EXPECT_EQ(png[19], 2);  // width 2
  EXPECT_EQ(png[23], 1);  // height 1
  // IDAT holds a stored block: filter byte then RGB RGB.
  std::string all(png.begin(), png.end());
  size_t idat = all.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  // idat + 4 skips the chunk type and the 2 more skip zlib's header. The length is little-endian,
  // 1 filter byte + 2 pixels × 3 = 7, and after its two-byte complement come filter 0 and the raw
  // RGB bytes.
  const uint8_t* block = png.data() + idat + 4 + 2;  // after the zlib header
  EXPECT_EQ(block[0], 1);                             // final stored block
  EXPECT_EQ(block[1] | (block[2] << 8), 7);
  EXPECT_EQ(std::vector<uint8_t>(block + 5, block + 12), (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace tarnwick
