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

// The sizes the program and its .ico file carry: the small icon (caption, taskbar) and the
// large one (Alt+Tab, desktop) at every display scale from 100 % to 200 % in steps of 25 %,
// 16 .. 32 and 32 .. 64 pixels. Each is painted at its own size, so the system finds the one
// it wants and never shrinks a larger one.
constexpr int kProgramIconSizes[] = {16, 20, 24, 28, 32, 40, 48, 56, 64};

// The icon, `size` x `size`, on `ground`.
void paintProgramIcon(Surface& surface, int size, Color ground);

// The icon's pixels as 0xAARRGGBB with straight (not premultiplied) alpha, row by row from the
// top, as the icon images of Windows hold them. `scratch` is any surface; it is resized and
// painted over.
std::vector<uint32_t> programIconArgb(Surface& scratch, int size);

}  // namespace tarnwick::skin
