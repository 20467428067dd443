/*
 * Turns findings into text for people and files, and points the system's registry editor at a
 * finding's key. A row's key and value name come from its parsed target when that parses, and from
 * the raw root and key strings when it does not. exportRows joins a header line and one line per
 * row, quoting fields for CSV or flattening them for tab-separated text. openInRegistryEditor
 * writes the editor's LastKey setting first and then launches the editor, so the launch finds the
 * key already stored.
 */
#include "app/row_actions.h"

#include <array>

#include "platform/text.h"
#include "repair/messages.h"

namespace tarnwick {
namespace {

constexpr const char* kHeaders[] = {"错误类型", "错误源", "错误项目", "值名称", "错误数据", "缺少文件", "状态"};

std::string keyText(const Finding& row) {
  const RowTarget target = targetOf(row);
  // Unparsed rows show their stored strings as they are; parsed ones use the canonical root name.
  // With an empty key path the result is just the root name.
  if (!target.valid) return row.root + "\\" + row.key;
  std::string text = GetRootKeyName(target.id.root);
  if (!target.id.keyPath.empty()) text += "\\" + displayText(target.id.keyPath);
  return text;
}

std::string valueNameText(const Finding& row) {
  const RowTarget target = targetOf(row);
  return target.valid ? displayText(target.id.valueName) : std::string();
}

std::string stateText(const ErrorList& list, size_t i) {
  // A mark outranks the left-out text; a row with neither has an empty state.
  if (list.mark(i) != RowMark::None) return rowMarkText(list.mark(i));
  return list.leftOut(i) ? list.errorColumnText(i) : std::string();
}

std::string csvField(const std::string& field) {
  // Fields with none of these characters pass through unquoted. Otherwise every quote is doubled
  // inside surrounding quotes, so a"b becomes "a""b".
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string textField(std::string field) {
  for (char& c : field) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return field;
}

}  // namespace

std::string rowClipboardText(const Finding& row) {
  return keyText(row) + text::kLineBreak + valueNameText(row) + text::kLineBreak + row.value + text::kLineBreak +
         row.missingFile;
}

std::string exportRows(const ErrorList& list, ExportFormat format) {
  const bool csv = format == ExportFormat::Csv;
  auto line = [&](const std::array<std::string, 7>& fields) {
    std::string out;
    for (size_t k = 0; k < fields.size(); ++k) {
      if (k != 0) out += csv ? "," : "\t";
      out += csv ? csvField(fields[k]) : textField(fields[k]);
    }
    return out + "\r\n";
  };
  // The byte-order mark goes only at the head of CSV output, before the header line.
  std::string out = csv ? "\xEF\xBB\xBF" : "";
  std::array<std::string, 7> header;
  for (size_t k = 0; k < header.size(); ++k) header[k] = kHeaders[k];
  out += line(header);
  for (size_t i = 0; i < list.size(); ++i) {
    const Finding& row = list.row(i);
    out += line({row.errorType, row.root, keyText(row), valueNameText(row), row.value, row.missingFile,
                 stateText(list, i)});
  }
  return out;
}

std::string registryEditorPath(SystemInfo& system) {
  // The editor lives in the Windows folder, the system folder's parent.
  std::string folder = system.systemDirectory();
  const size_t slash = folder.rfind('\\');
  // For example, C:\Windows\System32 becomes C:\Windows. A path with no backslash is used as it
  // stands.
  if (slash != std::string::npos) folder.resize(slash);
  return joinPath(folder, "regedit.exe");
}

ShellOpenStatus openInRegistryEditor(Ports& ports, Shell& shell, const Finding& row) {
  const RowTarget target = targetOf(row);
  // An unparsed row opens at its root alone, taken from the stored root name.
  std::u16string key = utf8ToUtf16(GetRootKeyName(target.valid ? target.id.root : RootKeyFromName(row.root)));
  if (target.valid && !target.id.keyPath.empty()) key += u"\\" + target.id.keyPath;
  // Windows 10 and later name the tree's top "Computer"; the editor opens at the deepest part of
  // the setting it finds.
  key = u"Computer\\" + key;
  RegKey settings;
  // If the settings key cannot be created or opened, the editor still opens, just without the
  // requested key.
  if (ports.registry.createKey(kHkeyCurrentUser, kRegeditSettingsKey, settings) == RegStatus::Ok) {
    ports.registry.setValue(settings, u"LastKey", kRegSz, textToUtf16leBytes(key, true));
  }
  return shell.open(registryEditorPath(ports.system));
}

}  // namespace tarnwick
