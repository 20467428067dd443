#include "controls/win32/command_factory_win.h"

#include <stdexcept>

#include "controls/command_widget.h"
#include "platform/win32/forms_win.h"

namespace tarnwick {
namespace {

// The button as the toolkit's widget. Its Click needs no guard here: it runs inside the button's
// window procedure, which hands a failing handler's exception to the toolkit's next message loop
// call, as the toolkit's own windows do.
class CommandButtonWindow final : public CommandWidget<forms::HwndWidget<forms::Button>> {
 public:
  CommandButtonWindow(const FormControl& definition, std::unique_ptr<ButtonWindow> window)
      : CommandWidget(definition), window_(std::move(window)) {
    attach(window_->hwnd());
    connect();
  }
  void setPlacement(const forms::Placement* placement) override {
    HwndWidget::setPlacement(placement);
    window_->setPlacement(placement);
  }
  void dpiChanged() override { window_->dpiChanged(); }

 private:
  Command& control() const override { return window_->control(); }

  std::unique_ptr<ButtonWindow> window_;
};

}  // namespace

std::unique_ptr<forms::Widget> Win32CommandFactory::create(const forms::HostedControlSite& site) {
  const FormControl& d = site.definition;
  auto window = ButtonWindow::create(reinterpret_cast<HWND>(site.parentWindow), nextId_++,
                                     Rect{d.left, d.top, d.left + d.width, d.top + d.height}, d.properties, colors_, site.dpi);
  if (!window) throw std::runtime_error("the button \"" + d.name + "\" could not be created");
  return std::make_unique<CommandButtonWindow>(d, std::move(window));
}

}  // namespace tarnwick
