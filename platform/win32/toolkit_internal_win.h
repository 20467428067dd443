#pragma once
// What the files of the Win32 forms toolkit share: the toolkit, the window (Win32Form) and what
// holds children (Container), the timer the window runs, how one control of a definition is
// built, and small GDI helpers. Each control kind lives in a file of its own name (label_win.cpp,
// list_box_win.cpp, ...); this header is for those files only.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/win32/colorref_win.h"
#include "platform/win32/forms_win.h"
#include "platform/win32/gdi_handles_win.h"
#include "platform/win32/pointer_input_win.h"
#include "platform/win32/taskbar_win.h"
#include "platform/win32/ui_poster_win.h"

namespace tarnwick::forms {

inline constexpr const wchar_t* kFormClass = L"TarnwickForm";
inline constexpr const wchar_t* kPanelClass = L"TarnwickPanel";
inline constexpr const wchar_t* kPictureClass = L"TarnwickPicture";
inline constexpr const wchar_t* kLabelClass = L"TarnwickLabel";

// ---- GDI helpers ----

// The place of a child window in its parent's client coordinates.
inline RECT childRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

inline bool hasStyle(HWND hwnd, LONG_PTR bits) {
  return hwnd && (GetWindowLongPtrW(hwnd, GWL_STYLE) & bits) == bits;
}

inline void fillRect(HDC dc, const RECT& r, Color color) {
  UniqueHbrush brush(CreateSolidBrush(colorref(color)));
  FillRect(dc, &r, brush.get());
}

// ---- Images (image_win.cpp) ----

// Throws std::runtime_error when the system cannot make an image of that size.
ImagePtr createWin32Image(int width, int height);
// Copies an image (null: nothing) to (x, y) of `dc`, clipped to `clip`.
void paintImage(HDC dc, const ImagePtr& image, int x, int y, const RECT& clip);
// Throws std::invalid_argument when `image` was made by another toolkit; `who` names the
// control that was given it.
void checkWin32Image(const ImagePtr& image, const std::string& who);

// ---- The toolkit (toolkit_win.cpp) ----

class Win32Form;

class Win32Toolkit final : public Forms {
 public:
  Win32Toolkit();
  ~Win32Toolkit() override;
  std::unique_ptr<Window> loadWindow(std::string_view definition, Window* owner) override;
  int displayDpi() const override;
  ImagePtr createImage(int width, int height) override;
  void setHandPointer(const PointerImage& image) override;
  void doEvents() override;
  void post(std::function<void()> task) override { poster_.post(std::move(task)); }
  void runUntilClosed(Window& window) override;

  // The font for a description at a display scale, made once and kept while the toolkit lives.
  HFONT font(const FontSpec& spec, int dpi, bool underline = false);
  // The display scale a window opens at: its owner's, or the primary screen's without one.
  static int dpiFor(HWND owner);
  // Runs the message loop until the window has closed (or the program quits).
  void loopUntilClosed(Win32Form& form);
  // The pointer over a link label in a window at `dpi`: the program's own hand once given (at the
  // size pointers have at that scale), else the system's.
  HCURSOR handPointer(int dpi);
  // For a control whose window went with its parent's.
  static void detach(Win32Node& node) { node.hwnd_ = nullptr; }
  TaskbarButtons& taskbar() { return taskbar_; }

 private:
  void dispatch(MSG& msg);
  // The window of ours a message went to (to one of its controls or itself), or null.
  Win32Form* formOf(HWND hwnd) const;
  bool previewKey(const MSG& msg);
  bool handleTab(const MSG& msg);

  std::map<std::string, UniqueHfont> fonts_;
  // The program's hand, once given, and the cursors made from it, one per display scale.
  std::optional<PointerImage> hand_;
  std::map<int, HCURSOR> handCursors_;
  ATOM formAtom_ = 0;
  UiPoster poster_;
  TaskbarButtons taskbar_;
};

// ---- What holds children: forms and panels (container_win.cpp) ----

class Container : public Placement {
 public:
  virtual HWND containerWindow() const = 0;
  // Where its client area starts in the window's 96-DPI pixels (a panel's place plus its
  // container's origin).
  virtual Point placeOrigin() const = 0;
  Rect toDevice(const Rect& place) const override;
  Rect toPlace(const Rect& device) const override;
  // Places its made children again at the current scale, from the places they had before the
  // scale or the container's own place changed (`before`, in the order of children_).
  std::vector<Rect> childPlaces() const;
  void placeChildren(const std::vector<Rect>& before);
  // The container's own background (no children) over `area`, in its client coordinates.
  virtual void paintBackground(HDC dc, const RECT& area) = 0;

  // Everything below `above` within `area`: the background, then the children written after
  // `above` (they lie below it), the lowest first. For a transparent label.
  void paintBehind(HDC dc, const RECT& area, const Win32Node* above);
  // The container's own painting: its background and the controls it draws (decorative
  // pictures), within `area`.
  void paintOwnArea(HDC dc, const RECT& area);
  // A panel's controls wait for it to be shown; the window's are made as they are built.
  bool childrenMade() const { return childrenMade_; }
  // The container is on the screen: its controls that are to be shown get their windows.
  void makeChildren();
  // The messages a container answers for its children (notifications, colours, the font) and
  // its background painting; false leaves the message to the caller.
  bool containerMessage(Win32Form& form, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  HFONT font_ = nullptr;
  std::vector<Win32Node*> children_;

 protected:
  bool childrenMade_ = true;
};

// ---- Building one control of a definition (toolkit_win.cpp) ----

struct ControlSite {
  Win32Toolkit& toolkit;
  Win32Form& form;
  Container& container;  // the window or a panel
  const FormControl& definition;
  const ControlSpec& spec;

