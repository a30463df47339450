// Process entry of the `orvex` console tool on POSIX systems.
#include <string>
#include <vector>

#include "cli/orvex_cli.h"
#include "text/utf.h"

int main(int argc, char** argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(orvex::text::Utf8ToUtf16(argv[i]));
  return orvex::cli::RunOrvexCli(args, orvex::cli::ProcessConsole());
}
