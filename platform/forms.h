#pragma once
// The forms toolkit: the windows of the program as widgets that a window's logic holds
// references to. One logic class runs on both toolkits: the Win32 one realises the widgets as
// real child windows (each made when it is first on the screen; a decorative picture is drawn
// by its container); the headless one (platform/memory/headless_forms.h) as inspectable
// objects whose clicks, pointer events, timer ticks and message-box answers a test drives.
//
// A window is built from a definition text (platform/form_definition.h) by Forms::loadWindow;
// the logic then looks its controls up by name and kind (Window::get). Definition keys, case
// ignored; colours are integers 0x00BBGGRR (0 .. 0xFFFFFF), fonts font("name", size[, bold]):
//
//   every kind    index      integer >= 0: the control is element `index` of the control
//                            array of its name (ImageExit 0, 1, 2); all elements share a kind
//   every widget  visible    true           enabled  true
//                 caption    ""             the shown text where the kind shows one, and the
//                                           window text of every kind (what screen readers and
//                                           FindWindowEx see)
//   Form          font       font("Tahoma", 8)  the default font of every control inside it
//                 backcolor  0xFFFFFF       under the background picture, where it ends
//                 startposition "owner"     "owner": centred over the owner window, or the
//                                           screen without one; "screen"; "manual": the place
//                                           written in the definition
//                 taskbar    true           a taskbar button with the caption
//   Panel         backcolor  0xFFFFFF       font (for the controls inside)
//   Picture, Image  backcolor 0xFFFFFF      shown where the image does not reach
//                 decorative false          true: the container draws it and the pointer passes
//                                           through (no window of its own: a check mark, a
//                                           heading picture)
//                 tabstop    false          true: a tab stop for the keyboard (a page selector):
//                                           focused, it shows a focus rectangle over its image,
//                                           and Enter or Space clicks it; a click of the pointer
//                                           does not focus it, nor does a window's first focus
//                                           (not with decorative)
//   Label         forecolor 0   backcolor 0xFFFFFF   transparent false (show what lies under
//                 the label instead of backcolor)   font   underline false
//                 wordwrap true (break lines between words at the label's width; false: only
//                 at line ends; either way the label shows what fits in it)
//                 alignment "left" | "right" | "center"
//                 handpointer false (the hand pointer over the label)
//   ListBox       font       tooltip ""
//   CheckBox      forecolor 0   backcolor 0xFFFFFF   font   checked false
//   Timer         interval   0 (milliseconds; 0 never ticks)   enabled true
//   other kinds   made by the ControlFactory registered for the kind, which reads the
//                 control's own settings from the whole property bag; the toolkit applies
//                 `visible` and `index` only.
//
// Only Form and Panel hold controls. Controls written earlier lie above the ones written after
// them (as in a dialog template). Tab visits the shown tab stops (list boxes, check boxes, hosted
// controls, pictures with `tabstop`) in reading order (readingOrder below), a panel's controls
// where the panel stands; a window shown takes the first of them that is not a picture. A key the kind does not know, a value of the wrong type, a
// name used twice or an unknown kind is a FormError.
//
// Lifetime: the Window object owns every widget of the window. close() destroys the screen
// window at once but leaves the objects alive (their setters then change nothing on screen),
// so closing from inside one of the window's own handlers is safe; destroy the Window object
// only when none of its handlers is running (after showModal returns, for example).
// Everything runs on the one user-interface thread.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/form_definition.h"
#include "platform/surface.h"

