#pragma once
// The colours of the skin, in one place so that both windows' pictures agree: a light warm
// banner, an orange bar and orange header bars, white content, a light strip along the bottom,
// and the caption buttons in their red and blue tones.
#include "platform/surface.h"

namespace tarnwick::skin::palette {

// The outer frame: one dark orange-brown line around the whole window.
constexpr Color kFrame = rgb(170, 92, 34);

// The banner: near white under the caption, warming toward the orange bar.
constexpr Color kBannerTop = rgb(255, 255, 255);
constexpr Color kBannerCaption = rgb(254, 249, 242);  // where the caption strip ends
constexpr Color kBannerBottom = rgb(253, 234, 210);
// Faint rings behind the tool icon; barely there, so the banner stays calm.
constexpr Color kBannerGlow = rgb(255, 255, 255);
constexpr Color kBannerRing = rgb(246, 214, 178);

// The panel under the scan window's counts: lighter than the banner around it.
constexpr Color kPanelTop = rgb(255, 255, 255);
constexpr Color kPanelBottom = rgb(255, 250, 244);
constexpr Color kPanelBorder = rgb(240, 210, 176);

// The product name and the slogan.
constexpr Color kNameText = rgb(212, 98, 12);
constexpr Color kNameShadow = rgb(255, 255, 255);
constexpr Color kSloganText = rgb(122, 96, 74);

// The orange bar and the header bars: white text sits on them, so they stay deep enough.
constexpr Color kBarHighlight = rgb(255, 186, 100);
constexpr Color kBarTop = rgb(250, 146, 44);
constexpr Color kBarBottom = rgb(228, 104, 10);
constexpr Color kBarEdge = rgb(188, 82, 6);
constexpr Color kHeaderTop = rgb(251, 152, 52);
constexpr Color kHeaderBottom = rgb(232, 110, 16);
constexpr Color kHeaderBorder = rgb(204, 94, 12);
constexpr Color kHeaderHighlight = rgb(255, 202, 140);

// The content area and the soft shade the orange bar casts on it.
constexpr Color kContent = rgb(255, 255, 255);
constexpr Color kBarShade = rgb(228, 206, 182);
constexpr Color kRule = rgb(236, 226, 214);

// The strip along the bottom, where the advertisement line and the links sit.
constexpr Color kStripTop = rgb(250, 247, 243);
constexpr Color kStripBottom = rgb(240, 233, 224);
constexpr Color kStripLine = rgb(226, 214, 200);

// The main window's left column, where the page selectors stand: the bottom strip's warm
// light grey, with the strip's line between it and the content.
constexpr Color kColumnTop = rgb(248, 245, 241);
constexpr Color kColumnBottom = rgb(239, 232, 223);

// A page selector: a grey tile normally; selected, the orange of the header bars with white
// text and a white circled arrow.
constexpr Color kSelectorTop = rgb(253, 252, 251);
constexpr Color kSelectorBottom = rgb(226, 222, 217);
constexpr Color kSelectorBorder = rgb(200, 192, 182);
constexpr Color kSelectorHighlight = rgb(255, 255, 255);
constexpr Color kSelectorText = rgb(58, 54, 50);
constexpr Color kSelectedText = rgb(255, 255, 255);
constexpr Color kSelectedTextShadow = rgb(176, 72, 0);

// The scan page: the heading's words, the rule under it, the separator and the check marks.
constexpr Color kHeadingText = rgb(196, 88, 8);
constexpr Color kSeparator = rgb(222, 206, 188);
constexpr Color kCheckLight = rgb(120, 206, 90);
constexpr Color kCheck = rgb(46, 160, 60);
constexpr Color kCheckDark = rgb(24, 112, 38);

// Caption buttons: tile top, tile bottom, border, for normal, hover and pressed.
struct TileColors {
  Color top;
  Color bottom;
  Color border;
};
constexpr TileColors kExitTiles[3] = {
    {rgb(242, 160, 150), rgb(222, 110, 98), rgb(186, 84, 74)},
    {rgb(255, 118, 96), rgb(226, 40, 24), rgb(166, 26, 14)},
    {rgb(150, 58, 42), rgb(106, 30, 20), rgb(78, 20, 12)},
};
constexpr TileColors kMinimiseTiles[3] = {
    {rgb(204, 214, 228), rgb(160, 178, 202), rgb(126, 144, 170)},
    {rgb(118, 176, 250), rgb(40, 112, 222), rgb(26, 78, 170)},
    {rgb(46, 78, 146), rgb(22, 46, 102), rgb(14, 30, 74)},
};
constexpr Color kButtonSign = rgb(255, 255, 255);
constexpr Color kButtonSignShadow = rgb(0, 0, 0);

// The tool icon: registry blocks in blue, a steel magnifier with an orange grip.
constexpr Color kBlockTop = rgb(168, 212, 252);
constexpr Color kBlockLeft = rgb(64, 136, 224);
constexpr Color kBlockRight = rgb(34, 92, 186);
constexpr Color kBlockEdge = rgb(24, 64, 140);
constexpr Color kLensRimLight = rgb(196, 204, 214);
constexpr Color kLensRimDark = rgb(92, 102, 118);
constexpr Color kLensGlass = rgb(226, 242, 255);
constexpr Color kLensGlassDeep = rgb(190, 218, 242);
constexpr Color kGripLight = rgb(255, 170, 70);
constexpr Color kGripDark = rgb(206, 90, 8);
constexpr Color kIconShadow = rgb(120, 70, 20);

// The page icons share the tool icon's blues and steel; the restore arrow is green like the
// check marks, the screwdriver's handle orange like the magnifier's grip.
constexpr Color kDiskLabelTop = rgb(255, 255, 255);
constexpr Color kDiskLabelBottom = rgb(222, 230, 240);
constexpr Color kDiskLabelLine = rgb(150, 184, 228);
constexpr Color kSteelLight = rgb(236, 240, 245);
constexpr Color kInfoGlyph = rgb(255, 255, 255);

}  // namespace tarnwick::skin::palette
