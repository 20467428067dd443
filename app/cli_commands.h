#pragma once
// The repair side of the command line: repair, backups, settings, records and ignore. Each
// returns the process exit code; `args` are the words after the command name.
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/ports.h"

namespace tarnwick {

int runRepairCommand(const std::vector<std::string>& args, Ports& ports, Console& console);
int runBackupsCommand(const std::vector<std::string>& args, Ports& ports, Console& console);
int runSettingsCommand(const std::vector<std::string>& args, Ports& ports, Console& console);
int runRecordsCommand(const std::vector<std::string>& args, Ports& ports, Console& console);
int runIgnoreCommand(const std::vector<std::string>& args, Ports& ports, Console& console);
// Lines for --help, one block per command.
std::string repairCommandsUsage();
std::string ignoreCommandUsage();

}  // namespace tarnwick
