#pragma once
// The error list as the repair and the backup writer read it: the scan's findings in list order
// and, per row, the mark the repair put in its error-type column.
#include <cstddef>
#include <string>
#include <vector>

#include "scan/scan_session.h"

namespace tarnwick {

enum class RowMark { None, Repaired, Failed, Skipped, NotBackedUp };

// The text a mark puts in the error-type column; empty for None.
const char* rowMarkText(RowMark mark);

// The value a row names. A row from the scan carries its exact identity; a row known only by
// its texts is split at the key text's last backslash. `valid` is false when the root name is
// not a root, the key text holds no backslash, or the texts show an escape (a name the texts
// cannot spell): such a row names no value the program could address exactly.
struct RowTarget {
  ValueIdentity id;
  bool valid = false;
};
RowTarget targetOf(const Finding& row);

class ErrorList {
 public:
  ErrorList() = default;
  explicit ErrorList(std::vector<Finding> rows)
      : rows_(std::move(rows)), marks_(rows_.size(), RowMark::None), leftOut_(rows_.size(), false) {}

  void clear() {
    rows_.clear();
    marks_.clear();
    leftOut_.clear();
  }
  void add(Finding row) {
    rows_.push_back(std::move(row));
    marks_.push_back(RowMark::None);
    leftOut_.push_back(false);
  }
  // Takes a row out of the list (the user told the program never to list its value again).
  void remove(size_t i) {
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
    marks_.erase(marks_.begin() + static_cast<std::ptrdiff_t>(i));
    leftOut_.erase(leftOut_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  size_t size() const { return rows_.size(); }
  const Finding& row(size_t i) const { return rows_[i]; }
  RowMark mark(size_t i) const { return marks_[i]; }
  void setMark(size_t i, RowMark mark) { marks_[i] = mark; }
  // A row the user left out of the repair: not backed up, deleted, logged or counted.
  bool leftOut(size_t i) const { return leftOut_[i]; }
  void setLeftOut(size_t i, bool leftOut) { leftOut_[i] = leftOut; }
  size_t leftOutCount() const;
  // What the error-type column shows: the mark once the repair set one, else "不修复" for a row
  // left out, else the error type.
  std::string errorColumnText(size_t i) const;

 private:
  std::vector<Finding> rows_;
  std::vector<RowMark> marks_;
  std::vector<bool> leftOut_;
};

}  // namespace tarnwick
