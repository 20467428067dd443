#pragma once
// The skin pictures of the windows, drawn at start-up on a Surface: each function sizes the
// surface to its picture and paints all of it, whatever the surface held before, and paints
// the same pixels every time.
//
// The pictures fit together: the caption strip and the caption buttons repeat exactly the
// banner pixels they cover at the places the windows give them, so they sit on the background
// without a seam. Texts that the windows show as labels (the caption, the status line, the
// column headers, the counts) are not part of any picture.
#include "platform/surface.h"

namespace tarnwick::skin {

// Rows every window background shares.
constexpr int kCaptionHeight = 25;    // the caption strip covers rows 0 .. 24
constexpr int kBarTop = 105;          // the orange bar, rows 105 .. 133
constexpr int kBarBottom = 134;       // first row below the bar
constexpr int kBottomStripTop = 526;  // the light strip along the bottom, to the last row

constexpr int kScanWindowWidth = 786;
constexpr int kScanWindowHeight = 557;

// The three-state image buttons of the caption, and the row both windows place them at.
constexpr int kImageButtonWidth = 28;
constexpr int kImageButtonHeight = 15;
constexpr int kImageButtonTop = 6;

enum class ImageButtonKind { Minimise, Exit };
// The element index of a three-state image button.
enum class ImageButtonState { Normal = 0, Hover = 1, Pressed = 2 };

// The scan window's background, 786 x 557: frame, banner with the tool icon, name and slogan,
// the orange bar for the status line, white content with an orange header bar over each of
// the four lists (the header texts are labels), and the light bottom strip.
void paintScanWindowBackground(Surface& surface);

// The caption strip, `width` x 25, for a window that places it at (32, 0): 700 in the scan
// window, 681 in the main window.
void paintCaptionStrip(Surface& surface, int width);

// One picture of a caption button, 28 x 15, for a window that places it at row 6: a white
// cross on red tones (exit) or a white bar on blue tones (minimise).
void paintImageButton(Surface& surface, ImageButtonKind kind, ImageButtonState state);

// Building blocks of the window backgrounds, which the main window's background shares. Each
// paints over what the surface holds, across the surface's width.
// The frame line around the surface.
void paintWindowFrame(Surface& surface);
// The banner from row 0 to the orange bar: caption band, icon, product name and slogan.
void paintBanner(Surface& surface);
// The orange bar between `left` and `right`, rows kBarTop .. kBarBottom - 1, and the soft shade
// it casts on the content below.
void paintOrangeBar(Surface& surface, int left, int right);
// An orange header bar over a list, its lower edge on the list's top.
void paintHeaderBar(Surface& surface, const Rect& rect);
// The light strip from kBottomStripTop to the bottom of the surface.
void paintBottomStrip(Surface& surface);

}  // namespace tarnwick::skin
