// Process entry of the `qpk` console tool on Windows (wide arguments).
#include <string>
#include <vector>

#include "cli/qpk_cli.h"
#include "platform/win32/wide.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(orvex::platform::win32::FromWide(argv[i]));
  return orvex::cli::RunQpkCli(args, orvex::cli::ProcessConsole(), orvex::cli::ProcessEnvironment());
}
