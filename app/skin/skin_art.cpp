#include "app/skin/skin_art.h"

#include <algorithm>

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
Color bannerColor(int y) {
  const GradientStop stops[] = {{0.0, palette::kBannerTop},
                                {static_cast<double>(kCaptionHeight - 1), palette::kBannerCaption},
                                {static_cast<double>(kBarTop - 1), palette::kBannerBottom}};
  return gradientAt(stops, y);
}

// Banner rows `firstRow` onward, into `target` of the surface; rows of one colour in one fill.
void fillBannerRows(Surface& s, const Rect& target, int firstRow) {
  const int shift = firstRow - target.top;
  for (int y = target.top; y < target.bottom;) {
    const Color c = bannerColor(y + shift);
    int end = y + 1;
    while (end < target.bottom && bannerColor(end + shift) == c) ++end;
    s.fillRect({target.left, y, target.right, end}, c);
    y = end;
  }
}

// The page selectors' names and icons, in the order of Page.
struct PageLook {
  const char* name;
  void (*icon)(Surface&, double left, double top, double size);
};
constexpr PageLook kPageLooks[] = {
    {"扫描", paintMagnifierIcon}, {"恢复", paintRestoreIcon}, {"设置", paintToolsIcon}, {"记录", paintInfoIcon}};
const FontSpec kSelectorFont{"Microsoft YaHei", 10.5, true, false};

constexpr const char* kScanHeading = "待扫描的项目:";
const FontSpec kHeadingFont{"Microsoft YaHei", 12.0, true, false};

// The mark of the selected page: a white disc with an orange arrow pointing at the page.
void circledArrow(Surface& s, double cx, double cy) {
  const double r = 7.5;
  dropShadow(s, circle(cx, cy, r), 0, 1, 1.5, palette::kSelectedTextShadow, 0.35);
  fillShape(s, circle(cx, cy, r), Paint::vertical(cy - r, rgb(255, 255, 255), cy + r, rgb(255, 236, 214)));
  strokeLine(s, {cx - 1.5, cy - 3.5}, {cx + 2, cy}, 2.2, palette::kHeaderBottom);
  strokeLine(s, {cx + 2, cy}, {cx - 1.5, cy + 3.5}, 2.2, palette::kHeaderBottom);
}

}  // namespace

void paintWindowFrame(Surface& s) { s.frameRect({0, 0, s.width(), s.height()}, palette::kFrame); }

void paintBanner(Surface& s) {
  const int w = s.width();
  fillBannerRows(s, {0, 0, w, kBarTop}, 0);

  // Wide, faint arcs sweeping up from below the banner give it depth; they stay left of the
  // right part, where the scan window shows its counts.
  const Shape bannerArea = roundedRect(1, kCaptionHeight, std::min(w - 1, 600), kBarTop, 0);
  fillShape(s, intersection(ring(250, 460, 400, 1.2), bannerArea),
            Paint::fade({150, 0}, 0.0, {560, 0}, 0.9, palette::kBannerRing));
  fillShape(s, intersection(ring(300, 520, 452, 1.0), bannerArea),
            Paint::fade({180, 0}, 0.0, {600, 0}, 0.6, palette::kBannerRing));
  // Soft light behind the icon.
  dropShadow(s, circle(54, 64, 24), 0, 0, 30, palette::kBannerGlow, 0.85, {1, kCaptionHeight, w - 1, kBarTop});

  paintToolIcon(s, 18, 28, 72);
  drawTextLine(s, kProductName, {102, 33}, kNameFont, palette::kNameText, palette::kNameShadow);
  drawTextLine(s, kSlogan, {104, 70}, kSloganFont, palette::kSloganText);

  // The small icon beside the caption, left of the caption strip.
  paintToolIcon(s, 8, 4, 18);
}

void paintOrangeBar(Surface& s, int left, int right) {
  const GradientStop stops[] = {{0.0, palette::kBarHighlight},
                                {1.0 / (kBarBottom - kBarTop - 1), palette::kBarTop},
                                {0.55, mix(palette::kBarTop, palette::kBarBottom, 0.45)},
                                {1.0, palette::kBarBottom}};
  fillVerticalGradient(s, {left, kBarTop, right, kBarBottom - 1}, stops);
  s.fillRect({left, kBarBottom - 1, right, kBarBottom}, palette::kBarEdge);
  // The shade below the bar, three rows fading into the content.
  for (int i = 0; i < 3; ++i)
    s.fillRect({left, kBarBottom + i, right, kBarBottom + i + 1},
               mix(palette::kBarShade, palette::kContent, (i + 1) / 4.0));
}

