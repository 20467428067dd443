#include <string>

#include "platform/win32/toolkit_internal_win.h"
#include "platform/win32/wide_win.h"

namespace tarnwick::forms {
namespace {

// The system's check box, in the colours of its definition.
class Win32CheckBox final : public HwndWidget<CheckBox> {
 public:
  Win32CheckBox(const FormControl& d, const ControlSpec& spec)
      : HwndWidget<CheckBox>(d), spec_(spec), caption_(spec.caption), brush_(CreateSolidBrush(colorref(spec.backColor))) {}
  using HwndWidget<CheckBox>::attach;
  bool checked() const override {
    return hwnd_ && SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  void setChecked(bool checked) override {
    if (hwnd_) SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  std::string caption() const override { return caption_; }
  void setCaption(const std::string& caption) override {
    caption_ = caption;
    if (hwnd_) SetWindowTextW(hwnd_, toWide(caption).c_str());
  }
  void notify(UINT code) override {
    if (code == BN_CLICKED && onClick) onClick();
  }
  HBRUSH controlColor(HDC dc) override {
    SetTextColor(dc, colorref(spec_.foreColor));
    SetBkColor(dc, colorref(spec_.backColor));
    return brush_.get();
  }

 private:
  ControlSpec spec_;
  std::string caption_;
  UniqueHbrush brush_;
};

}  // namespace

void buildCheckBox(const ControlSite& site) {
  auto check = std::make_unique<Win32CheckBox>(site.definition, site.spec);
  check->attach(site.createWindow(L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0, nullptr));
  SendMessageW(check->hwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(site.toolkit.font(site.spec.font)), FALSE);
  check->setChecked(site.spec.checked);
  Win32Node* node = check.get();
  site.adopt(std::move(check), node);
}

}  // namespace tarnwick::forms
