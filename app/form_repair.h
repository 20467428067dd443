#pragma once
// FormRepair, the scan window's logic: one scan of the whole registry at a time through
// ScanSession, the error list in four parallel list boxes, row selection, the auto-start, the
// repair of the listed rows and the guarded close. It holds references to the widgets of a
// window built from app/forms/FormRepair.frm and runs unchanged on the Win32 and the headless
// toolkit. The skin, the caption drag and the exit button are the chrome's (window_chrome.h).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/taskbar_progress.h"
#include "platform/forms.h"
#include "platform/ports.h"
#include "platform/shell.h"
#include "repair/error_list.h"
#include "repair/ignore_list.h"
#include "repair/repair.h"
#include "scan/scan_session.h"

namespace tarnwick {

// The embedded definition of the scan window.
extern const char* const kFormRepairDefinition;

class FormRepair final : private ScanObserver, private RepairObserver {
 public:
  // Binds the handlers of the window's widgets. The window must have been built from
  // kFormRepairDefinition (a control of another name or kind is a FormError).
  // `shell` starts the registry editor for a row's shortcut menu.
  FormRepair(forms::Window& window, forms::Forms& toolkit, Ports& ports, Shell& shell);
  FormRepair(const FormRepair&) = delete;
  FormRepair& operator=(const FormRepair&) = delete;

  // The window's own load steps: buttons, labels, the history of repaired texts.
  void load();

  // The handlers, public so the chrome and tests can reach them as the widgets do.
  void commandStartClick();
  void commandStopClick();
  void commandRepairClick();
  void commandReturnClick() { closeRequest(); }
  void listClick(forms::ListBox& clicked);
  // The shortcut menu of the selected row (see the .cpp), at `at` in screen pixels.
  void rowMenu(Point at);
  void timerRunScanTick();
  // The scan window close request: refused with a message while a scan runs or a repair is in
  // its loop; deferred while a stopped walk unwinds (the window closes once it has).
  void closeRequest();

  // A scan runs exactly while Stop is enabled.
  bool scanning() const { return stop_.enabled(); }
  bool walkRunning() const { return session_.running(); }
  bool repairRunning() const { return repair_.running(); }
  const ErrorList& errorList() const { return list_; }

  // How often the walk lets the window handle its events: the engine offers a yield before
  // every subkey read, and pumping at each would cost more than the walk itself on a slow
  // message queue; 0 pumps at every offer.
  void setPumpInterval(double seconds) { pumpInterval_ = seconds; }
  // How often, at most, a pump brings the lists and the error count up to date while a walk or
  // a repair runs (they are always brought up to date before a message, a count or the end);
  // 0 at every pump.
  void setListInterval(double seconds) { listInterval_ = seconds; }

 private:
  // ScanObserver
  void findingAdded(const Finding& finding) override;
  void errorCountChanged(size_t count) override;
  void currentKeyChanged(const std::string& fullKeyName) override;
  void walkProgressed(const WalkProgress& progress) override;
  void doEvents() override;
  void scanFinished(int32_t reason) override;
  // RepairObserver
  MessageAnswer showMessage(const Message& message) override;
  void rowMarked(size_t row, RowMark mark) override;
  void repairCountSet(size_t count) override;
  void statusTextSet(const std::string& text) override;

  void runStart();
  void pump();
  // Brings the four lists and the error count up to date with list_ (see the .cpp).
  void showRows();
  void enableRepairIfRows();
  // The three lines under the lists: key, data and missing file of a row, or all empty.
  void showSelectedRow(std::optional<size_t> row);
  // ErrorCount (the count on screen) and LastScanTime to ro.ini.
  void writeScanRecords();
  // The shortcut menu's actions on row `row` of the list.
  bool spaceOnRow();
  void toggleLeftOut(size_t row);
  void ignoreRow(size_t row);
  void exportList();
  void warn(const std::string& text);

  forms::Window& window_;
  forms::Forms& toolkit_;
  Ports& ports_;
  Shell& shell_;
  forms::Button& start_;
  forms::Button& stop_;
  forms::Button& repairButton_;
  forms::Button& return_;
  forms::ListBox& listError_;
  forms::ListBox& listRoot_;
  forms::ListBox& listKey_;
  forms::ListBox& listValue_;
  forms::Label& status_;       // lblStatus: the error count
  forms::Label& repairCount_;  // RepairCount
  forms::Label& currentKey_;   // lblCurrentKey: the status line
  forms::Label& labelKey_;
  forms::Label& labelValue_;
  forms::Label& labelMissing_;  // the file the selected row's data names and that is missing
  forms::Timer& timerRunScan_;

  // The scan's and the repair's progress on the taskbar button the user sees (the main window's).
  TaskbarProgress taskbar_;
  size_t repairRows_ = 0;      // rows the running repair works on (those not left out)
  size_t repairRowsDone_ = 0;
  ScanSession session_;
  Repair repair_;
  ErrorList list_;
  IgnoreList ignored_;
  double pumpInterval_ = 0.012;
  double nextPump_ = -1e300;
  double listInterval_ = 0.2;
  double nextListUpdate_ = -1e300;
  size_t rowsShown_ = 0;               // rows of list_ already in the list boxes
  std::vector<size_t> marksPending_;   // rows whose mark the list does not show yet
  std::optional<size_t> countPending_;  // an error count lblStatus does not show yet
  bool pendingStart_ = false;  // a Start that came while a stopped walk unwound
  bool pendingClose_ = false;  // the same for a close
};

}  // namespace tarnwick
