#pragma once
// The taskbar buttons of the toolkit's windows: long work's progress through the shell's
// ITaskbarList3, and the flash that calls the user back (FlashWindowEx). The shell is asked
// nothing until the first call: the interface and COM on the user-interface thread come then, so
// a start of the program costs nothing more. Where the interface is missing (a Windows before 7,
// a Wine without it) the progress calls do nothing.
#include <windows.h>

#include <memory>
#include <vector>

#include "platform/forms.h"

namespace tarnwick::forms {

// What the shell is asked, one call each; the toolkit decides which button and when. Tests put a
// recording one in its place (replaceTaskbarShell).
class TaskbarShell {
 public:
  virtual ~TaskbarShell() = default;
  // ITaskbarList3::SetProgressState and SetProgressValue (out of 100) for `button`'s button.
  virtual void setProgressState(HWND button, ProgressState state) = 0;
  virtual void setProgressValue(HWND button, int percent) = 0;
  // FlashWindowEx: the button flashes until the window comes to the foreground, or stops now.
  virtual void flash(HWND button, bool on) = 0;
  // The foreground window is one of this process's.
  virtual bool programInForeground() = 0;
  // The message the shell sends a window when it has made its button (again, after the shell
  // restarted); 0 while not known.
  virtual UINT buttonCreatedMessage() const = 0;
};

// The real one: the interface obtained at the first progress call.
std::unique_ptr<TaskbarShell> makeSystemTaskbarShell();

// The window whose taskbar button shows `window`: itself, or for a window without a button of
// its own its owner's (up to the root owner); null when none has one.
HWND taskbarButtonOf(HWND window);

// What the toolkit's windows put on taskbar buttons, kept so that a closing window takes its
// progress off and a button the shell makes again shows it again.
class TaskbarButtons {
 public:
  TaskbarButtons();
  ~TaskbarButtons();
  TaskbarButtons(const TaskbarButtons&) = delete;
  TaskbarButtons& operator=(const TaskbarButtons&) = delete;

  void setShell(std::unique_ptr<TaskbarShell> shell);
  // `from` (a toolkit window) shows progress on `button`; a repeat of what is shown asks nothing.
  void setProgress(HWND from, HWND button, ProgressState state, int percent);
  void flash(HWND button);
  // WM_ACTIVATEAPP: the program is in the foreground, so a flash stops.
  void programActivated();
  // WM_DESTROY of a toolkit window: the progress it put on a button goes.
  void windowClosing(HWND window);
  // True when `message` is the shell's word that `window`'s button was made (what was shown there
  // is shown again).
  bool buttonCreated(HWND window, UINT message);

 private:
  TaskbarShell& shell();
  struct Shown {
    HWND button;
    HWND from;
    ProgressState state;
    int percent;
  };
  std::unique_ptr<TaskbarShell> shell_;
  std::vector<Shown> shown_;
  HWND flashing_ = nullptr;
};

// Tests: the toolkit (made by makeWin32Forms) asks `shell` from now on.
void replaceTaskbarShell(Forms& win32Forms, std::unique_ptr<TaskbarShell> shell);

}  // namespace tarnwick::forms
