#pragma once
// A command button on the raster surface with the in-memory host, and a recorder of the events
// it raises, shared by the control's tests.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "controls/command.h"
#include "platform/form_definition.h"
#include "platform/memory/memory_button_host.h"
#include "platform/memory/raster_surface.h"

namespace tarnwick::testing {

class EventLog : public CommandEvents {
 public:
  void onClick() override { log.push_back("Click"); }
  void onKeyDown(int16_t& keyCode, int16_t& shift) override {
    log.push_back("KeyDown " + std::to_string(keyCode));
    if (keyDownCode) keyCode = *keyDownCode;
  }
  void onKeyPress(int16_t& keyAscii) override { log.push_back("KeyPress " + std::to_string(keyAscii)); }
  void onKeyUp(int16_t& keyCode, int16_t& shift) override { log.push_back("KeyUp " + std::to_string(keyCode)); }
  void onMouseDown(int16_t& button, int16_t& shift, float& x, float& y) override {
    log.push_back(mouse("MouseDown", button, shift, x, y));
  }
  void onMouseMove(int16_t& button, int16_t& shift, float& x, float& y) override {
    log.push_back(mouse("MouseMove", button, shift, x, y));
    if (mouseMoveButton) button = *mouseMoveButton;
  }
  void onMouseUp(int16_t& button, int16_t& shift, float& x, float& y) override {
    log.push_back(mouse("MouseUp", button, shift, x, y));
  }
  void onMouseOut() override { log.push_back("MouseOut"); }

  std::vector<std::string> log;
  // What a handler writes back into KeyCode (in KeyDown) or Button (in MouseMove).
  std::optional<int16_t> keyDownCode;
  std::optional<int16_t> mouseMoveButton;

 private:
  static std::string mouse(const char* name, int16_t b, int16_t s, float x, float y) {
    return std::string(name) + " " + std::to_string(b) + " " + std::to_string(s) + " " +
           std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y));
  }
};

class ButtonTest : public ::testing::Test {
 protected:
  ButtonTest() { button.setEvents(&events); }

  // Loads the given settings (plus an empty caption unless one is given) and sizes the control.
  void make(int width, int height, PropertyBag settings = {}) {
    if (!settings.find("Caption")) settings.set("Caption", std::string());
    button.load(settings);
    host.area = {0, 0, static_cast<double>(width), static_cast<double>(height)};
    button.resize(width, height);
  }
  static PropertyBag bag(std::initializer_list<std::pair<const char*, PropertyValue>> values) {
    PropertyBag b;
    for (const auto& [k, v] : values) b.set(k, v);
    return b;
  }
  Color at(int x, int y) const {
    int64_t c = surface.getPixel(x, y);
    EXPECT_GE(c, 0) << "(" << x << ", " << y << ") is outside the surface";
    return static_cast<Color>(c);
  }
  std::vector<Color> image() const { return surface.pixels(); }
  Color face() const { return button.model().palette.FaceColor; }

  RasterSurface surface;
  MemoryButtonHost host;
  FixedSystemColors colors;
  Command button{surface, host, colors};
  EventLog events;
};

// Text for colours in failure messages.
inline std::string rgbText(Color c) {
  return "RGB(" + std::to_string(colorRed(c)) + "," + std::to_string(colorGreen(c)) + "," +
         std::to_string(colorBlue(c)) + ")";
}

}  // namespace tarnwick::testing
