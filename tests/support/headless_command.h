#pragma once
// The command button in the headless forms toolkit: the real control on a raster surface and
// the in-memory host, so window tests load the definitions' button settings exactly as the
// program does and a disabled button refuses clicks by its own state.
#include <memory>

#include "controls/command.h"
#include "controls/command_widget.h"
#include "platform/memory/headless_forms.h"
#include "platform/memory/memory_button_host.h"
#include "platform/memory/raster_surface.h"

namespace tarnwick::testing {

class HeadlessCommandButton final : public CommandWidget<forms::HeadlessWidget<forms::Button>> {
 public:
  HeadlessCommandButton(const forms::HostedControlSite& site, const SystemColors& colors)
      : CommandWidget(site.definition), command_(surface_, host_, colors) {
    host_.containerFont = site.ambientFont;
    command_.load(site.definition.properties);
    fit();
    connect();
  }

  void setBounds(const Rect& bounds) override {
    CommandWidget::setBounds(bounds);
    fit();
  }

  // A left click as the Win32 window delivers it: press, release, click. False when the user
  // could not click it (hidden, disabled, behind a modal window).
  bool click() {
    if (!reachable()) return false;
    takeFocus();
    command_.mouseDown(kLeftButton, 0, 1, 1);
    command_.mouseUp(kLeftButton, 0, 1, 1);
    command_.click();
    return true;
  }
  Command& command() { return command_; }
  const RasterSurface& surface() const { return surface_; }

 protected:
  // A key the window hands its focused button: down and up, as the Win32 window passes them on.
  void keyPressed(int keyCode, int modifiers) override {
    command_.keyDown(static_cast<int16_t>(keyCode), static_cast<int16_t>(modifiers));
    command_.keyUp(static_cast<int16_t>(keyCode), static_cast<int16_t>(modifiers));
  }

 private:
  Command& control() const override { return command_; }
  void fit() {
    Rect r = bounds();
    host_.area = {0, 0, static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)};
    command_.resize(r.right - r.left, r.bottom - r.top);
  }

  RasterSurface surface_;
  MemoryButtonHost host_;
  mutable Command command_;
};

// Registered for the kind "Command" in window tests.
class HeadlessCommandFactory final : public forms::ControlFactory {
 public:
  std::unique_ptr<forms::Widget> create(const forms::HostedControlSite& site) override {
    return std::make_unique<HeadlessCommandButton>(site, colors);
  }
  FixedSystemColors colors;
};

}  // namespace tarnwick::testing
