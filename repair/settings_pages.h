#pragma once
// The settings page (the backup check box and Apply) and the records page (three figures read
// from ro.ini) of the main window, without the window.
#include <string>

#include "platform/ports.h"

namespace tarnwick {

// The check box `CheckBackupBeforeFix` at main-window load: ticked unless the stored setting
// is zero (see BackupBeforeFixIsOn).
bool LoadBackupCheckBox(Ports& ports);

// Apply: stores the check box as "1" or "0". The page ignores the result; the command line
// reports a failed write.
bool ApplySettings(Ports& ports, bool ticked);

class RecordsView {
 public:
  virtual ~RecordsView() = default;
  virtual void setLastScanTime(const std::string& text) = 0;
  virtual void setErrorCount(const std::string& text) = 0;
  virtual void setFixedCount(const std::string& text) = 0;
  virtual void doEvents() {}
};

// Records refresh: the three labels set in this order, each exactly as read (empty when the
// file or key is missing), with one yield between the reads.
void RefreshRecords(Ports& ports, RecordsView& view);

}  // namespace tarnwick