  // The control's child window in the container, placed, shown, enabled and captioned as
  // defined; `self` hears its messages, null for the system's own controls. Throws when the
  // window cannot be made.
  HWND createWindow(const wchar_t* windowClass, DWORD style, DWORD exStyle, WindowHandler* self) const;
  // Hands the built control to the window: listed for look-up and, with a window (`node`),
  // for notifications and painting beneath labels. A `node` without a window yet is listed for
  // painting; its window, once made, is given to Win32Form::adoptWindow.
  void adopt(std::unique_ptr<Control> control, Win32Node* node) const;
};

// A control's child window in `container` at `place`, with its caption, shown and enabled as
// given; `self` hears its messages. For a control built without one: the window goes below the
// nearest control written before it that has a window, as if it had been made in its turn.
// Throws when the window cannot be made.
HWND createLaterWindow(Container& container, const Win32Node& node, const wchar_t* windowClass, DWORD style,
                       DWORD exStyle, WindowHandler* self, const std::string& caption, const Rect& place,
                       bool visible, bool enabled);

// For a control whose window may be made after the building: the state it starts in, and whether
// its window is made now (a control in a panel not yet shown waits; a hidden picture too).
inline bool makeAtBuild(const ControlSite& site) { return site.container.childrenMade() && site.spec.visible; }

// One per control kind, each in the kind's own file: builds the control at its site and hands
// it to the window.
Container& buildPanel(const ControlSite& site);  // the panel, which takes the children next
void buildPicture(const ControlSite& site);
void buildLabel(const ControlSite& site);
void buildListBox(const ControlSite& site);
void buildCheckBox(const ControlSite& site);
void buildTimer(const ControlSite& site);

// ---- The timer (timer_win.cpp), which its window runs ----

class Win32Timer final : public Timer {
 public:
  Win32Timer(const FormControl& d, const ControlSpec& spec, Win32Form& form, UINT_PTR id)
      : Timer(d), form_(form), id_(id), interval_(spec.interval), enabled_(spec.enabled) {}
  int interval() const override { return interval_; }
  void setInterval(int milliseconds) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;
  UINT_PTR id() const { return id_; }
  // Starts, restarts or stops the window's timer to match the settings.
  void update();
  // WM_TIMER with this timer's id.
  void fire();

 private:
  Win32Form& form_;
  UINT_PTR id_;
  int interval_;
  bool enabled_;
  bool busy_ = false;
};

// ---- The window (form_win.cpp) ----

class Win32Form final : public HwndWidget<Window>, public Container {
 public:
  Win32Form(const FormControl& d, const ControlSpec& spec, Win32Toolkit& toolkit, HWND owner);
  ~Win32Form() override;

  HWND containerWindow() const override { return hwnd_; }
  Point placeOrigin() const override { return Point{}; }
  int dpi() const override { return dpi_; }
  void paintBackground(HDC dc, const RECT& area) override;

  // Window
  std::string caption() const override { return caption_; }
  void setCaption(const std::string& caption) override;
  ImagePtr background() const override { return background_; }
  void setBackground(ImagePtr image) override;
  void setVisible(bool visible) override;
  void show() override;
  void showModal() override;
  void close() override;
  bool closed() const override { return closed_; }
  void minimize() override;
  bool minimized() const override { return hwnd_ && IsIconic(hwnd_); }
  void addMinimizeStyles() override;
  void beginCaptionDrag() override;
  void moveFocus(bool forward) override;
  Widget* focusedControl() const override;
  bool setFocus(Widget& control) override;
  MessageAnswer messageBox(const std::string& text, MessageIcon icon, MessageButtons buttons) override;
  int popupMenu(const std::vector<MenuItem>& items, Point at) override;
  std::optional<SaveChoice> saveFileDialog(const std::string& suggestedName,
                                           const std::vector<FileType>& types) override;
  bool setClipboardText(const std::string& text) override;
  void setTaskbarProgress(ProgressState state, int percent) override;
  void flashTaskbarButton() override;

  // Building: takes a built control; it is listed for look-up and, with a window, for
  // notifications.
  void adopt(std::unique_ptr<Control> control, Win32Node* node, Container* container);
  // On the screen (shown and not yet closed): a panel shown from now on makes its controls at
  // once.
  bool onScreen() const { return hwnd_ && !closed_ && IsWindowVisible(hwnd_); }
  // A control's window made after the building.
  void adoptWindow(Win32Node& node) { nodes_[node.hwnd()] = &node; }
  Win32Node* nodeFor(HWND hwnd) const;
  UINT_PTR nextTimerId() { return nextTimerId_++; }
  void updateTimer(Win32Timer& timer);

  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void enableOwner();
  void place();
  // WM_DPICHANGED: the window at `suggested` (screen pixels) and everything in it at `dpi`.
  void layOutAt(int dpi, const RECT& suggested);
  // The program's icon on the window at the sizes the system shows icons at the window's scale
  // (the class's icons are at the primary display's).
  void setIconsForScale();
  // The window's first focus: its first tab stop that is not a picture.
  void focusFirst();

  Win32Toolkit& toolkit_;
  HWND owner_;
  ControlSpec spec_;
  std::string caption_;
  ImagePtr background_;
  std::vector<std::unique_ptr<Control>> owned_;
  std::unordered_map<HWND, Win32Node*> nodes_;
  std::vector<Win32Timer*> timers_;
  UINT_PTR nextTimerId_ = 1;
  HWND modalOwner_ = nullptr;
  HWND lastFocus_ = nullptr;
  int dpi_ = kBaseDpi;
  UniqueHicon bigIcon_;
  UniqueHicon smallIcon_;
  bool placed_ = false;
  bool closed_ = false;
  ClickTracker clicks_;
};

}  // namespace tarnwick::forms
