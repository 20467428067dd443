#pragma once
// Owning wrappers for the GDI objects the drawing code holds, and a guard that puts back what
// SelectObject replaced. A failed creation leaves an empty (invalid) wrapper behind.
#include <windows.h>

#include "platform/unique_handle.h"

namespace tarnwick {

struct GdiObjectCloser {
  void operator()(HGDIOBJ h) const noexcept { DeleteObject(h); }
};
struct IconCloser {
  void operator()(HICON h) const noexcept { DestroyIcon(h); }
};
struct DcCloser {
  void operator()(HDC h) const noexcept { DeleteDC(h); }
};

using UniqueHbrush = UniqueHandle<HBRUSH, GdiObjectCloser>;
using UniqueHpen = UniqueHandle<HPEN, GdiObjectCloser>;
using UniqueHfont = UniqueHandle<HFONT, GdiObjectCloser>;
using UniqueHbitmap = UniqueHandle<HBITMAP, GdiObjectCloser>;
using UniqueHrgn = UniqueHandle<HRGN, GdiObjectCloser>;
using UniqueMemoryDc = UniqueHandle<HDC, DcCloser>;
using UniqueHicon = UniqueHandle<HICON, IconCloser>;

class SelectGuard {
 public:
  SelectGuard(HDC dc, HGDIOBJ object) noexcept : dc_(dc), old_(SelectObject(dc, object)) {}
  ~SelectGuard() {
    if (old_) SelectObject(dc_, old_);
  }
  SelectGuard(const SelectGuard&) = delete;
  SelectGuard& operator=(const SelectGuard&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace tarnwick
