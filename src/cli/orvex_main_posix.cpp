// Process entry of the `orvex` console tool on POSIX systems.
#include <string>
#include <vector>

#include "cli/orvex_cli.h"
#include "platform/interrupt.h"
#include "text/utf.h"

int main(int argc, char** argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(orvex::text::Utf8ToUtf16(argv[i]));
  orvex::platform::CatchInterrupts();
  const int status = orvex::cli::RunOrvexCli(args, orvex::cli::ProcessConsole());
  // Stopped by an interrupt: its own status, whatever the command made of it.
  return orvex::platform::Interrupted() ? orvex::cli::kExitInterrupted : status;
}
