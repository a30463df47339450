// `orvex repair --from URL`: the web source's options, its opening, and the
// plan and download between the verify run and the repair.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_io.h"
#include "cli/command_options.h"
#include "cli/password_input.h"
#include "pack/pack_archive.h"
#include "repair/entry_repair.h"
#include "web/web_source.h"

namespace orvex::cli {

struct WebRepairArgs {
  unsigned connections = 4;
  std::u16string caFile;
  bool checkWholePack = false;
};

// --connections N, --ca-file FILE, --check-whole-pack.
void AddWebRepairOptions(std::vector<CommandOption>& options, WebRepairArgs& web);

// Checks the address, makes the download folder and, for a pack, fetches its
// header and index and opens it (asking for its password as for a local
// pack). False once said why on standard error.
[[nodiscard]] bool OpenWebSource(std::string_view command, const std::u16string& address, const WebRepairArgs& args,
                                 const std::u16string& passwordFile, const QpkEnvironment& env, web::WebSource& source,
                                 pack::PackArchive& archive, const CliIo& io);

// Says the plan on standard error, then downloads (nothing in a dry run).
// False once said why, or when interrupted (nothing said then).
[[nodiscard]] bool PlanAndDownload(std::string_view command, web::WebSource& source,
                                   const std::vector<std::u16string>& paths, bool dryRun, const CliIo& io);

}  // namespace orvex::cli
