// Process entry of the `orvex` console tool on Windows (wide arguments).
#include <string>
#include <vector>

#include "cli/orvex_cli.h"
#include "platform/interrupt.h"
#include "platform/win32/wide.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(orvex::platform::win32::FromWide(argv[i]));
  orvex::platform::CatchInterrupts();
  const int status = orvex::cli::RunOrvexCli(args, orvex::cli::ProcessConsole());
  // Stopped by an interrupt: its own status, whatever the command made of it.
  return orvex::platform::Interrupted() ? orvex::cli::kExitInterrupted : status;
}
