#pragma once
// What the repair side asks of a window: a modal message and the button the user pressed. The
// scan window and the main window's pages show a message box titled "Tarnwick"; the command
// line prints the text and reads an answer from standard input.
#include <string>

#include "platform/forms.h"

namespace tarnwick {

// The toolkit's own kinds, so a window hands a message straight to its message box.
using forms::MessageAnswer;
using forms::MessageButtons;
using forms::MessageIcon;

struct Message {
  MessageIcon icon = MessageIcon::Information;
  MessageButtons buttons = MessageButtons::Ok;
  std::string text;
  // Something went wrong: the command line sends such texts to standard error.
  bool failure = false;
};

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Returns when the user has closed the message. For Ok buttons the answer is Ok.
  virtual MessageAnswer showMessage(const Message& message) = 0;
};

}  // namespace tarnwick
