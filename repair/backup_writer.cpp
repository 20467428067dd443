#include "repair/backup_writer.h"

#include "platform/text.h"
#include "scan/scan_session.h"

namespace tarnwick {
namespace {

// One exported value: the header path it goes under (root name as the list shows it, then the
// key path) and its current type and bytes.
struct Entry {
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
  std::string narrow;
  if (!codePage.toNarrow(utf16ToUtf8(wide), narrow)) return false;
  return utf8ToUtf16(codePage.fromNarrow(narrow)) == wide;
}

bool readEntry(Registry& registry, const Finding& row, Entry& out) {
  const RowTarget target = targetOf(row);
  if (!target.valid) return false;
  RegKey key;
  if (registry.openKey(target.root, utf8ToUtf16(target.keyPath), RegAccess::Read, key) !=
      RegStatus::Ok) {
    return false;
  }
  RegValue value;
  out.value.name = utf8ToUtf16(target.valueName);
  if (registry.queryValue(key, out.value.name, value) != RegStatus::Ok) return false;
  out.value.type = value.type;
  out.value.data = std::move(value.data);
  out.header = row.root + "\\" + target.keyPath;
  return true;
}

std::vector<std::string> formatLines(const std::vector<Entry>& entries, RegFileForm form,
                                     const CodePage& codePage) {
  std::vector<std::string> lines;
  lines.emplace_back(form == RegFileForm::Regedit4 ? "REGEDIT4"
                                                   : "Windows Registry Editor Version 5.00");
  const std::string* previous = nullptr;
  for (const auto& e : entries) {
    // Exact comparison: the same key spelled in another letter case gets its own header.
    if (previous == nullptr || *previous != e.header) {
      lines.emplace_back();
      lines.push_back("[" + e.header + "]");
    }
    previous = &e.header;
    // Wrapped hex data holds its own line ends; every line gets exactly one.
    for (auto& part : splitLines(formatRegValueLine(e.value, form, codePage))) {
      lines.push_back(std::move(part));
    }
  }
  return lines;
}

// The file holds the entries when it parses back to the same keys, names, types and bytes in
// the same order.
bool holdsEntries(std::string_view bytes, const std::vector<Entry>& entries,
                  const CodePage& codePage) {
  const std::optional<RegFile> parsed = parseRegFile(bytes, codePage, nullptr);
  if (!parsed) return false;
  size_t i = 0;
  const std::string* previous = nullptr;
  size_t headers = 0;
  for (const auto& e : entries) {
    if (previous == nullptr || *previous != e.header) ++headers;
    previous = &e.header;
  }
  if (parsed->keys.size() != headers) return false;
  for (const auto& key : parsed->keys) {
    if (key.remove || key.values.empty()) return false;
    for (const auto& v : key.values) {
      if (i >= entries.size()) return false;
      const Entry& e = entries[i++];
      if (key.path != e.header || v.remove || v.name != e.value.name || v.type != e.value.type ||
          v.data != e.value.data) {
        return false;
      }
    }
  }
  return i == entries.size();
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
  const std::string folder = BackupFolderPath(ports.system);
  if (ports.files.pathState(folder) != PathState::Exists) ports.files.createDirectory(folder);
  // A plain file named RegBackups counts as present to an existence test; it is no folder.
  if (!ports.files.isDirectory(folder)) {
    result.status = BackupStatus::FolderFailed;
    result.path = folder;
    return result;
  }
  result.path = joinPath(folder, "Backup (" + BackupStamp(ports.system.generalDateTimeText()) + ").reg");

  std::vector<Entry> entries;
  entries.reserve(list.size());
  bool regedit4 = true;
  const size_t rows = list.size();
  for (size_t i = 0; i < rows; ++i) {
    Entry e;
    if (!readEntry(ports.registry, list.row(i), e)) {
      ++result.rowsUnreadable;
      continue;
    }
    regedit4 = regedit4 && fitsRegedit4(e, ports.codePage);
    entries.push_back(std::move(e));
  }
  result.rowsWritten = entries.size();
  result.form = regedit4 ? RegFileForm::Regedit4 : RegFileForm::Unicode5;

  const std::string bytes =
      encodeRegLines(formatLines(entries, result.form, ports.codePage), result.form, ports.codePage);
  if (ports.files.writeFile(result.path, bytes) != FileStatus::Ok) {
    result.status = BackupStatus::WriteFailed;
    return result;
  }
  std::string readBack;
  if (ports.files.readFile(result.path, readBack) != FileStatus::Ok || readBack != bytes ||
      !holdsEntries(readBack, entries, ports.codePage)) {
    // Left in the folder it would be offered for restoring; it is no backup.
    ports.files.deleteFile(result.path);
    result.status = BackupStatus::CheckFailed;
  }
  return result;
}

}  // namespace tarnwick
