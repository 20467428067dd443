/*
 * Connects the main window's backup check box and records labels to ro.ini in the application
 * folder. Each call rebuilds the file's path and goes through the settings store, keeping no state
 * between calls.
 */
#include "repair/settings_pages.h"

#include "repair/settings_store.h"
#include "platform/system.h"

namespace tarnwick {
namespace {

std::string iniPath(Ports& ports) { return appFilePath(ports.system, kIniFileName); }

}  // namespace

bool LoadBackupCheckBox(Ports& ports) { return ReadBackupBeforeFix(ports.profile, iniPath(ports)); }

bool ApplySettings(Ports& ports, bool ticked) {
  return WriteIniString(ports.profile, iniPath(ports), kSectionSettings, kKeyBackupBeforeFix,
                        ticked ? "1" : "0");
}

void RefreshRecords(Ports& ports, RecordsView& view) {
  const std::string file = iniPath(ports);
  view.setLastScanTime(ReadIniString(ports.profile, file, kSectionRecords, kKeyLastScanTime));
  // A yield to the window between the reads, so its pending events are handled while the labels
  // fill.
  view.doEvents();
  view.setErrorCount(ReadIniString(ports.profile, file, kSectionRecords, kKeyErrorCount));
  view.doEvents();
  view.setFixedCount(ReadIniString(ports.profile, file, kSectionRecords, kKeyFixedCount));
}

}  // namespace tarnwick
