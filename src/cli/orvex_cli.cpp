// Command dispatch, help and version of the `orvex` console tool.
#include "cli/orvex_cli.h"

#include <string_view>

#include "text/utf.h"

namespace orvex::cli {
namespace {

constexpr std::string_view kUsage =
    "Usage: orvex COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  verify LIST [--base DIR]   Check every file named in the hashed list LIST.\n"
    "                             DIR defaults to the folder that holds LIST.\n"
    "\n"
    "Options:\n"
    "  --help       Show this help.\n"
    "  --version    Show the version.\n"
    "\n"
    "Exit status: 0 all files OK; 1 a file is broken or missing;\n"
    "2 the list cannot be read or the arguments are wrong.\n";

}  // namespace

int RunOrvexCli(std::span<const std::u16string> args, const CliIo& io) {
  if (args.empty()) {
    io.writeErr(kUsage);
    return kExitUsage;
  }
  const std::u16string& command = args.front();
  if (command == u"--help" || command == u"-h" || command == u"help") {
    io.writeOut(kUsage);
    return kExitOk;
  }
  if (command == u"--version") {
    io.writeOut("orvex " ORVEX_VERSION_TEXT "\n");
    return kExitOk;
  }
  if (command == u"verify") return RunVerifyCommand(args.subspan(1), io);
  io.writeErr("orvex: unknown command '" + text::Utf16ToUtf8(command) + "'\n\n");
  io.writeErr(kUsage);
  return kExitUsage;
}

}  // namespace orvex::cli
