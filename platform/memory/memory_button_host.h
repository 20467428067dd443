#pragma once
// A host without a window: it records what the control asks of it and lets a test place the
// pointer, so the state machine and the painting can be driven headless.
#include <map>
#include <string>
#include <vector>

#include "platform/button_host.h"

namespace tarnwick {

// The classic Windows button colours unless a test sets others; read at each call, like the
// platform's, so a test can change the scheme under a running control.
class FixedSystemColors final : public SystemColors {
 public:
  FixedSystemColors();
  Color sysColor(int index) const override;
  void set(int index, Color color) { colors_[index] = color; }

 private:
  std::map<int, Color> colors_;
};

class MemoryButtonHost final : public ButtonHost {
 public:
  void startLeaveTimer() override { timerRunning = true; ++timerStarts; }
  void stopLeaveTimer() override { timerRunning = false; }
  ClientPoint cursorInClient() override { return cursor; }
  ClientArea clientArea() override { return area; }
  void setWindowShape(const WindowShape& s) override { shape = s; ++shapesGiven; }
  void enableWindow(bool enabled) override { windowEnabled = enabled; }
  void moveFocus(bool forward) override { focusMoves.push_back(forward); }
  void imageChanged() override { ++imageChanges; }
  void presentNow() override { ++presents; }
  bool isDefaultButton() override { return defaultButton; }
  void setAccessKey(const std::string& key) override { accessKey = key; }
  void propertyChanged(const char* name) override { changedProperties.emplace_back(name); }
  bool designMode() override { return inDesigner; }
  uint64_t windowHandle() override { return handle; }
  FontSpec ambientFont() override { return containerFont; }

  bool timerRunning = false;
  int timerStarts = 0;
  ClientPoint cursor{-100, -100};
  ClientArea area;
  WindowShape shape;
  int shapesGiven = 0;
  bool windowEnabled = true;
  std::vector<bool> focusMoves;  // true for forward
  int imageChanges = 0;
  int presents = 0;
  bool defaultButton = false;
  std::string accessKey;
  std::vector<std::string> changedProperties;
  bool inDesigner = false;
  uint64_t handle = 0;
  FontSpec containerFont{"Tahoma", 9.0, false, false};
};

}  // namespace tarnwick
