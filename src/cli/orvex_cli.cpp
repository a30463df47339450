// Command dispatch, help and version of the `orvex` console tool.
#include "cli/orvex_cli.h"

#include <string_view>

#include "text/utf.h"

namespace orvex::cli {
namespace {

// Turns the first argument into a choice of action: print the help or the version, or hand the
// remaining arguments to one command's function, whose result is returned unchanged. Requested
// text goes through writeOut with status 0, whereas a missing or unknown command goes through
// writeErr with status 2 and ends in the HelpPointer line. The usage text is a plain literal, so a
// command added to the dispatch must be added here by hand as well.
constexpr std::string_view kUsage =
    "Usage: orvex COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  verify LIST [--base DIR] [--jobs N|auto] [--extra] [--strict]\n"
    "         [--json FILE|-] [--compare REPORT] [--format orvex|sha256sum|bsd]\n"
    "         [--exclude PATTERN]... [--exclude-from FILE]... [--include-own-files]\n"
    "         [--quick [--full-every DAYS] [--verbose]] [--no-recall]\n"
    "                             Check every file named in the hashed list LIST\n"
    "                             on N threads; DIR defaults to the folder that\n"
    "                             holds LIST. --json - prints the JSON report\n"
    "                             instead of the lines; --compare compares with an\n"
    "                             earlier report; --no-recall leaves unread the\n"
    "                             files only in the cloud, which reading downloads.\n"
    "  repair LIST --from SOURCE [--base DIR] [--create-base] [--dry-run]\n"
    "         [--jobs N|auto] [--password-file FILE] [--json FILE|-]\n"
    "         [--format orvex|sha256sum|bsd] [--quick [--full-every DAYS]]\n"
    "         [--no-recall] [--connections N] [--ca-file FILE] [--check-whole-pack]\n"
    "                             Verify LIST, then put every broken or missing\n"
    "                             file back from the folder or pack SOURCE (or its\n"
    "                             http:// or https:// address: only the broken\n"
    "                             files' bytes are downloaded), only where its\n"
    "                             digest is the listed one.\n"
    "  make DIR [-o LIST] [--recursive] [--format orvex|sha256sum|bsd]\n"
    "       [--exclude PATTERN]... [--exclude-from FILE]... [--include-own-files]\n"
    "                             Hash the files in DIR (and every folder below\n"
    "                             it with --recursive) into the hashed list LIST,\n"
    "                             by default DIR\\Orvex_filelist.qpk, leaving out\n"
    "                             the program's own changing files and those the\n"
    "                             patterns match.\n"
    "  settings [--base DIR]      Show the settings in force, as the window loads\n"
    "                             them from its folder DIR (default: the current\n"
    "                             folder), where each support file came from and\n"
    "                             which files to edit.\n"
    "  texts [--base DIR]         Show every looked-up text as key=text.\n"
    "\n"
    "Options:\n"
    "  --help       Show this help; `orvex COMMAND --help` tells each option.\n"
    "  --version    Show the version.\n"
    "\n"
    "Exit status: 0 done (verify: all files OK); 1 a file is broken or missing\n"
    "(make: cannot be read); 2 the list cannot be read or written or the\n"
    "arguments are wrong; 130 interrupted (Ctrl-C), with nothing half written.\n"
    "Each command's --help tells its own.\n";

}  // namespace

// The name goes in as given, so a subcommand has to pass its full "orvex verify" form. The copy
// into a std::string is what lets the literals be joined to it with +.
std::string HelpPointer(std::string_view command) {
  return "Run '" + std::string(command) + " --help' for the usage.\n";
}

int RunOrvexCli(std::span<const std::u16string> args, const CliIo& io) {
  // Has to come before front(), which is undefined on an empty span.
  if (args.empty()) {
    io.writeErr("orvex: no command given\n" + HelpPointer("orvex"));
    return kExitUsage;
  }
  const std::u16string& command = args.front();
  // Only the first argument is compared, so `orvex verify --help` passes by here and reaches the
  // verify command with "--help" as its first argument.
  if (command == u"--help" || command == u"-h" || command == u"help") {
    io.writeOut(kUsage);
    return kExitOk;
  }
  if (command == u"--version") {
    // Adjacent literals are joined at compile time, so ORVEX_VERSION_TEXT must expand to a string
    // literal.
    io.writeOut("orvex " ORVEX_VERSION_TEXT "\n");
    return kExitOk;
  }
  // subspan(1) drops the command's name and is empty when nothing follows it. It is a view into
  // the caller's strings, which must outlive the call.
  if (command == u"verify") return RunVerifyCommand(args.subspan(1), io);
  // Building the environment reads no variable and shows no prompt; that happens only when its
  // functions are called.
  if (command == u"repair") return RunRepairCommand(args.subspan(1), io, ProcessEnvironment());
  if (command == u"make") return RunMakeCommand(args.subspan(1), io);
  if (command == u"settings") return RunSettingsCommand(args.subspan(1), io);
  if (command == u"texts") return RunTextsCommand(args.subspan(1), io);
  // Matching is exact and case-sensitive, so "Verify" ends up here too.
  io.writeErr("orvex: unknown command '" + text::Utf16ToUtf8(command) + "'\n" + HelpPointer("orvex"));
  return kExitUsage;
}

}  // namespace orvex::cli
