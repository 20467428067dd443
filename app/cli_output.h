#pragma once
// What the command line's commands print alike: the error list as a table, progress of a scan,
// and message texts.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/system.h"
#include "scan/scan_session.h"

namespace tarnwick {

// Display width of UTF-8 text in a terminal: East Asian wide characters take two columns.
size_t displayWidth(std::string_view text);
// A JSON string literal of UTF-8 text.
std::string jsonString(std::string_view text);
// Message boxes join lines with CR LF; a terminal wants LF. Ends with one line end.
std::string consoleText(std::string_view text);

// The columns of the error list (error type, root, key, data, missing file) under their
// headers, with wide characters counted as two columns so the columns line up.
void printErrorTable(const std::vector<std::array<std::string, 5>>& rows, Console& console);

// Shows a running scan on standard error: on a terminal one line redrawn in place (keys walked
// and the current key), on a pipe or a file a whole line now and then.
class ScanProgress final : public ScanObserver {
 public:
  ScanProgress(Console& console, SystemInfo& system);
  // The announcements are throttled; the session counts every key.
  void attach(const ScanSession* session) { session_ = session; }
  void currentKeyChanged(const std::string& fullKeyName) override;
  // Blanks the redrawn line before the results are printed.
  void clear();

 private:
  Console& console_;
  SystemInfo& system_;
  bool terminal_;
  const ScanSession* session_ = nullptr;
  size_t drawnWidth_ = 0;
  double nextLine_ = 0;
};

}  // namespace tarnwick