namespace tarnwick::forms {

// Control names match without regard to ASCII case, as definition keys do.
bool equalsName(std::string_view a, std::string_view b);

// Pointer buttons and modifier keys, as sums (the command button's event values).
enum PointerButton : int { kPointerLeft = 1, kPointerRight = 2, kPointerMiddle = 4 };
enum KeyModifier : int { kModifierShift = 1, kModifierCtrl = 2, kModifierAlt = 4 };
// Keys by their Windows virtual-key codes, as the command button's key events carry them.
enum KeyCode : int {
  kKeyTab = 0x09,
  kKeyReturn = 0x0D,
  kKeyEscape = 0x1B,
  kKeySpace = 0x20,
  kKeyLeft = 0x25,
  kKeyUp = 0x26,
  kKeyRight = 0x27,
  kKeyDown = 0x28,
  kKey1 = 0x31,  // the digits follow on: kKey1 + 3 is 4
  kKeyF4 = 0x73,
};

struct PointerEvent {
  Point position;    // client pixels of the widget that reports it
  int button = 0;    // press and release: the button that changed; move: the buttons held
  int modifiers = 0;
  bool operator==(const PointerEvent&) const = default;
};

// Pointer events of pictures, labels and a window's own surface. A widget that is pressed
// keeps the pointer until every button is up, so the release and the moves in between come to
// it even off its edges. Click follows the release of a left press made on the widget when
// the release is over it too.
struct PointerEvents {
  std::function<void(const PointerEvent&)> onPointerMove;
  std::function<void(const PointerEvent&)> onPointerDown;
  std::function<void(const PointerEvent&)> onPointerUp;
  std::function<void()> onClick;
};

// One entry of a shortcut menu.
struct MenuItem {
  std::string text;
  bool enabled = true;
  bool operator==(const MenuItem&) const = default;
};

// A kind of file offered by the save dialog: "CSV (逗号分隔)" with "*.csv" and "csv".
struct FileType {
  std::string label;
  std::string pattern;
  std::string extension;  // added to a name typed without one
};
struct SaveChoice {
  std::string path;
  size_t type = 0;  // the index of the file type the user picked
};

enum class MessageIcon { Information, Warning, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };
enum class TextAlignment { Left, Right, Center };
// What a taskbar button shows of long work: nothing, work of unknown length, or a share done.
enum class ProgressState { None, Indeterminate, Normal };

// A picture the program paints in code (skin art) and hands to windows and pictures; one image
// may be shown by several pictures. Paint it, then hand it over (again after painting anew).
class Image {
 public:
  virtual ~Image() = default;
  virtual Surface& surface() = 0;
  virtual const Surface& surface() const = 0;
  int width() const { return surface().width(); }
  int height() const { return surface().height(); }
};
using ImagePtr = std::shared_ptr<Image>;

class Control {
 public:
  static constexpr const char* kKind = "control";
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& kind() const { return kind_; }
  const std::string& name() const { return name_; }
  // The element number within its control array, -1 for a control of its own.
  int index() const { return index_; }

 protected:
  explicit Control(const FormControl& definition);

 private:
  std::string kind_;
  std::string name_;
  int index_ = -1;
};

class Widget : public Control {
 public:
  static constexpr const char* kKind = "widget";
  // The widget's own flags: a visible widget inside a hidden panel is still visible().
  virtual bool visible() const = 0;
  virtual void setVisible(bool visible) = 0;
  virtual bool enabled() const = 0;
  virtual void setEnabled(bool enabled) = 0;
  // In the client pixels of the container (the screen for a window).
  virtual Rect bounds() const = 0;
  virtual void setBounds(const Rect& bounds) = 0;
  // Keeps the size.
  void moveTo(int left, int top);

 protected:
  using Control::Control;
};

class Label : public Widget, public PointerEvents {
 public:
  static constexpr const char* kKind = "Label";
  virtual std::string caption() const = 0;
  virtual void setCaption(const std::string& caption) = 0;
  virtual Color foreColor() const = 0;
  virtual void setForeColor(Color color) = 0;
  virtual bool underline() const = 0;
  virtual void setUnderline(bool underline) = 0;
  virtual FontSpec font() const = 0;
  virtual void setFont(const FontSpec& font) = 0;

