#pragma once
// What a frame would give the frameless windows: the caption strip that moves the window, the
// three-state image buttons (minimise, exit), the hover look of link labels and its reset.
// Decisions only; the toolkit runs the system's move loop and shows the pictures.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/forms.h"

namespace tarnwick {

class WindowChrome {
 public:
  explicit WindowChrome(forms::Window& window);
  WindowChrome(const WindowChrome&) = delete;
  WindowChrome& operator=(const WindowChrome&) = delete;

  // A left press on the strip moves the window with the pointer; other buttons do nothing.
  void addCaptionStrip(forms::Picture& strip);
  // The control array `name` (elements 0 normal, 1 hover, 2 pressed, stacked at one place) as a
  // button whose action runs on a release while the pressed picture shows, or on a click. One
  // press that brings both runs the action once.
  void addImageButton(std::string_view name, std::function<void()> action);
  // A label that is underlined from the pointer's first move over it to the next hover reset.
  void addHoverLink(forms::Label& label);
  // The pointer crossed the window's bare surface: every image button shows its normal
  // picture, every link label loses its underline.
  void hoverReset();

  // The element an image button shows (0, 1 or 2); -1 for an unknown name.
  int shownElement(std::string_view name) const;

 private:
  struct ImageButton {
    std::vector<forms::Picture*> elements;
    std::function<void()> action;
    bool releaseRan = false;  // the release rule ran the action; the click of that press must not
    void show(int element);
    int shown() const;
  };

  forms::Window& window_;
  std::vector<std::unique_ptr<ImageButton>> buttons_;
  std::vector<forms::Label*> links_;
};

}  // namespace tarnwick
