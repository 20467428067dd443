/*
 * Paints into a row-major pixel vector with clipping, and renders text in the built-in
 * fixed-metric font, one glyph per code point. drawText first expands '&' prefixes into glyphs
 * with underline flags. It then either keeps one line or wraps greedily at spaces and ideographs,
 * and plots each covered font cell through plot. plot clips both to the caller's rectangle and to
 * the surface. Other calls stay inside the surface through plot, fillRect's intersection or a
 * whole-vector fill.
 */
#include "platform/memory/raster_surface.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "platform/memory/builtin_font.h"
#include "platform/memory/png_writer.h"
#include "platform/text.h"

namespace tarnwick {
namespace {

struct Glyph {
  char32_t c;
  bool underline;
};


// "&x" underlines x, "&&" is one "&", a lone "&" at the end shows nothing.
std::vector<Glyph> prefixProcessed(const std::u32string& text) {
  // Example: "&File" gives an underlined F followed by "ile"; "A&&B" gives A, &, B with none
  // underlined.
  std::vector<Glyph> out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != U'&') {
      out.push_back({text[i], false});
    } else if (i + 1 < text.size()) {
      out.push_back({text[i + 1], text[i + 1] != U'&'});
      ++i;
    }
  }
  return out;
}

int widthOf(const std::vector<Glyph>& glyphs, size_t begin, size_t end) {
  int w = 0;
  for (size_t i = begin; i < end; ++i) w += builtin_font::advance(glyphs[i].c);
  return w;
}

bool isWide(char32_t c) { return c >= 0x2E80; }

struct Line {
  size_t begin;
  size_t end;
};

// Greedy word wrapping as the platform's word break does it: lines break at spaces (and between
// ideographs, which have no spaces); a word longer than the line is not split.
std::vector<Line> wrap(const std::vector<Glyph>& glyphs, int maxWidth) {
  std::vector<Line> lines;
  size_t n = glyphs.size();
  size_t i = 0;
  for (;;) {
    // fitEnd marks the end of the last unit that fit, so spaces after it are left off the line;
    // after a break, the next line resumes at the unit that did not fit.
    size_t lineBegin = i, fitEnd = i, j = i;
    while (j < n && glyphs[j].c != U'\n') {
      char32_t c = glyphs[j].c;
      if (c == U' ') {
        ++j;
        continue;
      }
      // A unit is a run of non-space characters, or one ideograph.
      size_t unitEnd = j + 1;
      if (!isWide(c))
        while (unitEnd < n && glyphs[unitEnd].c != U' ' && glyphs[unitEnd].c != U'\n' && !isWide(glyphs[unitEnd].c))
          ++unitEnd;
      // The fitEnd > lineBegin test admits the first unit of a line even when it alone is wider
      // than maxWidth, so each pass consumes at least one unit and wrapping cannot stall.
      if (fitEnd > lineBegin && widthOf(glyphs, lineBegin, unitEnd) > maxWidth) break;
      fitEnd = unitEnd;
      j = unitEnd;
    }
    lines.push_back({lineBegin, fitEnd});
    // Empty text still yields one empty line, and text ending in a newline yields a trailing empty
    // line.
    if (j >= n) break;
    i = glyphs[j].c == U'\n' ? j + 1 : j;
  }
  return lines;
}

Rect intersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

}  // namespace

void RasterSurface::resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // Resizing discards the old picture: the whole vector is refilled with 0.
  pixels_.assign(static_cast<size_t>(width_) * height_, 0);
}

void RasterSurface::clear(Color color) { std::fill(pixels_.begin(), pixels_.end(), color); }

void RasterSurface::plot(int x, int y, Color color, const Rect& clip) {
  if (x < clip.left || y < clip.top || x >= clip.right || y >= clip.bottom) return;
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = color;
}

void RasterSurface::fillRect(const Rect& rect, Color color) {
  Rect r = intersect(rect, {0, 0, width_, height_});
  // intersect can return an inverted rectangle; the y loop then runs no rows, and the max keeps
  // the fill count from going negative.
  for (int y = r.top; y < r.bottom; ++y)
    std::fill_n(pixels_.begin() + static_cast<ptrdiff_t>(y) * width_ + r.left, std::max(r.right - r.left, 0), color);
}

