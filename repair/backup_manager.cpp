#include "repair/backup_manager.h"

#include <set>

#include "platform/text.h"
#include "repair/backup_writer.h"
#include "repair/messages.h"

namespace tarnwick {

namespace {

// One value the import sets, and what the registry held there before it.
struct PlannedValue {
  size_t key = 0;  // index into the file's keys
  const RegFileValue* value = nullptr;
  std::string where;  // "HKEY_CURRENT_USER\X\name", for messages
  bool existed = false;
  RegValue before;
  bool unchanged() const {
    return existed && before.type == value->type && before.data == value->data;
  }
};

struct PlannedKey {
  RootKey root = 0;
  std::u16string path;
  bool existed = false;
  RegKey handle;  // opened for writing when the first value of the key needs writing
};

std::string failureText(const std::string& where, RegStatus status) {
  return where + ": " + regStatusText(status);
}

// What every value of the file holds now; false (with the failure) when something cannot be
// read, for a value that cannot be read cannot be put back.
bool readCurrentState(Registry& registry, const RegFile& file, std::vector<PlannedKey>& keys,
                      std::vector<PlannedValue>& values, std::string& failure) {
  for (size_t k = 0; k < file.keys.size(); ++k) {
    const RegFileKey& fileKey = file.keys[k];
    PlannedKey& planned = keys[k];
    std::string rest;
    planned.root = splitRootPath(fileKey.path, rest);
    planned.path = utf8ToUtf16(rest);
    RegKey key;
    const RegStatus opened = registry.openKey(planned.root, planned.path, RegAccess::Read, key);
    if (opened != RegStatus::Ok && opened != RegStatus::NotFound) {
      failure = failureText(fileKey.path, opened);
      return false;
    }
    planned.existed = opened == RegStatus::Ok;
    for (const auto& value : fileKey.values) {
      PlannedValue v;
      v.key = k;
      v.value = &value;
      v.where = fileKey.path + "\\" + utf16ToUtf8(value.name);
      if (planned.existed) {
        const RegStatus queried = registry.queryValue(key, value.name, v.before);
        if (queried != RegStatus::Ok && queried != RegStatus::NotFound) {
          failure = failureText(v.where, queried);
          return false;
        }
        v.existed = queried == RegStatus::Ok;
      }
      values.push_back(std::move(v));
    }
  }
  return true;
}

// Whether the value holds the file's type and bytes now, read afresh. A value that cannot be
// read counts as different: the write that follows fails or makes it so.
bool holdsNow(Registry& registry, const PlannedKey& planned, const PlannedValue& v) {
  RegKey key;
  if (registry.openKey(planned.root, planned.path, RegAccess::Read, key) != RegStatus::Ok) return false;
  RegValue now;
  return registry.queryValue(key, v.value->name, now) == RegStatus::Ok && now.type == v.value->type &&
         now.data == v.value->data;
}

// Puts every written value back as it was, the last written first (a file may name a value
// twice; undoing in reverse leaves what was there before the first write).
void putBack(Registry& registry, std::vector<PlannedKey>& keys,
             const std::vector<const PlannedValue*>& written, ImportReport& report) {
  for (auto it = written.rbegin(); it != written.rend(); ++it) {
    const PlannedValue& v = **it;
    const RegKey& key = keys[v.key].handle;
    const RegStatus s = v.existed
                            ? registry.setValue(key, v.value->name, v.before.type, v.before.data)
                            : registry.deleteValue(key, v.value->name);
    if (s == RegStatus::Ok || (!v.existed && s == RegStatus::NotFound)) continue;
    if (report.valuesNotPutBack++ == 0) report.firstPutBackFailure = failureText(v.where, s);
  }
}

}  // namespace

ImportReport ImportRegBackup(Ports& ports, const std::string& path) {
  ImportReport report;
  std::string bytes;
  if (ports.files.readFile(path, bytes) != FileStatus::Ok) {
    report.status = ImportStatus::Unreadable;
    return report;
  }
  const std::optional<RegFile> file = parseRegFile(bytes, ports.codePage, &report.error);
  if (!file) {
    report.status = ImportStatus::Malformed;
    return report;
  }
  for (const auto& key : file->keys) {
    bool removes = key.remove;
    for (const auto& value : key.values) removes = removes || value.remove;
    if (removes) {
      report.status = ImportStatus::NotABackup;
      return report;
    }
  }

  Registry& registry = ports.registry;
  std::vector<PlannedKey> keys(file->keys.size());
  std::vector<PlannedValue> values;
  if (!readCurrentState(registry, *file, keys, values, report.failure)) {
    report.status = ImportStatus::NotRestored;
    return report;
  }

  std::vector<const PlannedValue*> written;
  std::set<std::string> created;  // upper-cased paths: a key may head more than one section
  for (const PlannedValue& v : values) {
    // Until the first write the registry holds what was read ahead. After it, an earlier line
    // may have written this very value (a file may name it twice, or its key in two spellings):
    // judged by the stale reading, a later line that matches the old data would be skipped and
    // leave the earlier line's data in place.
    const bool unchanged = written.empty() ? v.unchanged() : holdsNow(registry, keys[v.key], v);
    if (unchanged) {
      ++report.valuesUnchanged;
      continue;
    }
    PlannedKey& key = keys[v.key];
    if (!key.handle.valid()) {
      const RegStatus s = registry.createKey(key.root, key.path, key.handle);
      if (s != RegStatus::Ok) {
        report.status = ImportStatus::NotRestored;
        report.failure = failureText(file->keys[v.key].path, s);
        break;
      }
      if (!key.existed) created.insert(upperUtf8(file->keys[v.key].path));
    }
    const RegStatus s = registry.setValue(key.handle, v.value->name, v.value->type, v.value->data);
    if (s != RegStatus::Ok) {
      report.status = ImportStatus::NotRestored;
      report.failure = failureText(v.where, s);
      break;
    }
    written.push_back(&v);
  }
  report.keysCreated = created.size();
  if (report.status == ImportStatus::NotRestored) {
    report.valuesWritten = written.size();
    putBack(registry, keys, written, report);
    return report;
  }
  report.valuesRestored = values.size();
  return report;
}

Message importResultMessage(const ImportReport& report, const std::string& path) {
  Message m{MessageIcon::Warning, MessageButtons::Ok, {}, true};
  switch (report.status) {
    case ImportStatus::Restored:
      m.text = text::kRestoredBefore + std::to_string(report.valuesRestored) + text::kRestoredAfter;
      m.icon = MessageIcon::Information;
      m.failure = false;
      break;
    case ImportStatus::Unreadable:
      m.text = text::kBackupUnreadable + path;
      break;
    case ImportStatus::Malformed:
      m.text = text::kBackupMalformed + path + text::kLineNumberBefore +
               std::to_string(report.error.line) + text::kLineNumberAfter;
      break;
    case ImportStatus::NotABackup:
      m.text = text::kBackupNotOurs + path;
      break;
    case ImportStatus::NotRestored:
      m.text = text::kRestoreNotDone + report.failure;
      if (report.valuesNotPutBack == 0 && report.keysCreated == 0) {
        m.text += text::kLineBreak + std::string(text::kRegistryUnchanged);
        break;
      }
      if (report.valuesNotPutBack != 0) {
        m.text += text::kLineBreak + std::to_string(report.valuesNotPutBack) +
                  text::kValuesNotPutBack + report.firstPutBackFailure;
      } else if (report.valuesWritten != 0) {
        m.text += text::kLineBreak + std::string(text::kValuesPutBackBefore) +
                  std::to_string(report.valuesWritten) + text::kValuesPutBackAfter;
      }
      if (report.keysCreated != 0) {
        m.text += text::kLineBreak + std::string(text::kKeysKeptBefore) +
                  std::to_string(report.keysCreated) + text::kKeysKeptAfter;
      }
      break;
  }
  return m;
}

void BackupManager::refresh() {
  rows_.clear();
  std::vector<std::string> names;
  ports_.files.listFiles(BackupFolderPath(ports_.system), "*.reg", names);
  for (auto& name : names) {
    if (!trimSpaces(name).empty()) rows_.push_back(std::move(name));
  }
  observer_.listRefreshed(rows_);
}

std::string BackupManager::fullPath(size_t row) const {
  return joinPath(BackupFolderPath(ports_.system), rows_[row]);
}

bool BackupManager::checkRow(size_t row) {
  const std::string& name = rows_[row];
  const std::string path = fullPath(row);
  // A listed name is never more than a name, but the folder is the user's: nothing in a row
  // may lead the path out of it.
  const bool plainName = name != "." && name != ".." &&
                         name.find_first_of("\\/:") == std::string::npos;
  const PlacedFile place = plainName
                               ? ports_.files.placeInFolder(BackupFolderPath(ports_.system), path)
                               : PlacedFile::Outside;
  const char* reason = nullptr;
  switch (place) {
    case PlacedFile::Inside:
    case PlacedFile::Missing: return true;
    case PlacedFile::Link: reason = text::kBackupIsLink; break;
    case PlacedFile::NotAFile: reason = text::kBackupNotAFile; break;
    case PlacedFile::Outside: reason = text::kBackupOutsideFolder; break;
    case PlacedFile::Unknown: reason = text::kBackupNotChecked; break;
  }
  observer_.showMessage({MessageIcon::Warning, MessageButtons::Ok, reason + path, true});
  return false;
}

DeleteOutcome BackupManager::deleteBackup(std::optional<size_t> selected) {
  DeleteOutcome outcome = DeleteOutcome::Declined;
  if (rows_.empty()) {
    observer_.showMessage({MessageIcon::Warning, MessageButtons::Ok, text::kNothingToDelete});
    outcome = DeleteOutcome::NothingToDelete;
  } else if (!validSelection(selected)) {
    observer_.showMessage({MessageIcon::Warning, MessageButtons::Ok, text::kSelectBackupFirst});
    outcome = DeleteOutcome::NoSelection;
  } else if (!checkRow(*selected)) {
    outcome = DeleteOutcome::Refused;
  } else {
    const std::string path = fullPath(*selected);
    const MessageAnswer answer = observer_.showMessage(
        {MessageIcon::Question, MessageButtons::YesNo,
         text::kConfirmDeleteBefore + path + text::kConfirmDeleteAfter});
    if (answer == MessageAnswer::Yes && !checkRow(*selected)) {
      outcome = DeleteOutcome::Refused;
    } else if (answer == MessageAnswer::Yes) {
      // A file that is already gone is what the user asked for.
      const FileStatus s = ports_.files.deleteFile(path);
      if (s == FileStatus::Ok || s == FileStatus::NotFound) {
        outcome = DeleteOutcome::Deleted;
      } else {
        outcome = DeleteOutcome::Failed;
        observer_.showMessage(
            {MessageIcon::Warning, MessageButtons::Ok, text::kDeleteFailed + path, true});
      }
    }
  }
  refresh();
  return outcome;
}

RestoreOutcome BackupManager::restoreBackup(std::optional<size_t> selected, ImportReport* import) {
  if (rows_.empty()) {
    observer_.showMessage({MessageIcon::Warning, MessageButtons::Ok, text::kNothingToRestore});
    return RestoreOutcome::NothingToRestore;
  }
  if (!validSelection(selected)) {
    observer_.showMessage({MessageIcon::Warning, MessageButtons::Ok, text::kSelectBackupFirst});
    return RestoreOutcome::NoSelection;
  }
  if (!checkRow(*selected)) return RestoreOutcome::Refused;
  const std::string path = fullPath(*selected);
  if (shell_.hasOpenHandler(".reg")) {
    const ShellOpenStatus s = shell_.open(path);
    if (s == ShellOpenStatus::Started) return RestoreOutcome::HandedToShell;
    if (s == ShellOpenStatus::Failed) return RestoreOutcome::ShellFailed;
  }
  const MessageAnswer answer = observer_.showMessage(
      {MessageIcon::Question, MessageButtons::YesNo,
       text::kNoRegHandler + std::string(text::kLineBreak) + path});
  if (answer != MessageAnswer::Yes) return RestoreOutcome::Declined;
  if (!checkRow(*selected)) return RestoreOutcome::Refused;
  const ImportReport report = ImportRegBackup(ports_, path);
  if (import != nullptr) *import = report;
  observer_.showMessage(importResultMessage(report, path));
  return report.status == ImportStatus::Restored ? RestoreOutcome::Imported
                                                 : RestoreOutcome::ImportFailed;
}

}  // namespace tarnwick