 protected:
  using Widget::Widget;
};

class ListBox : public Widget {
 public:
  static constexpr const char* kKind = "ListBox";
  virtual void append(const std::string& row) = 0;
  virtual void clear() = 0;
  virtual int count() const = 0;
  // -1 when no row is selected.
  virtual int selectedRow() const = 0;
  // Selects a row (-1: none) without raising onClick. Throws std::out_of_range past the end.
  virtual void selectRow(int row) = 0;
  // Throws std::out_of_range for a row that does not exist.
  virtual std::string rowText(int row) const = 0;
  // Replaces one row's text in place; the selection stays. Throws std::out_of_range as above.
  virtual void setRowText(int row, const std::string& text) = 0;
  // Takes one row out; the rows after it move up and nothing stays selected. Throws
  // std::out_of_range as above.
  virtual void removeRow(int row) = 0;
  // Shown while the pointer rests over the list; empty for none.
  virtual std::string toolTipText() const = 0;
  virtual void setToolTipText(const std::string& text) = 0;
  // Row changes between beginUpdate and the matching endUpdate are painted once, after the last
  // endUpdate; pairs nest. The rows themselves change at once (count and rowText see them).
  virtual void beginUpdate() = 0;
  // Throws std::logic_error without a matching beginUpdate.
  virtual void endUpdate() = 0;
  // The user selected a row (pointer or keyboard).
  std::function<void()> onClick;
  // The user asked for the shortcut menu of the list: a right click (over a row it selects that
  // row first and onClick runs, as a left click would), or the menu key or Shift+F10 while the
  // list has the focus. `at`: where the menu goes, in screen pixels.
  std::function<void(Point at)> onContextMenu;
  // A key went down while the list has the focus, before the list acts on it (arrows, letters):
  // true when the handler used it, so the list does not. `keyCode`: a KeyCode.
  std::function<bool(int keyCode)> onKeyDown;

 protected:
  using Widget::Widget;
};

// Holds the painting of some lists for one scope (beginUpdate here, endUpdate when it ends).
class ListUpdate {
 public:
  explicit ListUpdate(std::vector<ListBox*> lists) : lists_(std::move(lists)) {
    for (ListBox* list : lists_) list->beginUpdate();
  }
  explicit ListUpdate(ListBox& list) : ListUpdate(std::vector<ListBox*>{&list}) {}
  // A destructor must not throw (it may run while another failure unwinds): endUpdate throws
  // only without its beginUpdate, which the constructor made, so a throw here is dropped and
  // the other lists still get theirs.
  ~ListUpdate() noexcept {
    for (ListBox* list : lists_) {
      try {
        list->endUpdate();
      } catch (...) {
      }
    }
  }
  ListUpdate(const ListUpdate&) = delete;
  ListUpdate& operator=(const ListUpdate&) = delete;

 private:
  std::vector<ListBox*> lists_;
};

class CheckBox : public Widget {
 public:
  static constexpr const char* kKind = "CheckBox";
  virtual bool checked() const = 0;
  // Raises nothing.
  virtual void setChecked(bool checked) = 0;
  virtual std::string caption() const = 0;
  virtual void setCaption(const std::string& caption) = 0;
  // The user ticked or cleared the box.
  std::function<void()> onClick;

 protected:
  using Widget::Widget;
};

// What a window's logic uses of a command button; the button itself is a hosted control.
class Button : public Widget {
 public:
  static constexpr const char* kKind = "Button";
  virtual std::string caption() const = 0;
  virtual void setCaption(const std::string& caption) = 0;
  std::function<void()> onClick;

 protected:
  using Widget::Widget;
};

class Picture : public Widget, public PointerEvents {
 public:
  static constexpr const char* kKind = "Picture";
  virtual ImagePtr image() const = 0;
  // Null shows the back colour.
  virtual void setImage(ImagePtr image) = 0;
  // A key went down while this picture (a `tabstop` one) has the focus, before Enter or Space
  // click it: true when the handler used it. `keyCode`: a KeyCode.
  std::function<bool(int keyCode)> onKeyDown;

 protected:
  using Widget::Widget;
};

class Panel : public Widget {
 public:
  static constexpr const char* kKind = "Panel";

