#pragma once
// The command button every window of the program uses: a self-painted control with its saved
// properties, palette, window shape, access key and input state machine. The host (a real
// child window, or the in-memory host in tests) turns its notifications into calls of the
// notification methods below; the control answers through ButtonHost and paints on Surface.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "controls/command_model.h"
#include "platform/button_host.h"
#include "platform/form_definition.h"
#include "platform/surface.h"

namespace tarnwick {

// The numbered errors a property setter raises to its caller.
constexpr int kErrorInvalidPropertyValue = 380;
constexpr int kErrorSetNotSupportedAtRunTime = 382;
constexpr int kErrorSetNotPermitted = 387;

class CommandError : public std::runtime_error {
 public:
  CommandError(int number, const std::string& message) : std::runtime_error(message), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// What the control raises to the window that holds it. Parameters are references: a handler
// may change KeyCode or Button, and the control goes on with the changed value.
class CommandEvents {
 public:
  virtual ~CommandEvents() = default;
  virtual void onClick() {}
  virtual void onKeyDown(int16_t& keyCode, int16_t& shift) {}
  virtual void onKeyPress(int16_t& keyAscii) {}
  virtual void onKeyUp(int16_t& keyCode, int16_t& shift) {}
  virtual void onMouseDown(int16_t& button, int16_t& shift, float& x, float& y) {}
  virtual void onMouseMove(int16_t& button, int16_t& shift, float& x, float& y) {}
  virtual void onMouseUp(int16_t& button, int16_t& shift, float& x, float& y) {}
  virtual void onMouseOut() {}
};

// Mouse buttons as the events report them (a sum while several are held during a move).
constexpr int16_t kLeftButton = 1;
constexpr int16_t kRightButton = 2;
constexpr int16_t kMiddleButton = 4;
// Shift states.
constexpr int16_t kShiftMask = 1;
constexpr int16_t kCtrlMask = 2;
constexpr int16_t kAltMask = 4;

class Command {
 public:
  // Creation: the control starts with a palette derived from the system scheme and all
  // properties zero until initNew or load gives it its settings.
  Command(Surface& surface, ButtonHost& host, const SystemColors& colors);
  // Termination: the window shape goes with the window; nothing else is held.
  ~Command() = default;
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  void setEvents(CommandEvents* events) { events_ = events ? events : &noEvents_; }

  // ---- Lifecycle ----
  // A new instance placed in a designer: the new-instance defaults, the caption its name.
  void initNew(std::string_view instanceName);
  // Built from a window definition. Throws FormError for a value of the wrong type.
  void load(const PropertyBag& bag);
  void save(PropertyBag& bag);
  // The host's client size in its scale; fractional sizes are rounded, halves to even.
  void resize(double scaleWidth, double scaleHeight);
  // The container changed an ambient property, such as which button is its default.
  void ambientChanged();

  // ---- Notifications from the host ----
  void mouseDown(int16_t button, int16_t shift, float x, float y);
  void mouseUp(int16_t button, int16_t shift, float x, float y);
  void click();
  void doubleClick();
  void mouseMove(int16_t button, int16_t shift, float x, float y);
  void timer1Tick();
  void gotFocus();
  void lostFocus();
  void keyDown(int16_t keyCode, int16_t shift);
  void keyPress(int16_t keyAscii);
  void keyUp(int16_t keyCode, int16_t shift);
  void accessKeyPressed();

  // ---- Properties ----
  Color backColor() const { return m_.BackColor; }
  void setBackColor(Color value);
  Color foreColor() const { return m_.ForeColor; }
  void setForeColor(Color value);
  int16_t percent() const { return m_.Percent; }
  // Throws CommandError 380 for a value outside 0..100, which stays stored all the same.
  void setPercent(int16_t value);
  Color midColor() const { return m_.MidColor; }
  void setMidColor(Color value);
  Color endColor() const { return m_.EndColor; }
  void setEndColor(Color value);
  Color mouseMoveMidColor() const { return m_.MouseMoveMidColor; }
  void setMouseMoveMidColor(Color value);
  Color mouseMoveEndColor() const { return m_.MouseMoveEndColor; }
  void setMouseMoveEndColor(Color value);
  Color mouseDownMidColor() const { return m_.MouseDownMidColor; }
  void setMouseDownMidColor(Color value);
  Color mouseDownEndColor() const { return m_.MouseDownEndColor; }
  void setMouseDownEndColor(Color value);
  Color officeXpFillColor() const { return m_.OfficeXpFillColor; }
  void setOfficeXpFillColor(Color value);
  Color officeXpFrameColor() const { return m_.OfficeXpFrameColor; }
  void setOfficeXpFrameColor(Color value);
  Color officeXpMousemoveFillColor() const { return m_.OfficeXpMousemoveFillColor; }
  void setOfficeXpMousemoveFillColor(Color value);
  Color officeXpMousemoveFrameColor() const { return m_.OfficeXpMousemoveFrameColor; }
  void setOfficeXpMousemoveFrameColor(Color value);
  bool enabled() const { return m_.Enabled; }
  void setEnabled(bool value);
  bool showFocusRect() const { return m_.ShowFocusRect; }
  void setShowFocusRect(bool value);
  const FontSpec& font() const { return m_.Font; }
  void setFont(const FontSpec& value);
  int32_t buttonType() const { return m_.ButtonType; }
  void setButtonType(int32_t value);
  int32_t colorScheme() const { return m_.ColorScheme; }
  void setColorScheme(int32_t value);
  int32_t xpType() const { return m_.XpType; }
  void setXpType(int32_t value);
  const std::string& caption() const { return m_.Caption; }
  void setCaption(const std::string& value);
  Color rectcolor() const { return m_.rectcolor; }
  // Takes effect at the next paint; setting it repaints nothing.
  void setRectcolor(Color value);
  uint64_t hWnd() const { return host_.windowHandle(); }
  // Never succeeds: CommandError 387 in a designer, 382 when the program runs.
  void setHWnd(uint64_t value);

  // The current state, for hosts and tests.
  const CommandModel& model() const { return m_; }
  const std::string& accessKey() const { return accessKey_; }
  // PaintButton on this control's surface.
  bool paint(int state, bool force);

 private:
  void repaint() { paint(m_.ButtonState, true); }
  void changed(const char* name) { host_.propertyChanged(name); }
  void resizeProcedure();
  void updateAccessKey();
  void clickProcedure();
  void mouseDownRow(int16_t button, int16_t shift, float x, float y);
  void mouseUpRow(int16_t button, int16_t shift, float x, float y);
  void setColorProperty(Color& field, Color value, const char* name);

  CommandModel m_;
  Surface& surface_;
  ButtonHost& host_;
  const SystemColors& colors_;
  CommandEvents noEvents_;
  CommandEvents* events_ = &noEvents_;
  std::string accessKey_;
  double scaleWidth_ = 0;
  double scaleHeight_ = 0;
};

}  // namespace tarnwick
