/*
 * Implements the command button control. It fills the CommandModel with defaults or reads it from
 * a property bag, writes it back, and turns host notifications into state changes, repaints and
 * raised events. Sizing goes through resizeProcedure, which sets the client size, the caption and
 * focus rectangles and the window shape, then repaints; each repaint calls PaintButton with the
 * stored ButtonState. Mouse, keyboard and double-click paths all lead into mouseDownRow,
 * mouseUpRow and clickProcedure, so LastButton and LastKey decide whether a release becomes a
 * click. Most property setters store the value, derive the palette again where a colour source
 * changed, repaint and report the change to the host.
 */
#include "controls/command.h"

#include "controls/paint_button.h"

namespace tarnwick {
namespace {

// Virtual key codes that keyDown and keyUp compare against their keyCode.
constexpr int kKeyReturn = 13;
constexpr int kKeySpace = 32;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;

// Saved-settings defaults that do not depend on the system or the container.
constexpr int64_t kDefaultButtonType = 1;
constexpr int64_t kDefaultXpType = 1;
constexpr int64_t kDefaultColorScheme = 1;
constexpr const char* kDefaultCaption = "wwbutton";
constexpr Color kDefaultRectcolor = rgb(250, 195, 88);
constexpr int16_t kDefaultPercent = 16;
constexpr Color kDefaultMidColor = rgb(116, 200, 115);
constexpr Color kDefaultEndColor = rgb(215, 246, 215);
constexpr Color kDefaultMouseMoveMidColor = rgb(53, 163, 51);
constexpr Color kDefaultMouseMoveEndColor = rgb(245, 252, 244);
constexpr Color kDefaultMouseDownMidColor = rgb(132, 208, 133);
constexpr Color kDefaultMouseDownEndColor = 0;
constexpr Color kDefaultOfficeXpFillColor = rgb(222, 222, 160);
constexpr Color kDefaultOfficeXpFrameColor = rgb(188, 188, 66);
constexpr Color kDefaultOfficeXpMousemoveFillColor = rgb(220, 220, 186);
constexpr Color kDefaultOfficeXpMousemoveFrameColor = rgb(127, 128, 1);

// Accepts a stored integer only as a 24-bit RGB value. Anything negative or above 0xFFFFFF, such
// as 0x1000000, makes loading fail with a FormError that names the key.
Color readColor(const PropertyBag& bag, const char* key, Color defaultValue) {
  int64_t v = bag.readInteger(key, defaultValue);
  if (v < 0 || v > 0xFFFFFF) throw FormError(0, std::string("the value of \"") + key + "\" is not a colour");
  return static_cast<Color>(v);
}

// The selectors ButtonType, XpType and ColorScheme are stored as 32-bit values, so the int64_t
// default is narrowed to match before the read.
int32_t readSelector(const PropertyBag& bag, const char* key, int64_t defaultValue) {
  return bag.readIntegerAs<int32_t>(key, static_cast<int32_t>(defaultValue));
}

// Colours are written as int64_t, so the value and its default share the property type that
// readColor reads back.
PropertyValue colorValue(Color c) { return static_cast<int64_t>(c); }

}  // namespace

// The model's properties are still zero here. DerivePalette runs anyway, so the palette holds the
// system colours (ColorScheme 0 falls to the default branch) before initNew or load.
Command::Command(Surface& surface, ButtonHost& host, const SystemColors& colors)
    : surface_(surface), host_(host), colors_(colors) {
  m_.LastButton = 1;
  m_.TextRectDown.left = 2;
  m_.TextRectDown.top = 2;
  DerivePalette(m_, colors_);
}

// ---- Lifecycle ----

void Command::initNew(std::string_view instanceName) {
  // Back and fore colours follow the system button colours. A button placed in a designer takes
  // its instance name as caption, whereas load falls back to kDefaultCaption. Nothing is sized or
  // painted here.
  m_.BackColor = colors_.sysColor(kColorButtonFace);
  m_.ForeColor = colors_.sysColor(kColorButtonText);
  m_.Enabled = true;
  m_.Font = surface_.font();
  m_.ButtonType = kDefaultButtonType;
  m_.XpType = kDefaultXpType;
  m_.Caption = std::string(instanceName);
  m_.ColorScheme = kDefaultColorScheme;
  m_.ShowFocusRect = true;
  m_.rectcolor = kDefaultRectcolor;
  m_.Percent = kDefaultPercent;
  m_.MidColor = kDefaultMidColor;
  m_.EndColor = kDefaultEndColor;
  m_.MouseMoveMidColor = kDefaultMouseMoveMidColor;
  m_.MouseMoveEndColor = kDefaultMouseMoveEndColor;
  m_.MouseDownMidColor = kDefaultMouseDownMidColor;
  m_.MouseDownEndColor = kDefaultMouseDownEndColor;
  m_.OfficeXpFillColor = kDefaultOfficeXpFillColor;
  m_.OfficeXpFrameColor = kDefaultOfficeXpFrameColor;
  m_.OfficeXpMousemoveFillColor = kDefaultOfficeXpMousemoveFillColor;
  m_.OfficeXpMousemoveFrameColor = kDefaultOfficeXpMousemoveFrameColor;
  m_.ButtonState = kStateUp;
}

void Command::load(const PropertyBag& bag) {
  // The order in load matters. ButtonType, ColorScheme, BackColor and ForeColor must be in the
  // model before DerivePalette reads them, and the window is enabled and the font set before the
  // first paint below.
  m_.BackColor = readColor(bag, "BackColor", colors_.sysColor(kColorButtonFace));
  m_.ForeColor = readColor(bag, "ForeColor", colors_.sysColor(kColorButtonText));
  m_.Enabled = bag.readBool("Enabled", true);
  m_.Font = bag.readFont("Font", host_.ambientFont());
  bag.readInteger("hWnd", 0);  // kept in the format, never applied
  m_.ButtonType = readSelector(bag, "ButtonType", kDefaultButtonType);
  m_.XpType = readSelector(bag, "XpType", kDefaultXpType);
  m_.Caption = bag.readString("Caption", kDefaultCaption);
  m_.ColorScheme = readSelector(bag, "ColorScheme", kDefaultColorScheme);
  m_.ShowFocusRect = bag.readBool("ShowFocusRect", true);
  host_.enableWindow(m_.Enabled);
  surface_.setFont(m_.Font);
  DerivePalette(m_, colors_);
  updateAccessKey();
  // Read after the palette so that stored colours win over what the scheme wrote.
  m_.rectcolor = readColor(bag, "rectcolor", kDefaultRectcolor);
  m_.Percent = bag.readIntegerAs<int16_t>("Percent", kDefaultPercent);
  m_.MidColor = readColor(bag, "MidColor", kDefaultMidColor);
  m_.EndColor = readColor(bag, "EndColor", kDefaultEndColor);
  m_.MouseMoveEndColor = readColor(bag, "MouseMoveEndColor", kDefaultMouseMoveEndColor);
  m_.MouseMoveMidColor = readColor(bag, "MouseMoveMidColor", kDefaultMouseMoveMidColor);
  m_.MouseDownEndColor = readColor(bag, "MouseDownEndColor", kDefaultMouseDownEndColor);
  m_.MouseDownMidColor = readColor(bag, "MouseDownMidColor", kDefaultMouseDownMidColor);
  m_.OfficeXpFillColor = readColor(bag, "OfficeXpFillColor", kDefaultOfficeXpFillColor);
  m_.OfficeXpFrameColor = readColor(bag, "OfficeXpFrameColor", kDefaultOfficeXpFrameColor);
  m_.OfficeXpMousemoveFillColor = readColor(bag, "OfficeXpMousemoveFillColor", kDefaultOfficeXpMousemoveFillColor);
  m_.OfficeXpMousemoveFrameColor = readColor(bag, "OfficeXpMousemoveFrameColor", kDefaultOfficeXpMousemoveFrameColor);
  m_.ButtonState = kStateUp;
  // If no resize has run yet, ClientHeight is 0 and PaintButton returns without drawing; the look
  // first appears when resize repaints.
  paint(kStateUp, true);
}

void Command::save(PropertyBag& bag) {
  // Each key is written with the same default that load reads it with, system colours and the
  // ambient font included.
  bag.write("BackColor", colorValue(m_.BackColor), colorValue(colors_.sysColor(kColorButtonFace)));
  bag.write("ForeColor", colorValue(m_.ForeColor), colorValue(colors_.sysColor(kColorButtonText)));
  bag.write("Enabled", m_.Enabled, true);
  bag.write("Font", m_.Font, host_.ambientFont());
  // hWnd is always written as 0 against a default of 0; load reads it and drops it.
  bag.write("hWnd", int64_t{0}, int64_t{0});
  bag.write("ButtonType", int64_t{m_.ButtonType}, kDefaultButtonType);
  bag.write("XpType", int64_t{m_.XpType}, kDefaultXpType);
  bag.write("Caption", m_.Caption, std::string(kDefaultCaption));
  bag.write("ColorScheme", int64_t{m_.ColorScheme}, kDefaultColorScheme);
  bag.write("ShowFocusRect", m_.ShowFocusRect, true);
  bag.write("rectcolor", colorValue(m_.rectcolor), colorValue(kDefaultRectcolor));
  bag.write("Percent", int64_t{m_.Percent}, int64_t{kDefaultPercent});
  bag.write("MidColor", colorValue(m_.MidColor), colorValue(kDefaultMidColor));
  bag.write("EndColor", colorValue(m_.EndColor), colorValue(kDefaultEndColor));
  bag.write("MouseMoveMidColor", colorValue(m_.MouseMoveMidColor), colorValue(kDefaultMouseMoveMidColor));
  bag.write("MouseMoveEndColor", colorValue(m_.MouseMoveEndColor), colorValue(kDefaultMouseMoveEndColor));
  bag.write("MouseDownMidColor", colorValue(m_.MouseDownMidColor), colorValue(kDefaultMouseDownMidColor));
  bag.write("MouseDownEndColor", colorValue(m_.MouseDownEndColor), colorValue(kDefaultMouseDownEndColor));
  bag.write("OfficeXpFillColor", colorValue(m_.OfficeXpFillColor), colorValue(kDefaultOfficeXpFillColor));
  bag.write("OfficeXpFrameColor", colorValue(m_.OfficeXpFrameColor), colorValue(kDefaultOfficeXpFrameColor));
  bag.write("OfficeXpMousemoveFillColor", colorValue(m_.OfficeXpMousemoveFillColor),
            colorValue(kDefaultOfficeXpMousemoveFillColor));
  bag.write("OfficeXpMousemoveFrameColor", colorValue(m_.OfficeXpMousemoveFrameColor),
            colorValue(kDefaultOfficeXpMousemoveFrameColor));
}

// The scale size is kept for mouseMove's bounds check as well as for resizeProcedure.
void Command::resize(double scaleWidth, double scaleHeight) {
  scaleWidth_ = scaleWidth;
  scaleHeight_ = scaleHeight;
  resizeProcedure();
}

void Command::resizeProcedure() {
  // rnd rounds halves to even: a scale height of 22.5 gives 22, and 23.5 gives 24.
  m_.ClientHeight = rnd(scaleHeight_);
  m_.ClientWidth = rnd(scaleWidth_);
  // Both caption rectangles span the whole client area. TextRectDown keeps the left and top of 2
  // set in the constructor, which shifts the pressed caption.
  m_.TextRectUp.right = m_.TextRectDown.right = m_.ClientWidth;
  m_.TextRectUp.bottom = m_.TextRectDown.bottom = m_.ClientHeight;
  // The focus rectangle is inset 2 pixels on every side: a 75 x 23 client gives {2, 2, 73, 21}.
  m_.FocusRect = {2, 2, m_.ClientWidth - 2, m_.ClientHeight - 2};
  // The surface must have its new size before the shape is built and the repaint runs, since both
  // work from ClientWidth and ClientHeight.
  surface_.resize(m_.ClientWidth, m_.ClientHeight);
  m_.ButtonRegion = BuildRegion(m_);
  host_.setWindowShape(m_.ButtonRegion);
  repaint();
}

void Command::ambientChanged() { repaint(); }

bool Command::paint(int state, bool force) { return PaintButton(m_, surface_, host_, state, force); }

void Command::updateAccessKey() {
  // An empty accessKey_ means the caption has no marker; the host is told either way.
  accessKey_ = UpdateAccessKey(m_.Caption);
  host_.setAccessKey(accessKey_);
}

// ---- Input state machine ----

void Command::mouseDownRow(int16_t button, int16_t shift, float x, float y) {
  // LastButton is recorded for every button, right included, so clickProcedure can later tell a
  // right click apart and leave the look alone.
  m_.LastButton = static_cast<uint8_t>(button);
  // A right press neither changes ButtonState nor repaints. The event is raised after the repaint,
  // so a handler sees the pressed look already drawn.
  if (button != kRightButton) {
    m_.ButtonState = kStateDown;
    repaint();
  }
  events_->onMouseDown(button, shift, x, y);
}

void Command::mouseUpRow(int16_t button, int16_t shift, float x, float y) {
  // Mirrors mouseDownRow: only a release of a button other than the right one returns the look to
  // up.
  if (button != kRightButton) {
    m_.ButtonState = kStateUp;
    repaint();
  }
  events_->onMouseUp(button, shift, x, y);
}

// These host entry points add the Enabled check. The keyboard and double-click paths reach the row
// methods through their own checks.
void Command::mouseDown(int16_t button, int16_t shift, float x, float y) {
  if (m_.Enabled) mouseDownRow(button, shift, x, y);
}

void Command::mouseUp(int16_t button, int16_t shift, float x, float y) {
  if (m_.Enabled) mouseUpRow(button, shift, x, y);
}

void Command::click() {
  if (m_.Enabled) clickProcedure();
}

void Command::accessKeyPressed() { clickProcedure(); }

// The click procedure. The released look reaches the screen before the window's handler runs,
// so the button does not look held however long the handler takes.
void Command::clickProcedure() {
  // Only a left-button click redraws. ButtonState goes up, and presentNow pushes the image to the
  // screen before onClick runs.
  if (m_.LastButton == kLeftButton) {
    m_.ButtonState = kStateUp;
    repaint();
    host_.presentNow();
  }
  // onClick is raised whatever LastButton is; after a right click the look stays as mouseUpRow
  // left it.
  events_->onClick();
}

void Command::doubleClick() {
  // A left double click is replayed as a synthetic left press at (1, 1) with kShiftMask, so the
  // button shows pressed as for a mouse down. A double click with any other last button is
  // ignored.
  if (m_.Enabled && m_.LastButton == kLeftButton) mouseDownRow(kLeftButton, kShiftMask, 1, 1);
}

void Command::mouseMove(int16_t button, int16_t shift, float x, float y) {
  // Only moves with no button (0) or just the left button (1) go on. A sum such as 3 (left plus
  // right), any right or middle button, or a disabled control stops here.
  if (!(button < kRightButton && m_.Enabled)) return;
  // The leave timer starts before the bounds test, so even a move reported outside the scale area
  // arms timer1Tick, which ends the hover.
  host_.startLeaveTimer();
  // Bounds are in scale units and inclusive: an x equal to scaleWidth_ still counts as inside.
  if (x < 0 || y < 0 || x > scaleWidth_ || y > scaleHeight_) return;
  events_->onMouseMove(button, shift, x, y);
  if (button == kLeftButton) {
    // This paint is unforced, and PaintButton skips it while state and caption are unchanged.
    // Dragging with the left button held therefore repaints only when the look first turns down.
    paint(kStateDown, false);
  } else if (!m_.IsHover) {
    // Only the first button-free move after the hover began repaints; IsHover keeps later moves
    // from painting.
    m_.IsHover = true;
    paint(kStateUp, true);
  }
}

void Command::timer1Tick() {
  // Polled while the leave timer runs. A cursor on the client edge, where x equals left + width,
  // still counts as inside.
  ClientPoint p = host_.cursorInClient();
  ClientArea a = host_.clientArea();
  if (p.x < a.left || p.y < a.top || p.x > a.left + a.width || p.y > a.top + a.height) {
    // On leaving, the timer stops first so the exit is reported once, and the forced up paint
    // removes the hover frame.
    host_.stopLeaveTimer();
    events_->onMouseOut();
    m_.IsHover = false;
    paint(kStateUp, true);
  }
}

void Command::gotFocus() {
  // The focus marks are drawn from HasFocus (filtered by ShowFocusRect in PaintButton), so both
  // focus changes force a repaint.
  m_.HasFocus = true;
  repaint();
}

void Command::lostFocus() {
  m_.HasFocus = false;
  repaint();
}

void Command::keyDown(int16_t keyCode, int16_t shift) {
  if (!m_.Enabled) return;
  // The handler gets references to this call's keyCode and shift. A key it rewrites is the one
  // recorded and acted on below, so changing Space to 0 suppresses the press.
  events_->onKeyDown(keyCode, shift);
  // Only the low byte is kept; keyUp compares it with kKeySpace to decide whether a release
  // clicks.
  m_.LastKey = static_cast<uint8_t>(keyCode & 0xFF);
  // Space shows the press now and clicks on release in keyUp. Right and Down move focus forward;
  // Left and Up move it back.
  if (keyCode == kKeySpace)
    mouseDownRow(kLeftButton, kShiftMask, 1, 1);
  else if (keyCode == kKeyReturn)
    // Our windows have no default button: Enter runs the focused one, as Space does on release.
    clickProcedure();
  else if (keyCode == kKeyRight || keyCode == kKeyDown)
    host_.moveFocus(true);
  else if (keyCode == kKeyLeft || keyCode == kKeyUp)
    host_.moveFocus(false);
}

void Command::keyPress(int16_t keyAscii) {
  if (m_.Enabled) events_->onKeyPress(keyAscii);
}

void Command::keyUp(int16_t keyCode, int16_t shift) {
  if (!m_.Enabled) return;
  events_->onKeyUp(keyCode, shift);
  // A click needs Space as both the last key pressed and the key released. Space down, then
  // another key down, then Space up leaves LastKey as that other key, and no click follows.
  if (m_.LastKey == kKeySpace && keyCode == kKeySpace) {
    mouseUpRow(kLeftButton, kShiftMask, 1, 1);
    // LastButton is forced to left after the release, so clickProcedure redraws the up look and
    // presents it whatever mouse button was pressed last.
    m_.LastButton = kLeftButton;
    clickProcedure();
  }
}

// ---- Properties ----

void Command::setColorProperty(Color& field, Color value, const char* name) {
  // The shared path for the gradient and Office XP colours. None of them feed DerivePalette, so
  // storing, repainting and notifying is enough.
  field = value;
  repaint();
  changed(name);
}

void Command::setBackColor(Color value) {
  m_.BackColor = value;
  // BackColor feeds the palette in ColorScheme 2, and ForeColor becomes TextColor in every scheme
  // but 3, so the palette is derived again before the repaint.
  DerivePalette(m_, colors_);
  repaint();
  changed("BackColor");
}

void Command::setForeColor(Color value) {
  m_.ForeColor = value;
  DerivePalette(m_, colors_);
  repaint();
  changed("ForeColor");
}

void Command::setColorScheme(int32_t value) {
  m_.ColorScheme = value;
  // Deriving again can overwrite stored colours. Scheme 3 writes the four Office XP colours, and
  // the default scheme with ButtonType 4 writes the six gradient colours.
  DerivePalette(m_, colors_);
  repaint();
  changed("ColorScheme");
}

void Command::setPercent(int16_t value) {
  m_.Percent = value;
  // For an out-of-range value the CommandError is thrown before the repaint and the change notice,
  // so neither happens.
  if (value < 0 || value > 100)
    throw CommandError(kErrorInvalidPropertyValue, "Invalid property value: Percent must be between 0 and 100");
  repaint();
  changed("Percent");
}

void Command::setMidColor(Color v) { setColorProperty(m_.MidColor, v, "MidColor"); }
void Command::setEndColor(Color v) { setColorProperty(m_.EndColor, v, "EndColor"); }
void Command::setMouseMoveMidColor(Color v) { setColorProperty(m_.MouseMoveMidColor, v, "MouseMoveMidColor"); }
void Command::setMouseMoveEndColor(Color v) { setColorProperty(m_.MouseMoveEndColor, v, "MouseMoveEndColor"); }
void Command::setMouseDownMidColor(Color v) { setColorProperty(m_.MouseDownMidColor, v, "MouseDownMidColor"); }
void Command::setMouseDownEndColor(Color v) { setColorProperty(m_.MouseDownEndColor, v, "MouseDownEndColor"); }
void Command::setOfficeXpFillColor(Color v) { setColorProperty(m_.OfficeXpFillColor, v, "OfficeXpFillColor"); }
void Command::setOfficeXpFrameColor(Color v) { setColorProperty(m_.OfficeXpFrameColor, v, "OfficeXpFrameColor"); }
void Command::setOfficeXpMousemoveFillColor(Color v) {
  setColorProperty(m_.OfficeXpMousemoveFillColor, v, "OfficeXpMousemoveFillColor");
}
void Command::setOfficeXpMousemoveFrameColor(Color v) {
  setColorProperty(m_.OfficeXpMousemoveFrameColor, v, "OfficeXpMousemoveFrameColor");
}

void Command::setXpType(int32_t value) {
  // XpType is read only by the painter, not by DerivePalette, so a repaint is enough.
  m_.XpType = value;
  repaint();
  changed("XpType");
}

void Command::setShowFocusRect(bool value) {
  m_.ShowFocusRect = value;
  repaint();
  changed("ShowFocusRect");
}

void Command::setEnabled(bool value) {
  m_.Enabled = value;
  host_.enableWindow(value);
  // resizeProcedure, not just repaint, follows so that the shape and the enabled or disabled look
  // are rebuilt together.
  resizeProcedure();
  changed("Enabled");
}

// Fonts are values here: the control keeps its own copy, so changing it cannot reach into a
// font object some other window still holds.
void Command::setFont(const FontSpec& value) {
  m_.Font = value;
  surface_.setFont(m_.Font);
  repaint();
  changed("Font");
}

void Command::setButtonType(int32_t value) {
  m_.ButtonType = value;
  // The palette is derived first so the glass values below win. In the default scheme
  // DerivePalette has already written its own grey gradient for type 4, which these replace.
  DerivePalette(m_, colors_);
  if (value == 4) {
    // The glass style's own blue palette, winning over what the scheme just wrote.
    m_.Percent = 53;
    m_.MidColor = rgb(124, 171, 255);
    m_.EndColor = rgb(191, 211, 255);
    m_.MouseMoveMidColor = rgb(157, 203, 255);
    m_.MouseMoveEndColor = rgb(209, 231, 255);
    m_.MouseDownMidColor = rgb(100, 153, 255);
    m_.MouseDownEndColor = rgb(191, 211, 255);
  }
  // The window shape depends on ButtonType (3, 4, 8 and 9 lose their corners), hence
  // resizeProcedure rather than a plain repaint.
  resizeProcedure();
  changed("ButtonType");
}

void Command::setCaption(const std::string& value) {
  m_.Caption = value;
  // The access key follows the caption, so it is recomputed before the repaint and the notice.
  updateAccessKey();
  repaint();
  changed("Caption");
}

void Command::setRectcolor(Color value) { m_.rectcolor = value; }

void Command::setHWnd(uint64_t) {
  if (host_.designMode())
    throw CommandError(kErrorSetNotPermitted, "Can't set the property: hWnd is read-only");
  throw CommandError(kErrorSetNotSupportedAtRunTime, "Property not supported at run time: hWnd is read-only");
}

}  // namespace tarnwick