 protected:
  using Widget::Widget;
};

class Timer : public Control {
 public:
  static constexpr const char* kKind = "Timer";
  virtual int interval() const = 0;
  // Restarts the count; 0 stops the ticks. Negative values are std::invalid_argument.
  virtual void setInterval(int milliseconds) = 0;
  virtual bool enabled() const = 0;
  // Enabling starts the count anew.
  virtual void setEnabled(bool enabled) = 0;
  // A tick that falls due while this timer's own handler still runs (it yields to the event
  // pump) is dropped, so a long tick handler is never entered twice.
  std::function<void()> onTick;

 protected:
  using Control::Control;
};

class Window : public Widget, public PointerEvents {
 public:
  static constexpr const char* kKind = "Form";

  virtual std::string caption() const = 0;
  virtual void setCaption(const std::string& caption) = 0;
  virtual ImagePtr background() const = 0;
  virtual void setBackground(ImagePtr image) = 0;

  // The display scale the window is laid out at, in dots per inch (96: 100 %). Places and sizes
  // of its controls stay in 96-DPI pixels at every scale; its pictures and background are shown
  // pixel for pixel, so they are painted at this scale (see platform/dpi.h).
  virtual int dpi() const = 0;
  // The window was laid out again at another scale (moved to a display of another scale): its
  // pictures are to be painted anew at dpi().
  std::function<void()> onDpiChanged;

  // Shows the window without waiting; the first showing places it (startposition).
  virtual void show() = 0;
  // Shows the window and returns when it has closed; the owner takes no input meanwhile.
  virtual void showModal() = 0;
  // Destroys the window on screen (see Lifetime above). Closing a closed window does nothing.
  virtual void close() = 0;
  virtual bool closed() const = 0;
  // A close asked for by the system (the taskbar menu, Alt+F4) runs onCloseRequest when one is
  // set, which decides whether to close(); without one the window closes.
  std::function<void()> onCloseRequest;

  virtual void minimize() = 0;
  virtual bool minimized() const = 0;
  // The system minimise and window-menu style bits, so the taskbar button minimises and
  // restores a window without a frame.
  virtual void addMinimizeStyles() = 0;
  // The system's window-move loop, as if the title bar had been pressed with the left button:
  // the window follows the pointer until the button is released, then this returns.
  virtual void beginCaptionDrag() = 0;
  // Moves the keyboard focus to the next (or previous) tab stop, as Tab (Shift+Tab) does.
  virtual void moveFocus(bool forward) = 0;
  // The tab stop with the keyboard focus, or null (none, or one since hidden or disabled).
  virtual Widget* focusedControl() const = 0;
  // Gives a tab stop of this window the focus; false (and nothing changes) for a control that
  // is no tab stop or that the user cannot reach now.
  virtual bool setFocus(Widget& control) = 0;
  // A key went down in the window, wherever its focus is, before the focused control sees it:
  // true when the handler used it, so the control does not. `keyCode`: a KeyCode; `modifiers`:
  // KeyModifier bits. Alt+F4 that no handler uses is a close request (onCloseRequest).
  std::function<bool(int keyCode, int modifiers)> onKeyDown;

  // The taskbar button the user sees for this window is its own, or for a window without one
  // (`taskbar false`, owned by another) its owner's. Long work shows there: Normal with `percent`
  // (0 to 100) done, Indeterminate, or None. Each call reaches another process, so callers send
  // only changes a user can see. What a window put on a button goes when the window closes.
  // Where the system shows no progress on its taskbar, nothing happens.
  virtual void setTaskbarProgress(ProgressState state, int percent = 0) = 0;
  // Flashes that button until the user brings the program to the foreground; nothing while the
  // program is in the foreground already.
  virtual void flashTaskbarButton() = 0;

