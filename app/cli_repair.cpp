#include "app/cli.h"
#include "app/cli_commands.h"

namespace tarnwick {

// Placeholder until the repair commands land: every command answers that it is not available.
namespace {
int notYet(const char* name, Console& console) {
  console.err(std::string("tarnwick-cli: ") + name + " is not available in this build\n");
  return kExitUsage;
}
}  // namespace

int runRepairCommand(const std::vector<std::string>&, Ports&, Console& c) { return notYet("repair", c); }
int runBackupsCommand(const std::vector<std::string>&, Ports&, Console& c) { return notYet("backups", c); }
int runSettingsCommand(const std::vector<std::string>&, Ports&, Console& c) { return notYet("settings", c); }
int runRecordsCommand(const std::vector<std::string>&, Ports&, Console& c) { return notYet("records", c); }
std::string repairCommandsUsage() { return {}; }

}  // namespace tarnwick