void paintHeaderBar(Surface& s, const Rect& rect) {
  paintTile(s, rect,
            {palette::kHeaderTop, palette::kHeaderBottom, palette::kHeaderBorder, palette::kHeaderHighlight, 3.0, 0.12});
  // Square at the foot, where the list box meets it.
  s.fillRect({rect.left, rect.bottom - 3, rect.right, rect.bottom - 1}, palette::kHeaderBottom);
  s.fillRect({rect.left, rect.bottom - 3, rect.left + 1, rect.bottom}, palette::kHeaderBorder);
  s.fillRect({rect.right - 1, rect.bottom - 3, rect.right, rect.bottom}, palette::kHeaderBorder);
  s.fillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, palette::kHeaderBorder);
}

void paintBottomStrip(Surface& s, int top) {
  s.fillRect({0, top, s.width(), top + 1}, palette::kStripLine);
  fillVerticalGradient(s, {0, top + 1, s.width(), s.height()}, palette::kStripTop, palette::kStripBottom);
}

void paintScanWindowBackground(Surface& s) {
  s.resize(kScanWindowWidth, kScanWindowHeight);
  s.clear(palette::kContent);
  paintBanner(s);
  // A quiet panel under the error and repaired counts, in the banner's right part.
  const Shape panel = roundedRect(618, 38, 776, 100, 5);
  dropShadow(s, panel, 0, 1, 2, palette::kIconShadow, 0.10);
  fillShape(s, panel, Paint::vertical(38, palette::kPanelTop, 100, palette::kPanelBottom));
  fillShape(s, roundedOutline(618, 38, 776, 100, 5, 1), Paint::solid(palette::kPanelBorder));
  paintOrangeBar(s, 0, s.width());
  for (const ListColumn& list : kScanLists)
    paintHeaderBar(s, {list.left, kHeaderBarTop, list.left + list.width, kListTop});
  paintBottomStrip(s, kBottomStripTop);
  paintWindowFrame(s);
}

void paintMainWindowBackground(Surface& s) {
  s.resize(kMainWindowWidth, kMainWindowHeight);
  s.clear(palette::kContent);
  paintBanner(s);
  fillVerticalGradient(s, {1, kBarBottom, kSelectorColumnRight, kMainBottomStripTop}, palette::kColumnTop,
                       palette::kColumnBottom);
  s.fillRect({kSelectorColumnRight, kBarBottom, kSelectorColumnRight + 1, kMainBottomStripTop}, palette::kStripLine);
  paintOrangeBar(s, 0, s.width());
  // The selected page's mark, once more in front of `LabelTip`, which names what they all do.
  circledArrow(s, 35, kBarTop + 13.5);
  paintBottomStrip(s, kMainBottomStripTop);
  paintWindowFrame(s);
}

void paintPageSelector(Surface& s, Page page, bool selected) {
  const PageLook& look = kPageLooks[static_cast<int>(page)];
  s.resize(kSelectorWidth, kSelectorHeight);
  s.clear(palette::kColumnTop);
  // Square tiles: stacked, each one's last row lies under the next one's first, and their
  // borders make one line between them.
  const Rect tile{0, 0, kSelectorWidth, kSelectorHeight};
  const TileLook orange{palette::kHeaderTop, palette::kHeaderBottom, palette::kHeaderBorder, palette::kHeaderHighlight,
                        0.0, 0.16};
  const TileLook grey{palette::kSelectorTop, palette::kSelectorBottom, palette::kSelectorBorder,
                      palette::kSelectorHighlight, 0.0, 0.0};
  paintTile(s, tile, selected ? orange : grey);

  constexpr double kIconSize = 24;
  look.icon(s, 14, (kSelectorHeight - kIconSize) / 2, kIconSize);
  s.setFont(kSelectorFont);
  const TextExtent extent = s.measureText(look.name);
  const Point at{48, (kSelectorHeight - extent.height) / 2};
  if (selected) {
    drawTextLine(s, look.name, at, kSelectorFont, palette::kSelectedText, palette::kSelectedTextShadow);
    circledArrow(s, kSelectorWidth - 19, kSelectorHeight / 2.0);
  } else {
    drawTextLine(s, look.name, at, kSelectorFont, palette::kSelectorText, palette::kSelectorHighlight);
  }
}

