// The command line's entry point: the real platform's ports handed to the portable CLI.
#include <string>
#include <vector>

#include "app/cli.h"
#include "platform/text.h"
#include "platform/win32/win32_platform.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::wstring w(argv[i]);
    args.push_back(tarnwick::utf16ToUtf8(std::u16string(w.begin(), w.end())));
  }
  tarnwick::Win32Platform platform;
  return tarnwick::runCli(args, platform.ports(), platform.console());
}