  // A shortcut menu at `at` (screen pixels), owned by this window; returns once the user has
  // chosen an item (its index) or dismissed the menu (-1). Disabled items cannot be chosen.
  virtual int popupMenu(const std::vector<MenuItem>& items, Point at) = 0;
  // The system's save dialog owned by this window, asking before it replaces a file: the path
  // chosen and the file type picked, or nothing when the user cancelled.
  virtual std::optional<SaveChoice> saveFileDialog(const std::string& suggestedName,
                                                   const std::vector<FileType>& types) = 0;
  // Puts `text` on the clipboard as text, this window its owner; false when the clipboard could
  // not be had (another program holds it open).
  virtual bool setClipboardText(const std::string& text) = 0;

  // A modal message box owned by this window and titled with its caption (the program's name
  // in both of its windows' definitions).
  virtual MessageAnswer messageBox(const std::string& text, MessageIcon icon, MessageButtons buttons) = 0;

  // Typed look-up: the control of that name (and element number, for an array), case ignored.
  // A wrong name, index or kind throws FormError naming the window and the control.
  template <typename T>
  T& get(std::string_view name) const {
    return cast<T>(find(name, -1), name, -1);
  }
  template <typename T>
  T& get(std::string_view name, int index) const {
    return cast<T>(find(name, index), name, index);
  }
  // Every element of a control array, in element order.
  template <typename T>
  std::vector<T*> array(std::string_view name) const;

  const std::vector<Control*>& controls() const { return controls_; }

 protected:
  using Widget::Widget;
  // The implementations list every control they build, in definition order.
  void addControl(Control& control) { controls_.push_back(&control); }

 private:
  Control& find(std::string_view name, int index) const;
  template <typename T>
  T& cast(Control& c, std::string_view name, int index) const {
    if (auto* t = dynamic_cast<T*>(&c)) return *t;
    wrongKind(c, T::kKind);
  }
  [[noreturn]] void wrongKind(const Control& c, const char* wanted) const;

  std::vector<Control*> controls_;
};

template <typename T>
std::vector<T*> Window::array(std::string_view name) const {
  std::vector<T*> out;
  for (int i = 0;; ++i) {
    bool found = false;
    for (Control* c : controls_) {
      if (c->index() == i && equalsName(c->name(), name)) {
        out.push_back(&cast<T>(*c, name, i));
        found = true;
      }
    }
    if (!found) break;
  }
  if (out.empty()) find(name, 0);  // throws with the window's words
  return out;
}

// What the toolkit hands a control of a kind it does not know.
struct HostedControlSite {
  const FormControl& definition;  // kind, name, place in the container, saved settings
  uint64_t parentWindow = 0;      // the container's platform window (0 in the headless toolkit)
  FontSpec ambientFont;           // the container's font
  int dpi = 96;                   // the display scale its window is laid out at
};

// Made by the layer above for its reusable controls (the command button, kind "Command").
// The product must derive from the toolkit's widget base (HwndWidget in the Win32 toolkit,
// HeadlessWidget in the headless one) so the toolkit can place and show it.
class ControlFactory {
 public:
  virtual ~ControlFactory() = default;
  // Throws FormError for settings it cannot read.
  virtual std::unique_ptr<Widget> create(const HostedControlSite& site) = 0;
};

// The toolkit outlives every window it loaded (the windows use its fonts and its clock).
// A two-colour pointer of 32 x 32 pixels as the masks the platform's cursors are made of: rows
// of 4 bytes, the high bit the leftmost pixel. AND 1: the screen shows through; AND 0: XOR 1
// white, 0 black.
struct PointerImage {
  Point hotSpot;
  std::array<uint8_t, 128> andMask{};
  std::array<uint8_t, 128> xorMask{};
};

class Forms {
 public:
  virtual ~Forms() = default;

