#include <algorithm>

#include "platform/win32/toolkit_internal_win.h"

#include <windowsx.h>

namespace tarnwick::forms {

Rect Container::toDevice(const Rect& place) const {
  const int d = dpi();
  return d == kBaseDpi ? place : placeAtDpi(place, placeOrigin(), d);
}

Rect Container::toPlace(const Rect& device) const {
  const int d = dpi();
  return d == kBaseDpi ? device : placeFromDpi(device, placeOrigin(), d);
}

std::vector<Rect> Container::childPlaces() const {
  std::vector<Rect> places;
  places.reserve(children_.size());
  for (const Win32Node* child : children_) {
    const auto* widget = dynamic_cast<const Widget*>(child);
    places.push_back(widget ? widget->bounds() : Rect{});
  }
  return places;
}

void Container::placeChildren(const std::vector<Rect>& before) {
  for (size_t i = 0; i < children_.size() && i < before.size(); ++i) {
    if (!children_[i]->hwnd()) continue;  // a control without a window keeps its place unscaled
    if (auto* widget = dynamic_cast<Widget*>(children_[i])) widget->setBounds(before[i]);
  }
}

void Container::paintBehind(HDC dc, const RECT& area, const Win32Node* above) {
  paintBackground(dc, area);
  auto it = std::find(children_.begin(), children_.end(), above);
  if (it == children_.end()) return;
  size_t first = static_cast<size_t>(it - children_.begin()) + 1;
  for (size_t i = children_.size(); i-- > first;) {
    Win32Node* n = children_[i];
    if (!n->hwnd()) {
      n->paintOnContainer(dc, area);
      continue;
    }
    if (!hasStyle(n->hwnd(), WS_VISIBLE)) continue;
    const RECT place = childRect(n->hwnd());
    RECT overlap{};
    if (IntersectRect(&overlap, &place, &area)) n->paintBeneath(dc, place);
  }
}

void Container::makeChildren() {
  childrenMade_ = true;
  // A copy: a control made now does not change the list, but its handlers might.
  const std::vector<Win32Node*> children = children_;
  for (Win32Node* child : children) child->containerShown();
}

void Container::paintOwnArea(HDC dc, const RECT& area) {
  paintBackground(dc, area);
  // The controls it draws itself, the lowest first; the windows above them paint themselves.
  for (size_t i = children_.size(); i-- > 0;) {
    if (!children_[i]->hwnd()) children_[i]->paintOnContainer(dc, area);
  }
}

bool Container::containerMessage(Win32Form& form, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND:
      if (Win32Node* n = lParam ? form.nodeFor(reinterpret_cast<HWND>(lParam)) : nullptr) {
        n->notify(HIWORD(wParam));
        result = 0;
        return true;
      }
      return false;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      if (Win32Node* n = form.nodeFor(reinterpret_cast<HWND>(lParam))) {
        if (HBRUSH brush = n->controlColor(reinterpret_cast<HDC>(wParam))) {
          result = reinterpret_cast<LRESULT>(brush);
          return true;
        }
      }
      return false;
    // A control without a menu of its own passes the request to its parent.
    case WM_CONTEXTMENU:
      if (Win32Node* n = form.nodeFor(reinterpret_cast<HWND>(wParam))) {
        if (n->contextMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
          result = 0;
          return true;
        }
      }
      return false;
    // A list made to pass its keys first (LBS_WANTKEYBOARDINPUT): -2 when they were used, -1 for
    // the list's own handling.
    case WM_VKEYTOITEM:
      if (Win32Node* n = form.nodeFor(reinterpret_cast<HWND>(lParam))) {
        result = n->keyDown(LOWORD(wParam)) ? -2 : -1;
        return true;
      }
      return false;
    case WM_GETFONT:
      result = reinterpret_cast<LRESULT>(font_);
      return true;
    // Forms and panels paint their whole background themselves, without an erase first.
    case WM_ERASEBKGND:
      result = 1;
      return true;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(containerWindow(), &ps);
      paintOwnArea(dc, ps.rcPaint);
      EndPaint(containerWindow(), &ps);
      result = 0;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace tarnwick::forms
