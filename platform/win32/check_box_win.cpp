/*
 * Wraps the system BUTTON check box as a CheckBox whose colours come from its spec. Its window is
 * made either while the form is built or, when makeAtBuild declines, later, once it is visible and
 * its container has made its children; until then the place, visibility and enabled state wait in
 * unmade_. Check state and caption are kept in fields as well, so they can be read and set at any
 * time and are applied when the window appears.
 */
#include <string>

#include "platform/win32/toolkit_internal_win.h"
#include "platform/win32/wide_win.h"

namespace tarnwick::forms {
namespace {

// The system's check box, in the colours of its definition.
class Win32CheckBox final : public HwndWidget<CheckBox> {
 public:
  Win32CheckBox(const ControlSite& site)
      : HwndWidget<CheckBox>(site.definition),
        toolkit_(site.toolkit),
        form_(site.form),
        container_(site.container),
        spec_(site.spec),
        caption_(site.spec.caption),
        checked_(site.spec.checked),
        brush_(CreateSolidBrush(colorref(site.spec.backColor))) {
    const FormControl& c = site.definition;
    font_ = toolkit_.font(spec_.font, form_.dpi());
    if (makeAtBuild(site)) {
      attach(site.createWindow(L"BUTTON", kStyle, 0, nullptr));
      made(font_);
    } else {
      unmade_ = Unmade{site.spec.visible, site.spec.enabled, Rect{c.left, c.top, c.left + c.width, c.top + c.height}};
    }
  }
  bool checked() const override {
    // Without a window, the last value given to setChecked, or the spec's, is the answer.
    if (unmade_) return checked_;
    return hwnd_ && SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  void setChecked(bool checked) override {
    checked_ = checked;
    if (hwnd_) SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  std::string caption() const override { return caption_; }
  void setCaption(const std::string& caption) override {
    caption_ = caption;
    if (hwnd_) SetWindowTextW(hwnd_, toWide(caption).c_str());
  }
  void notify(UINT code) override {
    // Reached through the container's WM_COMMAND handling, which passes on the notification code.
    if (code == BN_CLICKED && onClick) onClick();
  }
  void dpiChanged() override {
    font_ = toolkit_.font(spec_.font, form_.dpi());
    if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
  }
  // Answers the container's WM_CTLCOLORSTATIC and WM_CTLCOLORBTN; the brush lives as long as the
  // check box, so the system may keep using it.
  HBRUSH controlColor(HDC dc) override {
    SetTextColor(dc, colorref(spec_.foreColor));
    SetBkColor(dc, colorref(spec_.backColor));
    return brush_.get();
  }

 private:
  static constexpr DWORD kStyle = BS_AUTOCHECKBOX | WS_TABSTOP;
  void made(HFONT font) {
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(hwnd_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  void unmadeChanged(const Rect&) override {
    if (unmade_->visible && container_.childrenMade()) makeWindow();
  }
  void containerShown() override {
    if (unmade_ && unmade_->visible) makeWindow();
  }
  void makeWindow() {
    // Copied first, because reset destroys the state it was read from.
    const Unmade state = *unmade_;
    unmade_.reset();
    attach(createLaterWindow(container_, *this, L"BUTTON", kStyle, 0, nullptr, caption_, state.bounds, state.visible,
                             state.enabled));
    // Registers the new window with the form, so its messages find this node.
    form_.adoptWindow(*this);
    made(font_);
  }

  Win32Toolkit& toolkit_;
  Win32Form& form_;
  Container& container_;
  ControlSpec spec_;
  std::string caption_;
  bool checked_;  // while it has no window
  HFONT font_ = nullptr;
  UniqueHbrush brush_;
};

}  // namespace

void buildCheckBox(const ControlSite& site) {
  auto check = std::make_unique<Win32CheckBox>(site);
  Win32Node* node = check.get();
  site.adopt(std::move(check), node);
}

}  // namespace tarnwick::forms
