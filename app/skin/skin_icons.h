#pragma once
// Icons drawn with the skin helpers, at any size: the same drawing serves the banner's large
// icon, the small one beside the caption, the program icon and the page selectors' icons.
//
// Each paints over what the surface holds, in the square of `size` pixels whose top-left
// corner is (left, top), and reads on light and on orange ground alike. Place and size are in
// 96-DPI pixels, painted at `dpi`; the thinnest rims keep a floor of a fraction of a 96-DPI
// pixel, so a small icon keeps its outline, and scale with it.
#include "platform/dpi.h"
#include "platform/surface.h"

namespace tarnwick::skin {

// The program's tool icon, registry blocks under a magnifier. On the banner it stands on a
// soft shadow and the banner shows through its glass; as the program icon, which the system
// shows on any ground, it has no shadow and solid glass.
void paintToolIcon(Surface& surface, double left, double top, double size, bool onBanner = true,
                   int dpi = kBaseDpi);

// The scan page's icon: the tool icon's magnifier on its own.
void paintMagnifierIcon(Surface& surface, double left, double top, double size, int dpi = kBaseDpi);
// The restore page's icon: a floppy disk with a green arrow turning back.
void paintRestoreIcon(Surface& surface, double left, double top, double size, int dpi = kBaseDpi);
// The settings page's icon: a wrench and a screwdriver crossed.
void paintToolsIcon(Surface& surface, double left, double top, double size, int dpi = kBaseDpi);
// The records page's icon: a white "i" on a blue disc.
void paintInfoIcon(Surface& surface, double left, double top, double size, int dpi = kBaseDpi);

// A green check mark.
void paintCheckIcon(Surface& surface, double left, double top, double size, int dpi = kBaseDpi);

}  // namespace tarnwick::skin
