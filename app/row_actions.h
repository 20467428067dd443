#pragma once
// What the scan window's shortcut menu does with rows besides leaving them out and ignoring
// them: the text a row puts on the clipboard, the exported list, and the row's key opened in
// the system's registry editor. Plain functions of the rows, so the command line and tests can
// use them too.
#include <string>

#include "platform/ports.h"
#include "platform/shell.h"
#include "repair/error_list.h"

namespace tarnwick {

// root\key, the value name, the data text and the missing file, one a line (CR LF).
std::string rowClipboardText(const Finding& row);

enum class ExportFormat { Csv, Text };

// Every row with its columns: error type, root, key, value name, data text, missing file and
// its state (left out, repaired, or what the repair said of it; empty while untouched), under
// a header line. CSV is UTF-8 with a byte-order mark, so that a spreadsheet reads the Chinese
// columns as such, with fields quoted where they hold a comma, a quote or a line break. Text is
// one row a line, the fields separated by tabs; a tab or line break inside a field is shown as
// a space, since the row must stay one line.
std::string exportRows(const ErrorList& list, ExportFormat format);

// The registry editor at the row's key, the way the editor is told where to open: its LastKey
// setting under HKEY_CURRENT_USER, then the editor from the Windows folder. The editor runs as
// this program does.
ShellOpenStatus openInRegistryEditor(Ports& ports, Shell& shell, const Finding& row);
// The editor's path and the key it is told, for tests.
std::string registryEditorPath(SystemInfo& system);
inline constexpr const char16_t* kRegeditSettingsKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit";

}  // namespace tarnwick
