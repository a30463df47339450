// Arguments and loading shared by the configuration diagnostics.
#include "cli/config_load.h"

#include <filesystem>

#include "cli/orvex_cli.h"
#include "platform/file.h"
#include "text/path_text.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

// Turns a diagnostic command's arguments into one existing folder and loads the configuration from
// a folder. RunWithBaseFolder has the arguments parsed first and calls the command's own function
// only when the outcome is to run; help and errors end there with an exit status. The parser
// prints nothing itself: it hands back the folder, an error text and an outcome.
// LoadedConfiguration stands apart and fills its records from the folder it is given.
std::u16string CurrentFolder() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  return error ? std::u16string(u".") : current.u16string();
}

enum class BaseArgsOutcome { kRun, kHelp, kError };

// DIR stands for the program's folder; without it, the current folder.
BaseArgsOutcome ParseBaseFolderArgs(std::span<const std::u16string> args, std::u16string& baseFolder,
                                    std::string& error) {
  baseFolder.clear();
  bool haveBase = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    if (arg == u"--help" || arg == u"-h") return BaseArgsOutcome::kHelp;
    if (arg == u"--base") {
      // An empty DIR would silently stand for the current folder.
      if (haveBase || i + 1 == args.size() || args[i + 1].empty()) {
        // A second --base gets the first text even when its folder is missing too.
        error = haveBase ? "only one --base may be given" : "--base needs a folder";
        return BaseArgsOutcome::kError;
      }
      // The increment steps over the value, so in "--base --help" the second word is taken as a
      // folder name, not as a request for help.
      baseFolder = args[++i];
      haveBase = true;
    } else {
      error = "unexpected argument '" + text::Utf16ToUtf8(arg) + "'";
      return BaseArgsOutcome::kError;
    }
  }
  // Still empty only when no --base was given, since an empty value is refused above.
  if (baseFolder.empty()) baseFolder = CurrentFolder();
  text::DropTrailingSeparators(baseFolder);
  platform::FileAttributes attributes;
  if (!platform::GetAttributes(baseFolder, attributes) || !attributes.isDirectory) {
    error = "'" + text::Utf16ToUtf8(baseFolder) + "' is not a folder";
    return BaseArgsOutcome::kError;
  }
  return BaseArgsOutcome::kRun;
}

}  // namespace

int RunWithBaseFolder(std::span<const std::u16string> args, const CliIo& io, std::string_view name,
                      std::string_view usage, const std::function<int(const std::u16string& baseFolder)>& run) {
  std::u16string baseFolder;
  std::string error;
  switch (ParseBaseFolderArgs(args, baseFolder, error)) {
    case BaseArgsOutcome::kHelp:
      io.writeOut(usage);
      return kExitOk;
    case BaseArgsOutcome::kError:
      io.writeErr("orvex " + std::string(name) + ": " + error + "\n" + HelpPointer("orvex " + std::string(name)));
      return kExitUsage;
    case BaseArgsOutcome::kRun:
      break;
  }
  return run(baseFolder);
}

// The call fills the other members by reference. Members are constructed in the order they are
// declared, so origins has to stay declared after them.
LoadedConfiguration::LoadedConfiguration(const std::u16string& baseFolder)
    : origins(config::LoadConfiguration(baseFolder, appIni, dataSource, userConfig, guiTexts, messageTexts)) {}

}  // namespace orvex::cli
