#include "repair/backup_writer.h"

#include "platform/text.h"
#include "repair/backup_file.h"
#include "scan/scan_session.h"

namespace tarnwick {
namespace {

// One exported value: the header path it goes under (root name, then the key path), exactly and
// as text, and its current type and bytes.
struct Entry {
  std::u16string header16;
  std::string header;
  RegFileValue value;
};

// Whether the REGEDIT4 form carries this entry exactly. String types written as hex are narrow
// bytes there, so their text must survive the trip to the code page and back unchanged.
bool fitsRegedit4(const Entry& e, const CodePage& codePage) {
  if (!codePage.canHold(e.header) || !codePage.canHold(utf16ToUtf8(e.value.name))) return false;
  if (!isStringType(e.value.type) || isPlainRegString(e.value, RegFileForm::Regedit4, codePage)) {
    return true;
  }
  if (e.value.data.size() % 2 != 0) return false;
  const std::u16string wide = utf16leBytesToText(e.value.data.data(), e.value.data.size());
  if (needsEscape(wide.substr(0, wide.find(u'\0')))) return false;
  std::string narrow;
  if (!codePage.toNarrow(utf16ToUtf8(wide), narrow)) return false;
  return utf8ToUtf16(codePage.fromNarrow(narrow)) == wide;
}

BackupRowState readEntry(Registry& registry, const Finding& row, Entry& out, RegValue& saved) {
  const RowTarget target = targetOf(row);
  if (!target.valid) return BackupRowState::Unaddressable;
  RegKey key;
  RegStatus status = registry.openKey(target.id.root, target.id.keyPath, RegAccess::Read, key);
  if (status == RegStatus::NotFound) return BackupRowState::Gone;
  if (status != RegStatus::Ok) return BackupRowState::Unreadable;
  status = registry.queryValue(key, target.id.valueName, saved);
  if (status == RegStatus::NotFound) return BackupRowState::Gone;
  if (status != RegStatus::Ok) return BackupRowState::Unreadable;
  const std::string rootName = GetRootKeyName(target.id.root);
  out.header16 = utf8ToUtf16(rootName) + u"\\" + target.id.keyPath;
  out.header = rootName + "\\" + utf16ToUtf8(target.id.keyPath);
  out.value.name = target.id.valueName;
  out.value.type = saved.type;
  out.value.data = saved.data;
  return BackupRowState::Saved;
}

std::vector<std::string> formatLines(const std::vector<const Entry*>& entries, RegFileForm form,
                                     const CodePage& codePage) {
  std::vector<std::string> lines;
  lines.emplace_back(form == RegFileForm::Regedit4 ? "REGEDIT4"
                                                   : "Windows Registry Editor Version 5.00");
  const std::u16string* previous = nullptr;
  for (const Entry* e : entries) {
    // Exact comparison: the same key spelled in another letter case gets its own header.
    if (previous == nullptr || *previous != e->header16) {
      lines.emplace_back();
      lines.push_back("[" + e->header + "]");
    }
    previous = &e->header16;
    // Wrapped hex data holds its own line ends; every line gets exactly one.
    for (auto& part : splitLines(formatRegValueLine(e->value, form, codePage))) {
      lines.push_back(std::move(part));
    }
  }
  return lines;
}

// The file holds the entries when it parses back to the same keys, names, types and bytes in
// the same order; key paths and names are compared as the registry's UTF-16, so a text that
// only looks the same (an unpaired surrogate turned into U+FFFD) does not pass.
bool holdsEntries(std::string_view bytes, const std::vector<const Entry*>& entries,
                  const CodePage& codePage) {
  const std::optional<RegFile> parsed = parseRegFile(bytes, codePage, nullptr);
  if (!parsed) return false;
  size_t headers = 0;
  const std::u16string* previous = nullptr;
  for (const Entry* e : entries) {
    if (previous == nullptr || *previous != e->header16) ++headers;
    previous = &e->header16;
  }
  if (parsed->keys.size() != headers) return false;
  size_t i = 0;
  for (const auto& key : parsed->keys) {
    if (key.remove || key.values.empty()) return false;
    const std::u16string path16 = utf8ToUtf16(key.path);
    for (const auto& v : key.values) {
      if (i >= entries.size()) return false;
      const Entry& e = *entries[i++];
      if (path16 != e.header16 || v.remove || v.name != e.value.name || v.type != e.value.type ||
          v.data != e.value.data) {
        return false;
      }
    }
  }
  return i == entries.size();
}

// Whether the format carries this one value exactly: written alone in the Unicode form, which
// carries the most, and read back. A NUL inside a key path or name would survive our own
// importer but not the system's handler for registry files, which ends the name there.
bool expressible(const Entry& e, const CodePage& codePage) {
  if (e.header16.find(u'\0') != std::u16string::npos ||
      e.value.name.find(u'\0') != std::u16string::npos) {
    return false;
  }
  const std::vector<const Entry*> one{&e};
  const std::string bytes =
      encodeRegLines(formatLines(one, RegFileForm::Unicode5, codePage), RegFileForm::Unicode5, codePage);
  return holdsEntries(bytes, one, codePage);
}

}  // namespace

std::string BackupStamp(std::string_view generalDateTime) {
  std::string stamp(generalDateTime);
  for (char& c : stamp) {
    if (c == '/') c = '-';
  }
  for (char& c : stamp) {
    if (c == ':') c = ';';
  }
  return stamp;
}

std::string BackupFolderPath(SystemInfo& system) { return appFilePath(system, kBackupFolderName); }

BackupResult WriteRegBackup(Ports& ports, const ErrorList& list) {
  BackupResult result;
  const size_t rows = list.size();
  result.rows.resize(rows);
  std::vector<Entry> entries(rows);
  std::vector<const Entry*> saved;
  saved.reserve(rows);
  bool regedit4 = true;
  for (size_t i = 0; i < rows; ++i) {
    BackupRow& row = result.rows[i];
    if (list.leftOut(i)) {
      row.state = BackupRowState::LeftOut;
      continue;
    }
    row.state = readEntry(ports.registry, list.row(i), entries[i], row.saved);
    if (row.state == BackupRowState::Saved && !expressible(entries[i], ports.codePage)) {
      row.state = BackupRowState::Unexpressible;
    }
    if (row.state != BackupRowState::Saved) {
      if (row.state != BackupRowState::Gone) ++result.rowsNotSaved;
      row.saved = {};
      continue;
    }
    regedit4 = regedit4 && fitsRegedit4(entries[i], ports.codePage);
    saved.push_back(&entries[i]);
  }
  result.rowsWritten = saved.size();
  result.form = regedit4 ? RegFileForm::Regedit4 : RegFileForm::Unicode5;
  const std::string folder = BackupFolderPath(ports.system);
  if (ports.files.pathState(folder) != PathState::Exists) ports.files.createDirectory(folder);
  // A plain file named RegBackups counts as present to an existence test; it is no folder.
  if (!ports.files.isDirectory(folder)) {
    result.status = BackupStatus::FolderFailed;
    result.path = folder;
    return result;
  }
  const std::string bytes =
      encodeRegLines(formatLines(saved, result.form, ports.codePage), result.form, ports.codePage);
  const BackupFileResult file =
      WriteNewBackupFile(ports, folder, BackupStamp(ports.system.generalDateTimeText()), bytes);
  result.path = file.path;
  if (file.status != BackupFileStatus::Written) {
    result.status = BackupStatus::WriteFailed;
    return result;
  }
  std::string readBack;
  if (ports.files.readFile(result.path, readBack) != FileStatus::Ok || readBack != bytes ||
      !holdsEntries(readBack, saved, ports.codePage)) {
    // Left in the folder it would be offered for restoring; it is no backup.
    ports.files.deleteFile(result.path);
    result.status = BackupStatus::CheckFailed;
  }
  return result;
}

}  // namespace tarnwick
