#include "platform/win32/toolkit_internal_win.h"

namespace tarnwick::forms {
namespace {

// A plain area of one colour that holds controls; tab stops run into it and out of it. Its
// controls get their windows when it is first on the screen: the pages of a window that take
// turns in one place cost nothing at start beyond the page shown.
class Win32Panel final : public HwndWidget<Panel>, public Container {
 public:
  Win32Panel(const ControlSite& site)
      : HwndWidget<Panel>(site.definition),
        toolkit_(site.toolkit),
        form_(site.form),
        parent_(site.container),
        fontSpec_(site.spec.font),
        backColor_(site.spec.backColor) {
    font_ = toolkit_.font(fontSpec_, form_.dpi());
    childrenMade_ = false;
  }
  void dpiChanged() override { font_ = toolkit_.font(fontSpec_, form_.dpi()); }
  HWND containerWindow() const override { return hwnd_; }
  int dpi() const override { return form_.dpi(); }
  Point placeOrigin() const override {
    const Point outer = parent_.placeOrigin();
    const Rect place = bounds();
    return Point{outer.x + place.left, outer.y + place.top};
  }
  // Its controls are placed from its own place at scales where rounding depends on it.
  void setBounds(const Rect& b) override {
    if (form_.dpi() == kBaseDpi) return HwndWidget<Panel>::setBounds(b);
    const std::vector<Rect> before = childPlaces();
    HwndWidget<Panel>::setBounds(b);
    placeChildren(before);
  }
  void paintBackground(HDC dc, const RECT& area) override { fillRect(dc, area, backColor_); }
  void paintBeneath(HDC dc, const RECT& place) override { fillRect(dc, place, backColor_); }
  void setVisible(bool visible) override {
    HwndWidget<Panel>::setVisible(visible);
    if (visible && !childrenMade_ && parent_.childrenMade() && form_.onScreen()) makeChildren();
  }
  void containerShown() override {
    if (!childrenMade_ && visible()) makeChildren();
  }
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = 0;
    if (containerMessage(form_, message, wParam, lParam, result)) return result;
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }

 private:
  Win32Toolkit& toolkit_;
  Win32Form& form_;
  Container& parent_;
  FontSpec fontSpec_;
  Color backColor_;
};

}  // namespace

Container& buildPanel(const ControlSite& site) {
  auto panel = std::make_unique<Win32Panel>(site);
  site.createWindow(kPanelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, panel.get());
  Win32Panel& p = *panel;
  site.adopt(std::move(panel), &p);
  return p;
}

}  // namespace tarnwick::forms
