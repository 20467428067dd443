#pragma once
// The forms toolkit without a screen, for tests: windows built from the same definitions as on
// Win32, whose widgets keep their state in plain members a test reads, and whose user input
// (clicks, pointer moves, list rows, ticks of the clock, answers to message boxes) the test
// drives. A driver refuses input the user could not give (a hidden or disabled control, a
// window behind a modal one) by returning false; a message box or a modal window that the test
// did not script is a std::logic_error, so it cannot pass unnoticed.
#include <cstdint>
#include <deque>
#include <mutex>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dpi.h"
#include "platform/forms.h"
#include "platform/memory/raster_surface.h"

namespace tarnwick::forms {

class HeadlessForms;
class HeadlessWindow;

// The place of a headless widget in its window, for the question whether a user can reach it.
class HeadlessNode {
 public:
  virtual ~HeadlessNode() = default;
  // The window is shown, open and takes input (no modal window of its own is open), and this
  // widget and every container around it are visible and enabled.
  bool reachable() const;
  HeadlessWindow* window() const { return window_; }
  // The keyboard focus comes here, as a click on a tab stop does.
  void takeFocus();

 protected:
  virtual bool ownVisible() const = 0;
  virtual bool ownEnabled() const = 0;
  // A key the window hands to this control, its focus: what the control itself does with it, as
  // its Win32 counterpart does (nothing, by default).
  virtual void keyPressed(int keyCode, int modifiers) {}

 private:
  friend class HeadlessForms;
  friend class HeadlessWindow;
  const HeadlessNode* container_ = nullptr;
  HeadlessWindow* window_ = nullptr;
};

// The widget state every headless widget keeps; hosted controls derive from it too.
template <typename Interface>
class HeadlessWidget : public Interface, public HeadlessNode {
 public:
  explicit HeadlessWidget(const FormControl& d)
      : Interface(d), bounds_{d.left, d.top, d.left + d.width, d.top + d.height} {}
  bool visible() const override { return visible_; }
  void setVisible(bool visible) override { visible_ = visible; }
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override { enabled_ = enabled; }
  Rect bounds() const override { return bounds_; }
  void setBounds(const Rect& bounds) override { bounds_ = bounds; }

 protected:
  bool ownVisible() const override { return this->visible(); }
  bool ownEnabled() const override { return this->enabled(); }

 private:
  bool visible_ = true;
  bool enabled_ = true;
  Rect bounds_;
};

// Pointer input as the Win32 toolkit delivers it: the press holds the pointer, the release of
// a left press over the widget is followed by a click. Positions are the widget's client pixels.
class PointerDriver {
 public:
  bool pointerMove(Point at, int heldButtons = 0);
  bool pointerDown(int button, Point at);
  bool pointerUp(int button, Point at);
  // A whole left click: press, release and click.
  bool click(Point at = {1, 1});

 protected:
  // `takesPointer` false: a decorative picture, which the pointer passes through.
  PointerDriver(PointerEvents& events, HeadlessNode& node, std::function<Rect()> bounds, bool takesPointer = true)
      : events_(events), node_(node), bounds_(std::move(bounds)), takesPointer_(takesPointer) {}

 private:
  PointerEvents& events_;
  HeadlessNode& node_;
  std::function<Rect()> bounds_;
  bool takesPointer_;
  int held_ = 0;
  bool leftPressed_ = false;
};

class RasterImage final : public Image {
 public:
  RasterImage(int width, int height) : surface_(width, height) {}
  Surface& surface() override { return surface_; }
  const Surface& surface() const override { return surface_; }
  const RasterSurface& raster() const { return surface_; }

 private:
  RasterSurface surface_;
};

class HeadlessLabel final : public HeadlessWidget<Label>, public PointerDriver {
 public:
  HeadlessLabel(const FormControl& d, const ControlSpec& spec);
  std::string caption() const override { return caption_; }
  void setCaption(const std::string& caption) override { caption_ = caption; }
  Color foreColor() const override { return foreColor_; }
  void setForeColor(Color color) override { foreColor_ = color; }
  bool underline() const override { return underline_; }
  void setUnderline(bool underline) override { underline_ = underline; }
  FontSpec font() const override { return font_; }
  void setFont(const FontSpec& font) override { font_ = font; }
  // The settings from the definition that the logic cannot change.
  const ControlSpec& spec() const { return spec_; }

