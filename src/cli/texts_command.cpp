// `orvex texts`: every key of the key table, in its order, with the text the
// window shows at the key's first place after start-up.
#include <string>

#include "cli/config_load.h"
#include "cli/orvex_cli.h"
#include "config/text_keys.h"

namespace orvex::cli {
namespace {

constexpr std::string_view kTextsUsage =
    "Usage: orvex texts [--base DIR]\n"
    "Loads the text tables as the window does at start-up from DIR, the\n"
    "program's folder (default: the current folder), and prints key=text for\n"
    "every text the window looks up: the table's text, or the built-in default.\n";

}  // namespace

int RunTextsCommand(std::span<const std::u16string> args, const CliIo& io) {
  return RunWithBaseFolder(args, io, "texts", kTextsUsage, [&io](const std::u16string& baseFolder) {
    const LoadedConfiguration loaded(baseFolder);
    OutputBuffer out(io);
    std::u16string_view previousKey;
    for (const config::TextPlace& place : config::kTextPlaces) {
      if (place.key == previousKey) continue;  // a key's later places have other defaults
      previousKey = place.key;
      const config::TextTable& table = config::TableFor(place.table, loaded.guiTexts, loaded.messageTexts);
      std::u16string line(place.key);
      line += u'=';
      line += config::LookupText(table, place);
      out.Line(line);
    }
    return kExitOk;
  });
}

}  // namespace orvex::cli
