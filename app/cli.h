#pragma once
// tarnwick-cli: the program's work from the command line, on the same core and the same files
// as the windows. Portable, so its behaviour is tested natively on the in-memory platform.
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/ports.h"

namespace tarnwick {

// Exit codes; each failure has its own.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitScanFailed = 3;
inline constexpr int kExitNoSystemDrive = 4;

int runCli(const std::vector<std::string>& args, Ports& ports, Console& console);

// Display width of UTF-8 text in a terminal: East Asian wide characters take two columns.
size_t displayWidth(std::string_view text);
// A JSON string literal of UTF-8 text.
std::string jsonString(std::string_view text);

}  // namespace tarnwick