  // Builds a window and its controls from a definition, hidden. The owner (may be null) is the
  // window it is centred over and that a modal showing disables. Throws FormError.
  virtual std::unique_ptr<Window> loadWindow(std::string_view definition, Window* owner = nullptr) = 0;
  // The display scale a window without an owner opens at (a window with one opens at its
  // owner's dpi()): what its pictures are painted at before it is made.
  virtual int displayDpi() const = 0;
  // A blank image to paint on, for this toolkit's windows and pictures. Unlike the rest of the
  // toolkit, images may be made and painted on another thread (one thread to an image at a
  // time) and then handed to the windows' thread.
  virtual ImagePtr createImage(int width, int height) = 0;
  // The pointer shown over labels with `handpointer`; until one is given, the system's hand.
  virtual void setHandPointer(const PointerImage& image) = 0;
  // Handles every pending event, then returns.
  virtual void doEvents() = 0;
  // Runs `task` on the user-interface thread from whatever message loop runs there next (a
  // doEvents, a modal window, a message box), after the events already pending. The one call of
  // the toolkit that any thread may make: work done on another thread hands its result back
  // through it. A failure of the task is the toolkit's like any handler's. A task still queued
  // when the toolkit goes is dropped unrun.
  virtual void post(std::function<void()> task) = 0;
  // The message loop of a modeless window: returns when the window has closed.
  virtual void runUntilClosed(Window& window) = 0;

  // The factory stays the caller's and must outlive every window built with it.
  void registerControl(std::string kind, ControlFactory& factory);
  ControlFactory* factoryFor(std::string_view kind) const;

 private:
  std::vector<std::pair<std::string, ControlFactory*>> factories_;
};

// The Win32 toolkit; defined in the Windows builds only.
std::unique_ptr<Forms> makeWin32Forms();

// ---- Shared by the toolkits ----

// The toolkit-known settings of one control, read and checked once for both toolkits.
struct ControlSpec {
  bool visible = true;
  bool enabled = true;
  std::string caption;
  FontSpec font;  // the container's unless the control sets its own
  Color foreColor = 0;
  Color backColor = 0xFFFFFF;
  bool transparent = false;
  // A picture that only decorates: its container draws it and it takes no pointer input, so it
  // costs no window of its own.
  bool decorative = false;
  bool tabStop = false;  // a picture the keyboard visits
  bool underline = false;
  bool wordWrap = true;
  TextAlignment alignment = TextAlignment::Left;
  bool handPointer = false;
  std::string toolTip;
  bool checked = false;
  int interval = 0;
  enum class Start { Owner, Screen, Manual } startPosition = Start::Owner;
  bool taskbar = true;
};

// The toolkit's own kinds; every other kind needs a registered factory.
enum class KnownKind { Form, Panel, Picture, Label, ListBox, CheckBox, Timer, Hosted };
KnownKind knownKind(std::string_view kind);

// Reads the keys of a control of a known kind (only `visible` of a hosted one). Throws
// FormError naming the control for a key its kind does not know or a value it cannot take.
ControlSpec readControlSpec(const FormControl& control, const FontSpec& containerFont);

// Checks the shape of a whole definition before anything is built: a Form at the top, controls
// only inside Form and Panel, names unique per window, arrays of one kind, every kind known or
// registered.
void checkDefinition(const FormControl& root, const Forms& forms);

// Where a window of the given size opens when centred over an area (the owner, or the screen's
// work area).
Rect centredOver(const Rect& area, int width, int height);

// Runs a timer's handler with `busy` set for its duration (also when it throws), so a tick that
// falls due while the handler yields is dropped instead of entering it again.
void runUnlessBusy(bool& busy, const std::function<void()>& handler);

// The next tab stop from `current` (-1: none has the focus) among stops that can take the focus,
// wrapping round; -1 when none can.
int nextTabStop(const std::vector<bool>& canFocus, int current, bool forward);

// The order in which Tab visits the places of one container's controls: in rows from top to
// bottom, a row being places whose spans from top to bottom overlap (one with the next, in a
// chain: a column of page selectors beside a page is one row), and within a row from left to
// right, places one above another in a column from top to bottom. Returns the places' indexes;
// places in the same spot keep their given order.
std::vector<size_t> readingOrder(const std::vector<Rect>& places);

}  // namespace tarnwick::forms
