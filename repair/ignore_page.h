#pragma once
// The settings page's list of ignored values ("忽略的项目") and its "移除", without the window.
// The list shows ignore.txt as it was when the page was last shown; the scan window adds to the
// file while the main window waits for it, so the window refreshes the list whenever the page
// is selected.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports.h"
#include "platform/registry.h"
#include "repair/message_box.h"

namespace tarnwick {

enum class IgnoreRemoveOutcome {
  NoSelection,  // said so; nothing changed
  Removed,      // off the list and the file saved (or another writer had taken it off already)
  Unreadable,   // the file could not be read again, or holds lines that do not read as values
                // (a save would drop them): nothing changed
  NotWritten,   // the file could not be saved: the file and the rows are as they were
};

class IgnorePage {
 public:
  IgnorePage(Ports& ports, MessageSink& messages) : ports_(ports), messages_(messages) {}

  // Reads ignore.txt again. A file that cannot be read shows no rows: the page has nothing
  // else to show, and the scan skips nothing from it either.
  void refresh();
  // One row a value, as IgnoreList::shownText shows it.
  const std::vector<std::string>& rows() const { return rows_; }

  // "移除" on the row the list has selected. The file is read again and only the chosen value
  // is taken off, so a value that the command line or another copy of the program added since
  // the page was shown stays; the rows then show the file as saved. Every failure is said in a
  // warning naming the file.
  IgnoreRemoveOutcome remove(std::optional<size_t> row);

 private:
  void show(const std::vector<ValueIdentity>& entries);
  void warn(const std::string& text, bool failure);

  Ports& ports_;
  MessageSink& messages_;
  std::vector<ValueIdentity> shown_;  // the value of each row
  std::vector<std::string> rows_;
};

}  // namespace tarnwick