 private:
  ControlSpec spec_;
  std::string caption_;
  Color foreColor_;
  bool underline_;
  FontSpec font_;
};

class HeadlessListBox final : public HeadlessWidget<ListBox> {
 public:
  HeadlessListBox(const FormControl& d, const ControlSpec& spec);
  void append(const std::string& row) override { rows_.push_back(row); }
  void clear() override;
  int count() const override { return static_cast<int>(rows_.size()); }
  int selectedRow() const override { return selected_; }
  void selectRow(int row) override;
  std::string rowText(int row) const override;
  void setRowText(int row, const std::string& text) override;
  void removeRow(int row) override;
  std::string toolTipText() const override { return toolTip_; }
  void setToolTipText(const std::string& text) override { toolTip_ = text; }
  void beginUpdate() override { ++updates_; }
  void endUpdate() override;
  // Inside a beginUpdate/endUpdate pair: what a user sees of the list is not yet painted.
  bool updating() const { return updates_ > 0; }
  const std::vector<std::string>& rows() const { return rows_; }
  const FontSpec& font() const { return font_; }

  // The user clicks a row: it becomes the selection and onClick runs. std::out_of_range for a
  // row that does not exist.
  bool clickRow(int row);
  // The user right-clicks a row (-1: below the rows): it is selected as by clickRow, then
  // onContextMenu runs. False when the list cannot be reached.
  bool rightClickRow(int row);
  // The menu key with the list focused: onContextMenu only.
  bool menuKey();
  // A key with the list focused: onKeyDown, then the list's own handling (none modelled here).
  // False when the list cannot be reached.
  bool pressKey(int keyCode);

 protected:
  void keyPressed(int keyCode, int modifiers) override {
    if (onKeyDown) onKeyDown(keyCode);
  }

 private:
  std::vector<std::string> rows_;
  int selected_ = -1;
  int updates_ = 0;
  std::string toolTip_;
  FontSpec font_;
};

class HeadlessCheckBox final : public HeadlessWidget<CheckBox> {
 public:
  HeadlessCheckBox(const FormControl& d, const ControlSpec& spec);
  bool checked() const override { return checked_; }
  void setChecked(bool checked) override { checked_ = checked; }
  std::string caption() const override { return caption_; }
  void setCaption(const std::string& caption) override { caption_ = caption; }
  const ControlSpec& spec() const { return spec_; }

  // The user clicks the box: it toggles and onClick runs.
  bool click();

 protected:
  // Space ticks or clears the focused box, as the system's check box does.
  void keyPressed(int keyCode, int modifiers) override;

 private:
  ControlSpec spec_;
  bool checked_;
  std::string caption_;
};

class HeadlessPicture final : public HeadlessWidget<Picture>, public PointerDriver {
 public:
  HeadlessPicture(const FormControl& d, const ControlSpec& spec);
  ImagePtr image() const override { return image_; }
  void setImage(ImagePtr image) override;
  Color backColor() const { return backColor_; }
  bool tabStop() const { return tabStop_; }

 protected:
  void keyPressed(int keyCode, int modifiers) override;

 private:
  ImagePtr image_;
  Color backColor_;
  bool tabStop_;
};

class HeadlessPanel final : public HeadlessWidget<Panel> {
 public:
  HeadlessPanel(const FormControl& d, const ControlSpec& spec)
      : HeadlessWidget<Panel>(d), backColor_(spec.backColor), font_(spec.font) {}
  Color backColor() const { return backColor_; }
  const FontSpec& font() const { return font_; }

 private:
  Color backColor_;
  FontSpec font_;
};

class HeadlessTimer final : public Timer {
 public:
  HeadlessTimer(const FormControl& d, const ControlSpec& spec, HeadlessForms& forms, HeadlessWindow& window);
  int interval() const override { return interval_; }
  void setInterval(int milliseconds) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;

  // The timer ticks now, whatever the clock says. False when it could not: disabled, interval
  // 0, its window closed, or its own handler still running.
  bool tick();
  // When the next tick falls due on the toolkit's clock; -1 when none will.
  int64_t dueAt() const;
  int ticks() const { return ticks_; }

 private:
  friend class HeadlessForms;
  HeadlessForms& forms_;
  HeadlessWindow& window_;
  int interval_;
  bool enabled_;
  int64_t dueAt_ = 0;
  bool busy_ = false;
  int ticks_ = 0;
};

// What a window's taskbar button was asked to show, for tests.
struct TaskbarButtonRecord {
  struct Shown {
    ProgressState state;
    int percent;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> shown;  // every call, in order
  bool flashing = false;     // until the program is brought forward
  int flashes = 0;
  ProgressState state() const { return shown.empty() ? ProgressState::None : shown.back().state; }
};

struct ShownMessage {
  std::string window;  // the name of the window that showed it
  std::string text;
  MessageIcon icon;
  MessageButtons buttons;
  MessageAnswer answer;
  std::string title;  // the caption of the window that showed it
};

class HeadlessWindow final : public HeadlessWidget<Window>, public PointerDriver {
 public:
  HeadlessWindow(const FormControl& d, const ControlSpec& spec, HeadlessForms& forms, HeadlessWindow* owner);
  ~HeadlessWindow() override;

