#pragma once
// The program's colours (0x00BBGGRR, as the window definitions store them) for GDI.
#include <windows.h>

#include "platform/surface.h"

namespace tarnwick {

// GDI reads a set top byte as a palette reference, which none of the program's colours means.
inline COLORREF colorref(Color c) { return static_cast<COLORREF>(c & 0xFFFFFF); }

}  // namespace tarnwick
