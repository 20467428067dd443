#pragma once
// The command line's standard streams: UTF-8 text in, the platform's own form out.
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

class Console {
 public:
  virtual ~Console() = default;
  virtual void out(std::string_view text) = 0;
  virtual void err(std::string_view text) = 0;
  // A terminal can take in-place redraws ("\r"); a file or a pipe gets whole lines.
  virtual bool errIsTerminal() = 0;
  // One line of standard input without its line end; nullopt at end of input.
  virtual std::optional<std::string> readLine() = 0;
};

}  // namespace tarnwick