  std::string caption() const override { return caption_; }
  void setCaption(const std::string& caption) override { caption_ = caption; }
  ImagePtr background() const override { return background_; }
  void setBackground(ImagePtr image) override;
  int dpi() const override { return dpi_; }
  void setVisible(bool visible) override;
  void show() override;
  void showModal() override;
  void close() override;
  bool closed() const override { return closed_; }
  void minimize() override { minimized_ = true; }
  bool minimized() const override { return minimized_; }
  void addMinimizeStyles() override { minimizeStyles_ = true; }
  void beginCaptionDrag() override { ++captionDrags_; }
  void moveFocus(bool forward) override;
  Widget* focusedControl() const override;
  bool setFocus(Widget& control) override;
  MessageAnswer messageBox(const std::string& text, MessageIcon icon, MessageButtons buttons) override;
  int popupMenu(const std::vector<MenuItem>& items, Point at) override;
  std::optional<SaveChoice> saveFileDialog(const std::string& suggestedName,
                                           const std::vector<FileType>& types) override;
  bool setClipboardText(const std::string& text) override;
  void setTaskbarProgress(ProgressState state, int percent = 0) override;
  void flashTaskbarButton() override;

  // ---- What a test reads and drives ----
  // The window whose taskbar button shows this one (see Window::setTaskbarProgress); null when
  // it has none.
  HeadlessWindow* buttonWindow();
  // What this window's own button was asked to show.
  const TaskbarButtonRecord& taskbarButton() const { return taskbarButton_; }
  const ControlSpec& spec() const { return spec_; }
  HeadlessWindow* owner() const { return owner_; }
  bool modal() const { return modal_; }
  // A modal window of its own is open, so this one takes no input.
  bool blocked() const { return modalChildren_ > 0; }
  bool minimizeStylesAdded() const { return minimizeStyles_; }
  int captionDrags() const { return captionDrags_; }
  // The control with the keyboard focus, or null.
  Control* focused() const { return focused_; }
  // The system asks the window to close (taskbar menu, Alt+F4).
  void requestClose();
  // The user presses a key (`modifiers`: KeyModifier bits) with this window active, as the
  // Win32 toolkit hands it on: onKeyDown first; then Tab and Shift+Tab move the focus, Alt+F4
  // asks to close, and any other key goes to the focused control (a list's onKeyDown, Space on
  // a check box, Enter or Space on a picture or a command button). False when the window takes
  // no input.
  bool pressKey(int keyCode, int modifiers = 0);
  // The tab stops shown, in the order Tab visits them.
  std::vector<Widget*> tabOrder() const;
  // Restores the window from its taskbar button.
  void restore() { minimized_ = false; }
  // The window is moved to a display of another scale: laid out again there (onDpiChanged runs
  // when the scale changed).
  void moveToDisplayOf(int dpi);

 private:
  friend class HeadlessForms;
  friend class HeadlessNode;
  friend class HeadlessTimer;
  void place();
  void collectTabStops(const HeadlessNode* container, std::vector<Widget*>& out) const;
  bool isTabStop(const Widget* widget) const;
  // A window shown without a focused control gives the focus to its first tab stop that is not
  // a picture.
  void focusFirst();

  HeadlessForms& forms_;
  HeadlessWindow* owner_;
  ControlSpec spec_;
  std::string caption_;
  ImagePtr background_;
  std::vector<std::unique_ptr<Control>> owned_;
  std::vector<HeadlessTimer*> timers_;
  std::vector<Widget*> tabStops_;
  Control* focused_ = nullptr;
  bool placed_ = false;
  bool closed_ = false;
  bool modal_ = false;
  int modalChildren_ = 0;
  bool minimized_ = false;
  bool minimizeStyles_ = false;
  int captionDrags_ = 0;
  int dpi_ = kBaseDpi;
  TaskbarButtonRecord taskbarButton_;
  bool showsProgress_ = false;  // this window put progress on its button, which its close takes off
};

class HeadlessForms final : public Forms {
 public:
  HeadlessForms() = default;
  ~HeadlessForms() override;
  HeadlessForms(const HeadlessForms&) = delete;
  HeadlessForms& operator=(const HeadlessForms&) = delete;

