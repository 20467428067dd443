#pragma once
// FormScanner, the main window's logic: its load sequence, the four pages and their selectors,
// "立刻扫描", and the pages' buttons on the window-free logic of the restore, settings and
// records pages. Like FormRepair it holds references to the widgets of a window built from its
// embedded definition (app/forms/FormScanner.frm) and runs on either toolkit. Opening the scan
// window and ending the program are the program's (main_window.h), handed in as actions.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/skin/skin_art.h"
#include "platform/forms.h"
#include "platform/ports.h"
#include "platform/shell.h"
#include "repair/backup_manager.h"
#include "repair/ignore_page.h"
#include "repair/settings_pages.h"

namespace tarnwick {

extern const char* const kFormScannerDefinition;

// The pages, in the order of their selectors; the skin paints each selector by it.
using Page = skin::Page;

class FormScanner final : private BackupPageObserver, private RecordsView {
 public:
  struct Actions {
    std::function<void()> scanNow;      // shows the scan window modally; returns when it closed
    std::function<void()> exitProgram;  // ends the program at once
  };
  FormScanner(forms::Window& window, forms::Forms& toolkit, Ports& ports, Shell& shell, Actions actions);
  FormScanner(const FormScanner&) = delete;
  FormScanner& operator=(const FormScanner&) = delete;

  // The window's own load steps: pages stacked and the scan page shown, the check box, the
  // ignored values, the backup list and the records read, the selectors set, the style bits
  // for minimising.
  void load();

  // Selecting the settings page reads the ignored values again: the scan window adds to them.
  void selectPage(Page page);
  // The keyboard's choice (Ctrl+1..4, Enter or Space on a selector): the page, and the focus on
  // its selector.
  void choosePage(Page page);
  Page currentPage() const { return page_; }
  void commandScanNowClick();
  void commandRefreshClick() { backups_.refresh(); }
  void commandDeleteClick();
  void commandRestoreClick();
  void commandApplySettingsClick();
  void commandRemoveIgnoredClick();
  void commandRefreshRecordsClick();

 private:
  // BackupPageObserver
  MessageAnswer showMessage(const Message& message) override;
  void listRefreshed(const std::vector<std::string>& rows) override;
  // RecordsView
  void setLastScanTime(const std::string& text) override { lastScanTime_.setCaption(text); }
  void setErrorCount(const std::string& text) override { errorCount_.setCaption(text); }
  void setFixedCount(const std::string& text) override { fixedCount_.setCaption(text); }
  void doEvents() override { toolkit_.doEvents(); }

  // The arrow keys on a focused selector move the focus to the one above or below it.
  bool selectorKey(Page page, int keyCode);
  void focusSelector(Page page);
  std::optional<size_t> selectedBackup() const;
  void showIgnored();

  forms::Window& window_;
  forms::Forms& toolkit_;
  Ports& ports_;
  Actions actions_;
  forms::ListBox& listBackups_;
  forms::CheckBox& checkBackup_;
  forms::ListBox& listIgnored_;
  forms::Label& lastScanTime_;
  forms::Label& errorCount_;
  forms::Label& fixedCount_;
  BackupManager backups_;
  IgnorePage ignored_;
  Page page_ = Page::Scan;
};

}  // namespace tarnwick
