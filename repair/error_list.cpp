#include "repair/error_list.h"

#include "repair/messages.h"

namespace tarnwick {

const char* rowMarkText(RowMark mark) {
  switch (mark) {
    case RowMark::Repaired: return text::kMarkRepaired;
    case RowMark::Failed: return text::kMarkFailed;
    case RowMark::Skipped: return text::kMarkSkipped;
    case RowMark::None: break;
  }
  return "";
}

RowTarget targetOf(const Finding& row) {
  RowTarget t;
  if (row.rootKey != 0) {
    t.root = row.rootKey;
    t.keyPath = row.keyPath;
    t.valueName = row.valueName;
    t.valid = true;
    return t;
  }
  t.root = RootKeyFromName(row.root);
  const size_t slash = row.key.rfind('\\');
  if (t.root == 0 || slash == std::string::npos) return t;
  t.keyPath = row.key.substr(0, slash);
  t.valueName = row.key.substr(slash + 1);
  t.valid = true;
  return t;
}

std::string ErrorList::errorColumnText(size_t i) const {
  return marks_[i] == RowMark::None ? rows_[i].errorType : std::string(rowMarkText(marks_[i]));
}

}  // namespace tarnwick
