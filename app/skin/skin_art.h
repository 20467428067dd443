#pragma once
// The skin pictures of the windows, drawn at start-up on a Surface: each function sizes the
// surface to its picture and paints all of it, whatever the surface held before, and paints
// the same pixels every time.
//
// The pictures fit together: the caption strip and the caption buttons repeat exactly the
// banner pixels they cover at the places the windows give them, so they sit on the background
// without a seam. Texts that the windows show as labels (the caption, the status line, the
// column headers, the counts) are not part of any picture.
//
// Sizes and places here are in pixels at 96 DPI. Each painter takes the display's DPI and
// paints its picture at the window's real pixel size there: a surface of scaleToDpi(width) x
// scaleToDpi(height), every edge where the toolkit puts it (scaleToDpi), radii, widths and
// fonts in proportion. At 96 DPI the pictures are the ones the README shows.
#include "platform/dpi.h"
#include "platform/surface.h"

namespace tarnwick::skin {

// Rows every window background shares.
constexpr int kCaptionHeight = 25;    // the caption strip covers rows 0 .. 24
constexpr int kBarTop = 105;          // the orange bar, rows 105 .. 133
constexpr int kBarBottom = 134;       // first row below the bar
constexpr int kBottomStripTop = 526;  // the scan window's light strip along the bottom

constexpr int kScanWindowWidth = 786;
constexpr int kScanWindowHeight = 557;

// The main window: the left column of page selectors, the content area right of it where the
// pages take turns (the largest reaches row 528), and the bottom strip below them.
constexpr int kMainWindowWidth = 786;
constexpr int kMainWindowHeight = 557;
constexpr int kMainCaptionWidth = 681;
constexpr int kSelectorColumnRight = 210;  // the column's edge line; content from the next column
constexpr int kMainBottomStripTop = 530;

// A page selector's pictures: the four stand down the left from (7, 134), 35 rows apart, so
// each one's last row lies under the next one's first.
constexpr int kSelectorWidth = 199;
constexpr int kSelectorHeight = 36;
constexpr int kSelectorLeft = 7;
constexpr int kSelectorTops[] = {134, 169, 204, 239};

// The scan page's pictures.
constexpr int kScanHeadingWidth = 269;
constexpr int kScanHeadingHeight = 38;
constexpr int kCheckMarkSize = 16;
constexpr int kSeparatorWidth = 267;
constexpr int kSeparatorHeight = 1;

// The three-state image buttons of the caption, and the row both windows place them at.
constexpr int kImageButtonWidth = 28;
constexpr int kImageButtonHeight = 15;
constexpr int kImageButtonTop = 6;

// The main window's pages, in the order of their selectors from the top.
enum class Page { Scan, Restore, Settings, Records };

enum class ImageButtonKind { Minimise, Exit };
// The element index of a three-state image button.
enum class ImageButtonState { Normal = 0, Hover = 1, Pressed = 2 };

// The scan window's background, 786 x 557: frame, banner with the tool icon, name and slogan,
// the orange bar for the status line, white content with an orange header bar over each of
// the four lists (the header texts are labels), and the light bottom strip.
void paintScanWindowBackground(Surface& surface, int dpi = kBaseDpi);

// The main window's background, 786 x 557: frame, the same banner, the orange bar across the
// width (`LabelTip` lies on it), the light column for the page selectors, white content where
// the pages go, and the light bottom strip for the home-page link, the advertisement line and
// the version (all three labels).
void paintMainWindowBackground(Surface& surface, int dpi = kBaseDpi);

// One picture of a page selector, 199 x 36: the page's icon and name on a grey tile, or,
// selected, on an orange tile with a white circled arrow at the right end. The name is part
// of the picture.
void paintPageSelector(Surface& surface, Page page, bool selected, int dpi = kBaseDpi);

// The scan page's heading, 269 x 38, on the page's white: a magnifier and "待扫描的项目:".
void paintScanHeading(Surface& surface, int dpi = kBaseDpi);
// The green check mark beside each of the scan page's categories, 16 x 16, on white.
void paintCheckMark(Surface& surface, int dpi = kBaseDpi);
// The scan page's separator line, 267 x 1, fading out toward both ends.
void paintSeparatorLine(Surface& surface, int dpi = kBaseDpi);

// The caption strip, `width` x 25, for a window that places it at (32, 0): 700 in the scan
// window, 681 in the main window.
void paintCaptionStrip(Surface& surface, int width, int dpi = kBaseDpi);

// One picture of a caption button, 28 x 15, for a window that places it at row 6: a white
// cross on red tones (exit) or a white bar on blue tones (minimise).
void paintImageButton(Surface& surface, ImageButtonKind kind, ImageButtonState state, int dpi = kBaseDpi);

// Building blocks of the window backgrounds, which the main window's background shares. Each
// paints over what the surface holds (a surface already at the scale of `dpi`), across the
// surface's width; columns and rows given are in 96-DPI pixels.
// The frame line around the surface.
void paintWindowFrame(Surface& surface, int dpi = kBaseDpi);
// The banner from row 0 to the orange bar: caption band, icon, product name and slogan.
void paintBanner(Surface& surface, int dpi = kBaseDpi);
// The orange bar between `left` and `right`, rows kBarTop .. kBarBottom - 1, and the soft shade
// it casts on the content below.
void paintOrangeBar(Surface& surface, int left, int right, int dpi = kBaseDpi);
// An orange header bar over a list, its lower edge on the list's top.
void paintHeaderBar(Surface& surface, const Rect& rect, int dpi = kBaseDpi);
// The light strip from row `top` to the bottom of the surface.
void paintBottomStrip(Surface& surface, int top, int dpi = kBaseDpi);

}  // namespace tarnwick::skin