  std::unique_ptr<Window> loadWindow(std::string_view definition, Window* owner = nullptr) override;
  // The same, typed for tests.
  std::unique_ptr<HeadlessWindow> load(std::string_view definition, HeadlessWindow* owner = nullptr);
  int displayDpi() const override { return screenDpi; }
  ImagePtr createImage(int width, int height) override;
  void setHandPointer(const PointerImage& image) override { handPointer_ = image; }
  const std::optional<PointerImage>& handPointer() const { return handPointer_; }
  // Runs the posted tasks first, then duringDoEvents.
  void doEvents() override;
  // Queued until the next doEvents, or the next timer tick of advanceTime (after the tick, as a
  // real loop handles the message after the tick that caused it), or runPosted.
  void post(std::function<void()> task) override;
  // Runs the next scripted session with the window; see scriptSession.
  void runUntilClosed(Window& window) override;

  // ---- What a test reads and drives ----
  // The screen that windows are centred on.
  Rect screen{0, 0, 1024, 768};
  // Its display scale: windows without an owner open at it, the others at their owner's.
  int screenDpi = kBaseDpi;

  int doEventsCalls() const { return doEventsCalls_; }
  // Whether one of the program's windows is the foreground window (the user is working in it).
  bool programInForeground = true;
  // The user brings the program forward: it is in the foreground and every flash stops.
  void bringProgramForward();
  // Runs every task posted so far (and those they post), in order; how many ran.
  size_t runPosted();
  size_t pendingPosts() const;
  // Runs inside every doEvents, as the events a real pump would handle there (a click on Stop
  // during a scan); not entered again from a doEvents inside it.
  std::function<void()> duringDoEvents;

  // The answer the user gives to the next message box; answers are used in order.
  void answerNext(MessageAnswer answer) { answers_.push_back(answer); }
  size_t pendingAnswers() const { return answers_.size(); }
  const std::vector<ShownMessage>& messages() const { return messages_; }

  // The item the user chooses in the next shortcut menu (-1: dismisses it); used in order. A
  // menu without a scripted choice is a std::logic_error, as is a choice of a disabled item.
  void chooseInNextMenu(int item) { menuChoices_.push_back(item); }
  // Every shortcut menu shown, with the window that showed it.
  struct ShownMenu {
    std::string window;
    std::vector<MenuItem> items;
    Point at;
  };
  const std::vector<ShownMenu>& menus() const { return menus_; }
  // What the user does in the next save dialog: a path and type, or nothing (cancel).
  void answerNextSave(std::optional<SaveChoice> choice) { saveChoices_.push_back(std::move(choice)); }
  std::vector<std::string> saveSuggestions;  // the suggested names of the dialogs shown
  std::string clipboard;                     // what the program last put on the clipboard
  bool clipboardBusy = false;                // another program holds the clipboard

  // What the user does while the next modal window (or message loop) runs: the script gets the
  // window and must close it. A showModal or runUntilClosed without a script, or a script that
  // leaves its window open, is a std::logic_error.
  void scriptSession(std::function<void(HeadlessWindow&)> script) { sessions_.push_back(std::move(script)); }
  size_t pendingSessions() const { return sessions_.size(); }

  // The toolkit's clock in milliseconds. Advancing it ticks every enabled timer of an open
  // window whose interval has run out, in the order they fall due (a timer whose interval runs
  // out several times ticks several times).
  int64_t now() const { return now_; }
  void advanceTime(int milliseconds);

 private:
  friend class HeadlessWindow;
  friend class HeadlessTimer;
  MessageAnswer showMessage(HeadlessWindow& window, const std::string& text, MessageIcon icon,
                            MessageButtons buttons);
  void runSession(HeadlessWindow& window);
  void build(const FormControl& c, HeadlessWindow& window, const HeadlessNode& container, const FontSpec& font);

  std::vector<HeadlessWindow*> windows_;
  int doEventsCalls_ = 0;
  mutable std::mutex postedMutex_;  // post may come from any thread
  std::deque<std::function<void()>> posted_;
  bool inDoEvents_ = false;
  std::deque<MessageAnswer> answers_;
  std::vector<ShownMessage> messages_;
  std::deque<int> menuChoices_;
  std::vector<ShownMenu> menus_;
  std::deque<std::optional<SaveChoice>> saveChoices_;
  std::deque<std::function<void(HeadlessWindow&)>> sessions_;
  int64_t now_ = 0;
  std::optional<PointerImage> handPointer_;
};

}  // namespace tarnwick::forms
