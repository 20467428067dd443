#include "controls/win32/command_factory_win.h"

#include <stdexcept>

#include "controls/command_widget.h"
#include "platform/win32/forms_win.h"

namespace tarnwick {
namespace {

class CommandButtonWindow final : public CommandWidget<forms::HwndWidget<forms::Button>> {
 public:
  CommandButtonWindow(const FormControl& definition, std::unique_ptr<ButtonWindow> window)
      : CommandWidget(definition), window_(std::move(window)) {
    attach(window_->hwnd());
    connect();
  }

 private:
  Command& control() const override { return window_->control(); }
  // The click runs inside the button's own window procedure, which stops every exception at
  // its boundary; the toolkit hands a handler's failure to its message loop's caller instead.
  void raiseClick() override {
    try {
      CommandWidget::raiseClick();
    } catch (...) {
      forms::deferHandlerFailure(std::current_exception());
    }
  }

  std::unique_ptr<ButtonWindow> window_;
};

}  // namespace

std::unique_ptr<forms::Widget> Win32CommandFactory::create(const forms::HostedControlSite& site) {
  const FormControl& d = site.definition;
  auto window = ButtonWindow::create(reinterpret_cast<HWND>(site.parentWindow), nextId_++,
                                     Rect{d.left, d.top, d.left + d.width, d.top + d.height}, d.properties, colors_);
  if (!window) throw std::runtime_error("the button \"" + d.name + "\" could not be created");
  return std::make_unique<CommandButtonWindow>(d, std::move(window));
}

}  // namespace tarnwick
