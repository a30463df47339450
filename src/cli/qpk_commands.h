// The qpk subcommands over the pack library and the options they share.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_io.h"
#include "cli/qpk_cli.h"

namespace orvex::cli {

// Parsed options that a qpk subcommand receives; the five entry points below share this one struct
// and take it by const reference, so none can alter it for its caller. The flags start out false,
// and version and level start at 3, which is what a run sees when nothing sets them.
struct QpkOptions {
  std::vector<std::u16string> positional;
  std::u16string passwordFile;
  int version = 3;
  bool encrypt = false;
  bool encryptIndex = false;
  bool fileMac = false;
  bool encryptCounts = false;
  bool keystream = false;
  bool compress = false;
  int level = 3;
  std::vector<std::u16string> unlisted;
};

[[nodiscard]] int RunCreate(const QpkOptions& options, const CliIo& io, const QpkEnvironment& env);
[[nodiscard]] int RunList(const QpkOptions& options, const CliIo& io, const QpkEnvironment& env);
[[nodiscard]] int RunCat(const QpkOptions& options, const CliIo& io, const QpkEnvironment& env);
[[nodiscard]] int RunExtract(const QpkOptions& options, const CliIo& io, const QpkEnvironment& env);
[[nodiscard]] int RunCheck(const QpkOptions& options, const CliIo& io, const QpkEnvironment& env);

}  // namespace orvex::cli
