#pragma once
// A tiny fixed-metric bitmap font for the raster surface. Every printable ASCII character is a
// 5 x 7 glyph in a 6-pixel cell; every other character is drawn as a box two cells wide, so
// the width of any text (Chinese captions included) is known exactly and caption placement
// can be tested to the pixel.
#include <cstdint>

namespace tarnwick::builtin_font {

constexpr int kCellWidth = 6;       // ASCII advance
constexpr int kWideCellWidth = 12;  // advance of every character outside ASCII
constexpr int kLineHeight = 12;     // height of one text line
constexpr int kGlyphTop = 2;        // first glyph row below the line top
constexpr int kUnderlineRow = 10;   // underline row below the line top

int advance(char32_t c);
// Whether the glyph of c covers pixel (x, y) of its cell, (0, 0) at the cell's top left and
// the cell kLineHeight pixels high.
bool covers(char32_t c, int x, int y);

}  // namespace tarnwick::builtin_font
