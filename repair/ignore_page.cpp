#include "repair/ignore_page.h"

#include "platform/system.h"
#include "repair/ignore_list.h"
#include "repair/messages.h"

namespace tarnwick {

void IgnorePage::refresh() {
  IgnoreList list;
  list.load(ports_);  // a failed read leaves the list empty
  show(list.entries());
}

void IgnorePage::show(const std::vector<ValueIdentity>& entries) {
  shown_ = entries;
  rows_.clear();
  for (const ValueIdentity& id : shown_) rows_.push_back(IgnoreList::shownText(id));
}

void IgnorePage::warn(const std::string& text, bool failure) {
  messages_.showMessage({MessageIcon::Warning, MessageButtons::Ok, text, failure});
}

IgnoreRemoveOutcome IgnorePage::remove(std::optional<size_t> row) {
  if (!row || *row >= shown_.size()) {
    warn(text::kSelectIgnoredFirst, false);
    return IgnoreRemoveOutcome::NoSelection;
  }
  const std::string path = appFilePath(ports_.system, kIgnoreFileName);
  IgnoreList list;
  const IgnoreList::Loaded read = list.load(ports_);
  // Saving what could not be read would empty the file, and a save keeps only the lines that
  // read as values: a line a person mistyped would be gone.
  if (read.status != FileStatus::Ok && read.status != FileStatus::NotFound) {
    warn(text::kIgnoreUnreadable + path, true);
    return IgnoreRemoveOutcome::Unreadable;
  }
  if (read.malformedLines != 0) {
    warn(text::kIgnoreUnreadLinesBefore + std::to_string(read.malformedLines) + text::kIgnoreUnreadLinesAfter + path,
         true);
    return IgnoreRemoveOutcome::Unreadable;
  }
  if (list.remove(shown_[*row]) && list.save(ports_) != FileStatus::Ok) {
    warn(text::kIgnoreNotWritten + path, true);
    return IgnoreRemoveOutcome::NotWritten;
  }
  show(list.entries());
  return IgnoreRemoveOutcome::Removed;
}

}  // namespace tarnwick
