#include "platform/win32/toolkit_internal_win.h"

namespace tarnwick::forms {
namespace {

// A plain area of one colour that holds controls; tab stops run into it and out of it. Its
// controls get their windows when it is first on the screen: the pages of a window that take
// turns in one place cost nothing at start beyond the page shown.
class Win32Panel final : public HwndWidget<Panel>, public Container {
 public:
  Win32Panel(const FormControl& d, const ControlSpec& spec, Win32Form& form, Container& parent, HFONT font)
      : HwndWidget<Panel>(d), form_(form), parent_(parent), backColor_(spec.backColor) {
    font_ = font;
    childrenMade_ = false;
  }
  HWND containerWindow() const override { return hwnd_; }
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
  Win32Form& form_;
  Container& parent_;
  Color backColor_;
};

}  // namespace

Container& buildPanel(const ControlSite& site) {
  auto panel = std::make_unique<Win32Panel>(site.definition, site.spec, site.form, site.container,
                                            site.toolkit.font(site.spec.font));
  site.createWindow(kPanelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, panel.get());
  Win32Panel& p = *panel;
  site.adopt(std::move(panel), &p);
  return p;
}

}  // namespace tarnwick::forms
