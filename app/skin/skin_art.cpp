#include "app/skin/skin_art.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "app/skin/palette.h"
#include "app/skin/skin_draw.h"
#include "app/skin/skin_icons.h"

namespace tarnwick::skin {
namespace {

// The product name and the slogan under it: with the page selectors' names and the scan page's
// heading, the only texts that are part of a picture.
constexpr const char* kProductName = "Tarnwick";
constexpr const char* kSlogan = "清除注册表垃圾，系统轻快如新";
const FontSpec kNameFont{"Tahoma", 21.0, true, false};
const FontSpec kSloganFont{"Microsoft YaHei", 10.5, false, false};

// The scan window's lists, left and width; their tops are one row, and the header bars stand
// on it.
struct ListColumn {
  int left;
  int width;
};
constexpr ListColumn kScanLists[] = {{16, 153}, {176, 193}, {376, 193}, {576, 193}};
constexpr int kListTop = 168;
constexpr int kHeaderBarTop = 146;

// The banner's colour in row y: near white under the caption, warming toward the bar. Pictures
// lying on the banner (the caption strip, the caption buttons) paint their rows from here, so
// they match the background exactly.
Color bannerColor(double y) {
  const GradientStop stops[] = {{0.0, palette::kBannerTop},
                                {static_cast<double>(kCaptionHeight - 1), palette::kBannerCaption},
                                {static_cast<double>(kBarTop - 1), palette::kBannerBottom}};
  return gradientAt(stops, y);
}

// The banner's colour in row `row` of a surface at `scale`: the banner's rows there spread the
// same gradient from its first row to its last.
Color bannerColor(int row, const Scale& scale) {
  return bannerColor(row * static_cast<double>(kBarTop - 1) / (scale.edge(kBarTop) - 1));
}

// Banner rows `firstRow` onward, into `target` of the surface; rows of one colour in one fill.
void fillBannerRows(Surface& s, const Rect& target, int firstRow, const Scale& scale) {
  const int shift = firstRow - target.top;
  for (int y = target.top; y < target.bottom;) {
    const Color c = bannerColor(y + shift, scale);
    int end = y + 1;
    while (end < target.bottom && bannerColor(end + shift, scale) == c) ++end;
    s.fillRect({target.left, y, target.right, end}, c);
    y = end;
  }
}

// The page selectors' names and icons, in the order of Page.
struct PageLook {
  const char* name;
  void (*icon)(Surface&, double left, double top, double size, int dpi);
};
constexpr PageLook kPageLooks[] = {
    {"扫描", paintMagnifierIcon}, {"恢复", paintRestoreIcon}, {"设置", paintToolsIcon}, {"记录", paintInfoIcon}};
const FontSpec kSelectorFont{"Microsoft YaHei", 10.5, true, false};

constexpr const char* kScanHeading = "待扫描的项目:";
const FontSpec kHeadingFont{"Microsoft YaHei", 12.0, true, false};

// The mark of the selected page: a white disc with an orange arrow pointing at the page.
void circledArrow(Surface& s, double cx, double cy, const Scale& scale) {
  const double x = scale.at(cx), y = scale.at(cy), r = scale.len(7.5);
  dropShadow(s, circle(x, y, r), 0, scale.len(1), scale.len(1.5), palette::kSelectedTextShadow, 0.35);
  fillShape(s, circle(x, y, r), Paint::vertical(y - r, rgb(255, 255, 255), y + r, rgb(255, 236, 214)));
  strokeLine(s, scale.at(cx - 1.5, cy - 3.5), scale.at(cx + 2, cy), scale.len(2.2), palette::kHeaderBottom);
  strokeLine(s, scale.at(cx + 2, cy), scale.at(cx - 1.5, cy + 3.5), scale.len(2.2), palette::kHeaderBottom);
}

// Text of a picture in a line of its own, its left edge at design column `left` and centred
// between design rows `top` and `bottom`: at another scale the font's height does not scale
// with the rows exactly, so the centring is done in the surface's pixels.
void drawCentredLine(Surface& s, std::string_view text, int left, int top, int bottom, const FontSpec& font,
                     Color color, std::optional<Color> shadow, const Scale& scale) {
  const FontSpec scaled = scale.font(font);
  s.setFont(scaled);
  const TextExtent extent = s.measureText(text);
  const int y0 = scale.edge(top);
  const Point at{scale.edge(left), y0 + (scale.edge(bottom) - y0 - extent.height) / 2};
  if (shadow)
    drawTextLine(s, text, at, scaled, color, *shadow, scale);
  else
    drawTextLine(s, text, at, scaled, color);
}

}  // namespace

void paintWindowFrame(Surface& s, int dpi) {
  const int w = s.width(), h = s.height(), line = Scale{dpi}.line(1);
  s.fillRect({0, 0, w, line}, palette::kFrame);
  s.fillRect({0, h - line, w, h}, palette::kFrame);
  s.fillRect({0, line, line, h - line}, palette::kFrame);
  s.fillRect({w - line, line, w, h - line}, palette::kFrame);
}

void paintBanner(Surface& s, int dpi) {
  const Scale sc{dpi};
  const int w = s.width(), line = sc.line(1), captionBottom = sc.edge(kCaptionHeight), barTop = sc.edge(kBarTop);
  fillBannerRows(s, {0, 0, w, barTop}, 0, sc);

  // Wide, faint arcs sweeping up from below the banner give it depth; they stay left of the
  // right part, where the scan window shows its counts.
  const Shape bannerArea = roundedRect(line, captionBottom, std::min<double>(w - line, sc.at(600)), barTop, 0);
  fillShape(s, intersection(ring(sc.at(250), sc.at(460), sc.len(400), sc.len(1.2)), bannerArea),
            Paint::fade(sc.at(150, 0), 0.0, sc.at(560, 0), 0.9, palette::kBannerRing));
  fillShape(s, intersection(ring(sc.at(300), sc.at(520), sc.len(452), sc.len(1.0)), bannerArea),
            Paint::fade(sc.at(180, 0), 0.0, sc.at(600, 0), 0.6, palette::kBannerRing));
  // Soft light behind the icon.
  dropShadow(s, circle(sc.at(54), sc.at(64), sc.len(24)), 0, 0, sc.len(30), palette::kBannerGlow, 0.85,
             {line, captionBottom, w - line, barTop});

  paintToolIcon(s, 18, 28, 72, true, dpi);
  drawTextLine(s, kProductName, {sc.edge(102), sc.edge(33)}, sc.font(kNameFont), palette::kNameText,
               palette::kNameShadow, sc);
  drawTextLine(s, kSlogan, {sc.edge(104), sc.edge(70)}, sc.font(kSloganFont), palette::kSloganText);

  // The small icon beside the caption, left of the caption strip.
  paintToolIcon(s, 8, 4, 18, true, dpi);
}

void paintOrangeBar(Surface& s, int left, int right, int dpi) {
  const Scale sc{dpi};
  const int l = sc.edge(left), r = sc.edge(right), top = sc.edge(kBarTop), bottom = sc.edge(kBarBottom);
  const int line = sc.line(1);
  // The highlight is the bar's first line, the edge its last.
  const int rows = bottom - line - top;
  const GradientStop stops[] = {{0.0, palette::kBarHighlight},
                                {static_cast<double>(line - 1) / (rows - 1), palette::kBarHighlight},
                                {static_cast<double>(line) / (bottom - top - 1), palette::kBarTop},
                                {0.55, mix(palette::kBarTop, palette::kBarBottom, 0.45)},
                                {1.0, palette::kBarBottom}};
  fillVerticalGradient(s, {l, top, r, bottom - line}, stops);
  s.fillRect({l, bottom - line, r, bottom}, palette::kBarEdge);
  // The shade below the bar, three rows fading into the content.
  const int shade = sc.edge(kBarBottom + 3) - bottom;
  for (int i = 0; i < shade; ++i)
    s.fillRect({l, bottom + i, r, bottom + i + 1}, mix(palette::kBarShade, palette::kContent, (i + 1) / (shade + 1.0)));
}

void paintHeaderBar(Surface& s, const Rect& rect, int dpi) {
  const Scale sc{dpi};
  const Rect r = sc.rect(rect);
  const TileLook look{palette::kHeaderTop, palette::kHeaderBottom, palette::kHeaderBorder, palette::kHeaderHighlight,
                      3.0, 0.12};
  paintTile(s, r, look, sc);
  // Square at the foot, where the list box meets it: as high as the rounding it covers.
  const int line = sc.line(1), foot = static_cast<int>(std::ceil(sc.len(look.radius)));
  s.fillRect({r.left, r.bottom - foot, r.right, r.bottom - line}, palette::kHeaderBottom);
  s.fillRect({r.left, r.bottom - foot, r.left + line, r.bottom}, palette::kHeaderBorder);
  s.fillRect({r.right - line, r.bottom - foot, r.right, r.bottom}, palette::kHeaderBorder);
  s.fillRect({r.left, r.bottom - line, r.right, r.bottom}, palette::kHeaderBorder);
}

void paintBottomStrip(Surface& s, int top, int dpi) {
  const Scale sc{dpi};
  const int t = sc.edge(top), line = sc.line(1);
  s.fillRect({0, t, s.width(), t + line}, palette::kStripLine);
  fillVerticalGradient(s, {0, t + line, s.width(), s.height()}, palette::kStripTop, palette::kStripBottom);
}

void paintScanWindowBackground(Surface& s, int dpi) {
  const Scale sc{dpi};
  s.resize(sc.edge(kScanWindowWidth), sc.edge(kScanWindowHeight));
  s.clear(palette::kContent);
  paintBanner(s, dpi);
  // A quiet panel under the error and repaired counts, in the banner's right part.
  const double left = sc.at(618), top = sc.at(38), right = sc.at(776), bottom = sc.at(100), radius = sc.len(5);
  const Shape panel = roundedRect(left, top, right, bottom, radius);
  dropShadow(s, panel, 0, sc.len(1), sc.len(2), palette::kIconShadow, 0.10);
  fillShape(s, panel, Paint::vertical(top, palette::kPanelTop, bottom, palette::kPanelBottom));
  fillShape(s, roundedOutline(left, top, right, bottom, radius, sc.line(1)), Paint::solid(palette::kPanelBorder));
  paintOrangeBar(s, 0, kScanWindowWidth, dpi);
  for (const ListColumn& list : kScanLists)
    paintHeaderBar(s, {list.left, kHeaderBarTop, list.left + list.width, kListTop}, dpi);
  paintBottomStrip(s, kBottomStripTop, dpi);
  paintWindowFrame(s, dpi);
}

void paintMainWindowBackground(Surface& s, int dpi) {
  const Scale sc{dpi};
  s.resize(sc.edge(kMainWindowWidth), sc.edge(kMainWindowHeight));
  s.clear(palette::kContent);
  paintBanner(s, dpi);
  fillVerticalGradient(s, sc.rect({1, kBarBottom, kSelectorColumnRight, kMainBottomStripTop}), palette::kColumnTop,
                       palette::kColumnBottom);
  const int columnLine = sc.edge(kSelectorColumnRight);
  s.fillRect({columnLine, sc.edge(kBarBottom), columnLine + sc.line(1), sc.edge(kMainBottomStripTop)},
             palette::kStripLine);
  paintOrangeBar(s, 0, kMainWindowWidth, dpi);
  // The selected page's mark, once more in front of `LabelTip`, which names what they all do.
  circledArrow(s, 35, kBarTop + 13.5, sc);
  paintBottomStrip(s, kMainBottomStripTop, dpi);
  paintWindowFrame(s, dpi);
}

void paintPageSelector(Surface& s, Page page, bool selected, int dpi) {
  const Scale sc{dpi};
  const PageLook& look = kPageLooks[static_cast<int>(page)];
  s.resize(sc.edge(kSelectorWidth), sc.edge(kSelectorHeight));
  s.clear(palette::kColumnTop);
  // Square tiles: stacked, each one's last row lies under the next one's first, and their
  // borders make one line between them.
  const TileLook orange{palette::kHeaderTop, palette::kHeaderBottom, palette::kHeaderBorder, palette::kHeaderHighlight,
                        0.0, 0.16};
  const TileLook grey{palette::kSelectorTop, palette::kSelectorBottom, palette::kSelectorBorder,
                      palette::kSelectorHighlight, 0.0, 0.0};
  paintTile(s, {0, 0, s.width(), s.height()}, selected ? orange : grey, sc);

  constexpr double kIconSize = 24;
  look.icon(s, 14, (kSelectorHeight - kIconSize) / 2, kIconSize, dpi);
  if (selected) {
    drawCentredLine(s, look.name, 48, 0, kSelectorHeight, kSelectorFont, palette::kSelectedText,
                    palette::kSelectedTextShadow, sc);
    circledArrow(s, kSelectorWidth - 19, kSelectorHeight / 2.0, sc);
  } else {
    drawCentredLine(s, look.name, 48, 0, kSelectorHeight, kSelectorFont, palette::kSelectorText,
                    palette::kSelectorHighlight, sc);
  }
}

void paintScanHeading(Surface& s, int dpi) {
  const Scale sc{dpi};
  s.resize(sc.edge(kScanHeadingWidth), sc.edge(kScanHeadingHeight));
  s.clear(palette::kContent);
  paintMagnifierIcon(s, 1, 1, 34, dpi);
  const int ruleRow = kScanHeadingHeight - 2;
  drawCentredLine(s, kScanHeading, 42, 0, ruleRow, kHeadingFont, palette::kHeadingText, std::nullopt, sc);
  // A rule under the heading, orange under the words and fading out to the right.
  const GradientStop rule[] = {{0.0, mix(palette::kBarTop, palette::kContent, 0.55)},
                               {0.15, palette::kBarTop},
                               {0.5, mix(palette::kBarTop, palette::kContent, 0.45)},
                               {1.0, palette::kContent}};
  const int ruleTop = sc.edge(ruleRow);
  fillHorizontalGradient(s, {0, ruleTop, s.width(), ruleTop + sc.line(1)}, rule);
}

void paintCheckMark(Surface& s, int dpi) {
  const Scale sc{dpi};
  s.resize(sc.edge(kCheckMarkSize), sc.edge(kCheckMarkSize));
  s.clear(palette::kContent);
  paintCheckIcon(s, 0, 0, kCheckMarkSize, dpi);
}

void paintSeparatorLine(Surface& s, int dpi) {
  const Scale sc{dpi};
  s.resize(sc.edge(kSeparatorWidth), sc.edge(kSeparatorHeight));
  const GradientStop line[] = {
      {0.0, palette::kContent}, {0.2, palette::kSeparator}, {0.8, palette::kSeparator}, {1.0, palette::kContent}};
  fillHorizontalGradient(s, {0, 0, s.width(), s.height()}, line);
}

void paintCaptionStrip(Surface& s, int width, int dpi) {
  const Scale sc{dpi};
  s.resize(sc.edge(width), sc.edge(kCaptionHeight));
  fillBannerRows(s, {0, 0, s.width(), s.height()}, 0, sc);
  // The window frame's top line runs along the strip.
  s.fillRect({0, 0, s.width(), sc.line(1)}, palette::kFrame);
}

void paintImageButton(Surface& s, ImageButtonKind kind, ImageButtonState state, int dpi) {
  const Scale sc{dpi};
  s.resize(sc.edge(kImageButtonWidth), sc.edge(kImageButtonHeight));
  const Rect all{0, 0, s.width(), s.height()};
  fillBannerRows(s, all, sc.edge(kImageButtonTop), sc);
  const palette::TileColors& tile =
      (kind == ImageButtonKind::Exit ? palette::kExitTiles : palette::kMinimiseTiles)[static_cast<int>(state)];
  const bool pressed = state == ImageButtonState::Pressed;
  paintTile(s, all,
            {tile.top, tile.bottom, tile.border, mix(tile.top, rgb(255, 255, 255), pressed ? 0.15 : 0.6), 3.0,
             pressed ? 0.06 : 0.22},
            sc);
  // The sign is centred on a pixel, so its strokes stay sharp, and sits a row lower while
  // pressed, as if pushed in.
  const double cx = 14.5, cy = 7.5 + (pressed ? 1.0 : 0.0);
  const double shadowAlpha = 0.22;
  if (kind == ImageButtonKind::Exit) {
    const double arm = 3.5;
    for (double dy : {1.0, 0.0}) {
      Color c = dy > 0 ? palette::kButtonSignShadow : palette::kButtonSign;
      double alpha = dy > 0 ? shadowAlpha : 1.0;
      strokeLine(s, sc.at(cx - arm, cy - arm + dy), sc.at(cx + arm, cy + arm + dy), sc.len(2.0), c, alpha);
      strokeLine(s, sc.at(cx - arm, cy + arm + dy), sc.at(cx + arm, cy - arm + dy), sc.len(2.0), c, alpha);
    }
  } else {
    const double top = cy + 1.5;
    fillShape(s, roundedRect(sc.at(cx - 4.5), sc.at(top + 1), sc.at(cx + 4.5), sc.at(top + 3), 0),
              Paint::solid(palette::kButtonSignShadow, shadowAlpha));
    fillShape(s, roundedRect(sc.at(cx - 4.5), sc.at(top), sc.at(cx + 4.5), sc.at(top + 2), 0),
              Paint::solid(palette::kButtonSign));
  }
}

}  // namespace tarnwick::skin
