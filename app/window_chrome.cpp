/*
 * Gives window controls their chrome behaviour: a left press on the caption strip drags the
 * window, image buttons show element 0, 1 or 2 of their array for resting, hover and pressed, and
 * hover links underline. A pointer move over the window itself resets every button to element 0
 * and clears every underline, so hover lasts only while the pointer stays on a control.
 */
#include "app/window_chrome.h"

namespace tarnwick {

WindowChrome::WindowChrome(forms::Window& window) : window_(window) {
  window_.onPointerMove = [this](const forms::PointerEvent&) { hoverReset(); };
}

void WindowChrome::addCaptionStrip(forms::Picture& strip) {
  strip.onPointerDown = [this](const forms::PointerEvent& e) {
    if (e.button == forms::kPointerLeft) window_.beginCaptionDrag();
  };
}

void WindowChrome::ImageButton::show(int element) {
  for (size_t i = 0; i < elements.size(); ++i) elements[i]->setVisible(static_cast<int>(i) == element);
}

int WindowChrome::ImageButton::shown() const {
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i]->visible()) return static_cast<int>(i);
  }
  return -1;
}

void WindowChrome::addImageButton(std::string_view name, std::function<void()> action) {
  auto button = std::make_unique<ImageButton>();
  button->elements = window_.array<forms::Picture>(name);
  button->action = std::move(action);
  // The handlers keep this raw pointer; `buttons_` owns the heap object, so the pointer stays
  // valid after the unique_ptr moves.
  ImageButton* b = button.get();
  b->show(0);
  // All elements share the handlers: which one got the event makes no difference.
  for (forms::Picture* element : b->elements) {
    element->onPointerMove = [b](const forms::PointerEvent&) { b->show(1); };
    element->onPointerDown = [b](const forms::PointerEvent&) {
      b->releaseRan = false;
      b->show(2);
    };
    // Any button's release counts while the pressed picture shows; a move in between showed the
    // hover picture, so such a release runs nothing by this rule.
    element->onPointerUp = [b](const forms::PointerEvent&) {
      if (b->shown() != 2) return;
      b->releaseRan = true;
      b->action();
    };
    element->onClick = [b] {
      // A release that already ran the action swallows the next click once, so press, release and
      // click run it once; a click without such a release still runs it.
      if (b->releaseRan) {
        b->releaseRan = false;
        return;
      }
      b->action();
    };
  }
  buttons_.push_back(std::move(button));
}

void WindowChrome::addHoverLink(forms::Label& label) {
  links_.push_back(&label);
  label.onPointerMove = [&label](const forms::PointerEvent&) { label.setUnderline(true); };
}

void WindowChrome::hoverReset() {
  for (auto& b : buttons_) b->show(0);
  for (forms::Label* link : links_) link->setUnderline(false);
}

int WindowChrome::shownElement(std::string_view name) const {
  for (const auto& b : buttons_) {
    if (!b->elements.empty() && forms::equalsName(b->elements[0]->name(), name)) return b->shown();
  }
  return -1;
}

}  // namespace tarnwick
