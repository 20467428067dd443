/*
 * Binds the main window's widgets to its four pages and their buttons, and switches between the
 * pages. Each page has a panel and a selector picture array. Element 2 of the array is shown for
 * the current page and element 0 for the others. `load` stacks the panels and places the
 * selectors, and must run before the pages are switched. `selectPage` then swaps the selector
 * elements and the panels together. The buttons hand their work to the backup manager, the ignore
 * page and the settings and records functions. Those report back through `showMessage`,
 * `listRefreshed` and the records setters.
 */
#include "app/form_scanner.h"

#include <iterator>

namespace tarnwick {
namespace {

// Ties a page to the control names of its selector array and of its panel; `kPages` is indexed by
// these in selector order.
struct PageParts {
  Page page;
  const char* selector;
  const char* panel;
};
// In the order of the selectors from top to bottom.
constexpr PageParts kPages[] = {
    {Page::Scan, "ImageScanner", "Picture1"},
    {Page::Restore, "ImageRestore", "Picture4"},
    {Page::Settings, "ImageSettings", "Picture2"},
    {Page::Records, "ImageRecords", "Picture3"},
};

}  // namespace

FormScanner::FormScanner(forms::Window& window, forms::Forms& toolkit, Ports& ports, Shell& shell,
                         Actions actions)
    : window_(window),
      toolkit_(toolkit),
      ports_(ports),
      actions_(std::move(actions)),
      listBackups_(window.get<forms::ListBox>("ListBackups")),
      checkBackup_(window.get<forms::CheckBox>("CheckBackupBeforeFix")),
      listIgnored_(window.get<forms::ListBox>("ListIgnored")),
      lastScanTime_(window.get<forms::Label>("LabelLastScanTime")),
      errorCount_(window.get<forms::Label>("LabelErrorCount")),
      fixedCount_(window.get<forms::Label>("LabelFixedCount")),
      backups_(ports, shell, *this),
      ignored_(ports, *this) {
  for (const PageParts& p : kPages) {
    // Both elements get the same handlers, so whichever one is visible reacts.
    for (int element : {0, 2}) {
      forms::Picture& selector = window.get<forms::Picture>(p.selector, element);
      // A click leaves the focus where it was, so a user of the pointer never sees a focus
      // rectangle on a selector; Enter or Space on a focused one keeps it there.
      selector.onClick = [this, page = p.page, self = &selector] {
        // When the clicked selector already had the focus, the click came from the keyboard.
        // `choosePage` then moves the focus to the element that becomes visible, because the
        // focused one is hidden by the swap.
        const bool focused = window_.focusedControl() == self;
        if (focused) {
          choosePage(page);
        } else {
          selectPage(page);
        }
      };
      selector.onKeyDown = [this, page = p.page](int keyCode) { return selectorKey(page, keyCode); };
    }
  }
  window.onKeyDown = [this](int keyCode, int modifiers) {
    // For example, Ctrl+3 gives number 2 and so chooses `kPages[2]`, the settings page. Any other
    // modifier mix, such as Ctrl+Shift, returns false and leaves the key unhandled.
    const int number = keyCode - forms::kKey1;
    if (modifiers != forms::kModifierCtrl || number < 0 || number >= static_cast<int>(std::size(kPages))) return false;
    choosePage(kPages[number].page);
    return true;
  };
  window.get<forms::Button>("CommandScanNow").onClick = [this] { commandScanNowClick(); };
  window.get<forms::Button>("CommandRefresh").onClick = [this] { commandRefreshClick(); };
  window.get<forms::Button>("CommandDelete").onClick = [this] { commandDeleteClick(); };
  window.get<forms::Button>("CommandRestore").onClick = [this] { commandRestoreClick(); };
  window.get<forms::Button>("CommandApplySettings").onClick = [this] { commandApplySettingsClick(); };
  window.get<forms::Button>("CommandRemoveIgnored").onClick = [this] { commandRemoveIgnoredClick(); };
  window.get<forms::Button>("CommandRefreshRecords").onClick = [this] { commandRefreshRecordsClick(); };
}

void FormScanner::load() {
  // The pages share one place; the scan page is the first one shown.
  const Rect first = window_.get<forms::Panel>("Picture1").bounds();
  // Every panel is moved to the scan panel's top-left corner, so all four overlap and only the
  // visible one shows.
  for (const PageParts& p : kPages) {
    forms::Panel& panel = window_.get<forms::Panel>(p.panel);
    panel.moveTo(first.left, first.top);
    panel.setVisible(p.page == Page::Scan);
  }
  checkBackup_.setChecked(LoadBackupCheckBox(ports_));
  ignored_.refresh();
  showIgnored();
  backups_.refresh();
  RefreshRecords(ports_, *this);
  // Selectors are stacked 35 pixels apart from y 134, giving 134, 169, 204 and 239. Both elements
  // of a selector share one spot, so swapping their visibility never moves it.
  int top = 134;
  for (const PageParts& p : kPages) {
    for (int element : {0, 2}) window_.get<forms::Picture>(p.selector, element).moveTo(7, top);
    top += 35;
  }
  page_ = Page::Scan;
  for (const PageParts& p : kPages) {
    window_.get<forms::Picture>(p.selector, 0).setVisible(p.page != Page::Scan);
    window_.get<forms::Picture>(p.selector, 2).setVisible(p.page == Page::Scan);
  }
  window_.get<forms::Label>("LabelAd").setVisible(false);
  window_.addMinimizeStyles();
}

void FormScanner::selectPage(Page page) {
  for (const PageParts& p : kPages) {
    window_.get<forms::Picture>(p.selector, 2).setVisible(p.page == page);
    window_.get<forms::Picture>(p.selector, 0).setVisible(p.page != page);
  }
  // The ignored values are read before the panel becomes visible, so the page appears with the
  // current rows.
  if (page == Page::Settings) {
    ignored_.refresh();
    showIgnored();
  }
  for (const PageParts& p : kPages) window_.get<forms::Panel>(p.panel).setVisible(p.page == page);
  page_ = page;
}

void FormScanner::choosePage(Page page) {
  selectPage(page);
  focusSelector(page);
}

void FormScanner::focusSelector(Page page) {
  for (const PageParts& p : kPages) {
    if (p.page != page) continue;
    for (int element : {0, 2}) {
      forms::Picture& selector = window_.get<forms::Picture>(p.selector, element);
      // Only a visible element takes the focus, which is the one matching whether the page is
      // current.
      if (selector.visible()) window_.setFocus(selector);
    }
  }
}

bool FormScanner::selectorKey(Page page, int keyCode) {
  int step = 0;
  if (keyCode == forms::kKeyUp || keyCode == forms::kKeyLeft) step = -1;
  if (keyCode == forms::kKeyDown || keyCode == forms::kKeyRight) step = 1;
  if (step == 0) return false;
  const int count = static_cast<int>(std::size(kPages));
  // Only the focus moves, not the page; for example, Down on Restore (index 1) focuses the
  // Settings selector. At either end (Up on Scan, Down on Records) nothing moves, yet the key
  // still counts as handled.
  for (int i = 0; i < count; ++i) {
    const int to = i + step;
    if (kPages[i].page == page && to >= 0 && to < count) focusSelector(kPages[to].page);
  }
  return true;
}

void FormScanner::commandScanNowClick() {
  // Without a `scanNow` action the button does nothing.
  if (actions_.scanNow) actions_.scanNow();
}

std::optional<size_t> FormScanner::selectedBackup() const {
  const int row = listBackups_.selectedRow();
  // A negative row means no selection and becomes `nullopt`; the backup manager decides what to do
  // with none.
  if (row < 0) return std::nullopt;
  return static_cast<size_t>(row);
}

void FormScanner::commandDeleteClick() { backups_.deleteBackup(selectedBackup()); }

void FormScanner::commandRestoreClick() { backups_.restoreBackup(selectedBackup()); }

void FormScanner::commandApplySettingsClick() { ApplySettings(ports_, checkBackup_.checked()); }

void FormScanner::commandRefreshRecordsClick() { RefreshRecords(ports_, *this); }

void FormScanner::commandRemoveIgnoredClick() {
  const int row = listIgnored_.selectedRow();
  const std::optional<size_t> selected = row < 0 ? std::nullopt : std::optional<size_t>(row);
  // On a failure the rows and the selection stay as they were.
  if (ignored_.remove(selected) == IgnoreRemoveOutcome::Removed) showIgnored();
}

void FormScanner::showIgnored() {
  forms::ListUpdate update(listIgnored_);
  listIgnored_.clear();
  for (const std::string& row : ignored_.rows()) listIgnored_.append(row);
}

MessageAnswer FormScanner::showMessage(const Message& message) {
  return window_.messageBox(message.text, message.icon, message.buttons);
}

void FormScanner::listRefreshed(const std::vector<std::string>& rows) {
  // The rows reported by the backup manager replace the whole list.
  listBackups_.clear();
  for (const auto& row : rows) listBackups_.append(row);
}

}  // namespace tarnwick
