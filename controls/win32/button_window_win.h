#pragma once
// The command button as a real child window: it owns the control and its GDI surface, turns
// window messages into the control's notifications, and gives the control what it asks of its
// host (the leave timer, the window shape, focus moves, showing the image).
#include <windows.h>

#include <memory>
#include <string>

#include "controls/command.h"
#include "platform/button_host.h"
#include "platform/form_definition.h"
#include "platform/scaled_surface.h"
#include "platform/win32/forms_win.h"
#include "platform/win32/gdi_surface_win.h"
#include "platform/win32/pointer_input_win.h"
#include "platform/win32/window_proc_win.h"

namespace tarnwick {

// The platform's colour scheme, read at each call.
class Win32SystemColors final : public SystemColors {
 public:
  Color sysColor(int index) const override { return static_cast<Color>(GetSysColor(index)); }
};

// Its window procedure is the program's one (WindowHandler): a failure in one of the control's
// event handlers reaches the forms toolkit's next message loop call.
class ButtonWindow final : public ButtonHost, public WindowHandler {
 public:
  static constexpr const wchar_t* kClassName = L"TarnwickCommand";
  static constexpr UINT_PTR kTimer1 = 1;

  // Creates the child window at the given place (96-DPI pixels, laid out at `dpi`), loads the
  // control from `settings` and sizes it. Null if the window cannot be created; a settings value
  // of the wrong type throws FormError (and no window is left behind).
  static std::unique_ptr<ButtonWindow> create(HWND parent, int id, const Rect& place, const PropertyBag& settings,
                                              const SystemColors& colors, int dpi = kBaseDpi);
  // Destroys the window if it still exists.
  ~ButtonWindow() override;
  ButtonWindow(const ButtonWindow&) = delete;
  ButtonWindow& operator=(const ButtonWindow&) = delete;

  Command& control() { return command_; }
  // The image on the screen, in device pixels.
  GdiSurface& surface() { return device_; }
  // Where its container is and at what scale (from the toolkit, once the button is placed):
  // the control keeps its size, shapes and pointer positions in 96-DPI pixels.
  void setPlacement(const forms::Placement* placement);
  // Its window was laid out at another scale: the control is drawn anew at it.
  void dpiChanged();

  // For the parent's WM_SYSCHAR (Alt plus a key): runs the click procedure of the enabled,
  // visible button among the parent's children whose access key this is. False when none.
  static bool routeAccessKey(HWND parent, wchar_t key);

  // ButtonHost
  void startLeaveTimer() override;
  void stopLeaveTimer() override;
  ClientPoint cursorInClient() override;
  ClientArea clientArea() override;
  void setWindowShape(const WindowShape& shape) override;
  void enableWindow(bool enabled) override;
  void moveFocus(bool forward) override;
  void imageChanged() override;
  void presentNow() override;
  bool isDefaultButton() override;
  void setAccessKey(const std::string& key) override { accessKey_ = key; }
  // Keeps the window text equal to the caption, for screen readers and window searches.
  void propertyChanged(const char* name) override;
  bool designMode() override { return false; }
  uint64_t windowHandle() override { return reinterpret_cast<uint64_t>(hwnd_); }
  FontSpec ambientFont() override;

 private:
  explicit ButtonWindow(const SystemColors& colors);
  static BOOL CALLBACK findByAccessKey(HWND child, LPARAM search) noexcept;
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void sizeToClient();
  int dpi() const { return placement_ ? placement_->dpi() : dpi_; }

  GdiSurface device_;
  ScaledSurface surface_{device_};
  Command command_;
  const forms::Placement* placement_ = nullptr;
  int dpi_ = kBaseDpi;  // until it is placed
  std::string accessKey_;
  bool loaded_ = false;       // sizes before the load are not the control's business yet
  bool timerRunning_ = false;
  forms::ClickTracker clicks_;
};

}  // namespace tarnwick
