#pragma once
// The program's icon: the banner's tool icon filling its square. Windows wants it with an
// alpha channel (the window and taskbar icon made at run time, the .ico file the executable
// embeds) while the Surface port knows only opaque colours, so the icon is painted twice, on
// black and on white: where the two agree the pixel is opaque, and how far they differ tells
// its opacity.
#include <cstdint>
#include <vector>

#include "platform/surface.h"

namespace tarnwick::skin {

// The sizes the program and its .ico file carry: small (caption, taskbar), large (Alt+Tab,
// desktop) and extra large.
constexpr int kProgramIconSizes[] = {16, 32, 48};

// The icon, `size` x `size`, on `ground`.
void paintProgramIcon(Surface& surface, int size, Color ground);

// The icon's pixels as 0xAARRGGBB with straight (not premultiplied) alpha, row by row from the
// top, as the icon images of Windows hold them. `scratch` is any surface; it is resized and
// painted over.
std::vector<uint32_t> programIconArgb(Surface& scratch, int size);

}  // namespace tarnwick::skin
