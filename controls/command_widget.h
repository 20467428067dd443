#pragma once
// The command button as the forms toolkit's Button: what a window's logic touches of it (the
// caption, Enabled and Click) goes to the control itself, so the look, the window state and
// the saved settings follow. Each toolkit supplies the widget base that places and shows it
// (HwndWidget on Win32, HeadlessWidget in tests) and the control it hosts.
#include <string>

#include "controls/command.h"
#include "platform/forms.h"

namespace tarnwick {

template <typename Base>
class CommandWidget : public Base {
 public:
  using Base::Base;

  std::string caption() const override { return control().caption(); }
  void setCaption(const std::string& caption) override { control().setCaption(caption); }
  bool enabled() const override { return control().enabled(); }
  void setEnabled(bool enabled) override { control().setEnabled(enabled); }

 protected:
  virtual Command& control() const = 0;
  // Once the control exists: its Click becomes the widget's onClick.
  void connect() { control().setEvents(&relay_); }
  void raiseClick() {
    if (this->onClick) this->onClick();
  }

 private:
  struct Relay final : CommandEvents {
    explicit Relay(CommandWidget& widget) : owner(widget) {}
    void onClick() override { owner.raiseClick(); }
    CommandWidget& owner;
  };
  Relay relay_{*this};
};

}  // namespace tarnwick
