/*
 * Turns error-list rows into the registry values they name, and into the text their error-type
 * column shows. A repair mark, once set, outranks the left-out flag, which outranks the scan's
 * error type.
 */
#include "repair/error_list.h"

#include "platform/text.h"
#include "repair/messages.h"

namespace tarnwick {

const char* rowMarkText(RowMark mark) {
  switch (mark) {
    case RowMark::Repaired: return text::kMarkRepaired;
    case RowMark::Failed: return text::kMarkFailed;
    case RowMark::Skipped: return text::kMarkSkipped;
    case RowMark::NotBackedUp: return text::kMarkNotBackedUp;
    case RowMark::None: break;
  }
  return "";
}

RowTarget targetOf(const Finding& row) {
  RowTarget t;
  if (row.id.root != 0) {
    t.id = row.id;
    t.valid = true;
    return t;
  }
  // For a row known only by its texts, "HKEY_CURRENT_USER\Software\Run\Updater" gives key path
  // "Software\Run" and value name "Updater". Any "<U+" means the texts hold an escape and cannot
  // spell the name exactly.
  t.id.root = RootKeyFromName(row.root);
  const size_t slash = row.key.rfind('\\');
  if (t.id.root == 0 || slash == std::string::npos || row.key.find("<U+") != std::string::npos) {
    return t;
  }
  t.id.keyPath = utf8ToUtf16(row.key.substr(0, slash));
  t.id.valueName = utf8ToUtf16(row.key.substr(slash + 1));
  t.valid = true;
  return t;
}

std::string ErrorList::errorColumnText(size_t i) const {
  if (marks_[i] != RowMark::None) return rowMarkText(marks_[i]);
  return leftOut_[i] ? std::string(text::kMarkLeftOut) : rows_[i].errorType;
}

size_t ErrorList::leftOutCount() const {
  size_t n = 0;
  for (bool out : leftOut_) n += out;
  return n;
}

}  // namespace tarnwick
