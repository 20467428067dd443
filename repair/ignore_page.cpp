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
  const FileStatus read = list.load(ports_).status;
  // Saving what could not be read would empty the file.
  if (read != FileStatus::Ok && read != FileStatus::NotFound) {
    warn(text::kIgnoreUnreadable + path, true);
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