void RasterSurface::frameRect(const Rect& rect, Color color) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  fillRect({rect.left, rect.top, rect.right, rect.top + 1}, color);
  fillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
  fillRect({rect.left, rect.top, rect.left + 1, rect.bottom}, color);
  fillRect({rect.right - 1, rect.top, rect.right, rect.bottom}, color);
}

void RasterSurface::drawLine(int x1, int y1, int x2, int y2, Color color) {
  Rect all{0, 0, width_, height_};
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx - dy;
  int x = x1, y = y1;
  // The end point itself is not plotted: (0,0) to (3,0) sets x = 0, 1, 2, and equal endpoints plot
  // nothing.
  while (x != x2 || y != y2) {
    plot(x, y, color, all);
    int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
}

void RasterSurface::setPixel(int x, int y, Color color) { plot(x, y, color, {0, 0, width_, height_}); }

int64_t RasterSurface::getPixel(int x, int y) const {
  // -1 marks a point outside the surface, which is why the result type is wider than Color.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void RasterSurface::drawFocusRect(const Rect& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  auto invert = [&](int x, int y) {
    // Only pixels with even x + y are inverted, which gives a dotted outline; the XOR flips the
    // low 24 bits of the colour.
    if (((x + y) & 1) != 0) return;
    int64_t c = getPixel(x, y);
    if (c >= 0) setPixel(x, y, static_cast<Color>(c) ^ 0xFFFFFFu);
  };
  for (int x = rect.left; x < rect.right; ++x) {
    invert(x, rect.top);
    // The skip keeps a one-pixel-high rectangle from inverting its row twice, which would cancel
    // out; the side loop leaves out the corners for the same reason.
    if (rect.bottom - 1 != rect.top) invert(x, rect.bottom - 1);
  }
  for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
    invert(rect.left, y);
    if (rect.right - 1 != rect.left) invert(rect.right - 1, y);
  }
}

TextExtent RasterSurface::measureText(std::string_view utf8) {
  int w = 0;
  // The spec stored by setFont plays no part here; every extent comes from the built-in font.
  for (char32_t c : utf8ToCodePoints(utf8)) w += builtin_font::advance(c);
  return {w, builtin_font::kLineHeight};
}

void RasterSurface::drawText(std::string_view utf8, const Rect& rect, unsigned format, Color color) {
  std::vector<Glyph> glyphs = prefixProcessed(utf8ToCodePoints(utf8));
  std::vector<Line> lines;
  if (format & kTextSingleLine) {
    lines.push_back({0, glyphs.size()});
  } else {
    lines = wrap(glyphs, rect.right - rect.left);
  }
  Rect clip = intersect(rect, {0, 0, width_, height_});
  int y = rect.top;
  // Vertical centring applies only to single-line text; wrapped lines start at the top of the
  // rectangle.
  if ((format & kTextSingleLine) && (format & kTextVCenter))
    y = rect.top + (rect.bottom - rect.top - builtin_font::kLineHeight) / 2;
  for (const Line& line : lines) {
    int lineWidth = widthOf(glyphs, line.begin, line.end);
    int x = rect.left;
    // Integer halving: a 37-pixel line in a 100-pixel rectangle starts 31 pixels in.
    if (format & kTextCenter) x = rect.left + (rect.right - rect.left - lineWidth) / 2;
    for (size_t i = line.begin; i < line.end; ++i) {
      const Glyph& g = glyphs[i];
      int adv = builtin_font::advance(g.c);
      for (int gy = 0; gy < builtin_font::kLineHeight; ++gy)
        for (int gx = 0; gx < adv; ++gx)
          if (builtin_font::covers(g.c, gx, gy)) plot(x + gx, y + gy, color, clip);
      // The underline spans all but the last column of the advance, which leaves a gap between
      // adjacent underlined glyphs.
      if (g.underline)
        for (int gx = 0; gx < adv - 1; ++gx) plot(x + gx, y + builtin_font::kUnderlineRow, color, clip);
      x += adv;
    }
    y += builtin_font::kLineHeight;
  }
}

bool RasterSurface::savePng(const std::string& path) const { return writePngFile(path, width_, height_, pixels_); }

}  // namespace tarnwick