void paintScanHeading(Surface& s) {
  s.resize(kScanHeadingWidth, kScanHeadingHeight);
  s.clear(palette::kContent);
  paintMagnifierIcon(s, 1, 1, 34);
  s.setFont(kHeadingFont);
  const TextExtent extent = s.measureText(kScanHeading);
  drawTextLine(s, kScanHeading, {42, (kScanHeadingHeight - 2 - extent.height) / 2}, kHeadingFont,
               palette::kHeadingText);
  // A rule under the heading, orange under the words and fading out to the right.
  const GradientStop rule[] = {{0.0, mix(palette::kBarTop, palette::kContent, 0.55)},
                               {0.15, palette::kBarTop},
                               {0.5, mix(palette::kBarTop, palette::kContent, 0.45)},
                               {1.0, palette::kContent}};
  fillHorizontalGradient(s, {0, kScanHeadingHeight - 2, kScanHeadingWidth, kScanHeadingHeight - 1}, rule);
}

void paintCheckMark(Surface& s) {
  s.resize(kCheckMarkSize, kCheckMarkSize);
  s.clear(palette::kContent);
  paintCheckIcon(s, 0, 0, kCheckMarkSize);
}

void paintSeparatorLine(Surface& s) {
  s.resize(kSeparatorWidth, kSeparatorHeight);
  const GradientStop line[] = {
      {0.0, palette::kContent}, {0.2, palette::kSeparator}, {0.8, palette::kSeparator}, {1.0, palette::kContent}};
  fillHorizontalGradient(s, {0, 0, kSeparatorWidth, kSeparatorHeight}, line);
}

void paintCaptionStrip(Surface& s, int width) {
  s.resize(width, kCaptionHeight);
  fillBannerRows(s, {0, 0, width, kCaptionHeight}, 0);
  // The window frame's top line runs along the strip.
  s.fillRect({0, 0, width, 1}, palette::kFrame);
}

void paintImageButton(Surface& s, ImageButtonKind kind, ImageButtonState state) {
  s.resize(kImageButtonWidth, kImageButtonHeight);
  fillBannerRows(s, {0, 0, kImageButtonWidth, kImageButtonHeight}, kImageButtonTop);
  const palette::TileColors& tile =
      (kind == ImageButtonKind::Exit ? palette::kExitTiles : palette::kMinimiseTiles)[static_cast<int>(state)];
  const bool pressed = state == ImageButtonState::Pressed;
  paintTile(s, {0, 0, kImageButtonWidth, kImageButtonHeight},
            {tile.top, tile.bottom, tile.border, mix(tile.top, rgb(255, 255, 255), pressed ? 0.15 : 0.6), 3.0,
             pressed ? 0.06 : 0.22});
  // The sign is centred on a pixel, so its strokes stay sharp, and sits a row lower while
  // pressed, as if pushed in.
  const double cx = 14.5, cy = 7.5 + (pressed ? 1.0 : 0.0);
  const double shadowAlpha = 0.22;
  if (kind == ImageButtonKind::Exit) {
    const double arm = 3.5;
    for (double dy : {1.0, 0.0}) {
      Color c = dy > 0 ? palette::kButtonSignShadow : palette::kButtonSign;
      double alpha = dy > 0 ? shadowAlpha : 1.0;
      strokeLine(s, {cx - arm, cy - arm + dy}, {cx + arm, cy + arm + dy}, 2.0, c, alpha);
      strokeLine(s, {cx - arm, cy + arm + dy}, {cx + arm, cy - arm + dy}, 2.0, c, alpha);
    }
  } else {
    const double top = cy + 1.5;
    fillShape(s, roundedRect(cx - 4.5, top + 1, cx + 4.5, top + 3, 0), Paint::solid(palette::kButtonSignShadow, shadowAlpha));
    fillShape(s, roundedRect(cx - 4.5, top, cx + 4.5, top + 2, 0), Paint::solid(palette::kButtonSign));
  }
}

}  // namespace tarnwick::skin
