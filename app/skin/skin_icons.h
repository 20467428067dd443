#pragma once
// Icons drawn with the skin helpers, at any size: the same drawing serves the banner's large
// icon and the small one beside the caption.
#include "platform/surface.h"

namespace tarnwick::skin {

// The program's tool icon, registry blocks under a magnifier, in the square of `size` pixels
// whose top-left corner is (left, top). Drawn over what the surface holds.
void paintToolIcon(Surface& surface, double left, double top, double size);

}  // namespace tarnwick::skin
