// Runs the `orvex` console tool in-process and collects what it prints.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

#include <string>
#include <vector>

#include "cli/orvex_cli.h"
#include "cli/qpk_cli.h"
#include "platform/system_error.h"
#include "text/utf.h"

namespace orvex::test {

// The system's words for a path where nothing is, as a reason after ": ";
// asked of the system, whose texts differ between Windows and Wine. A file
// in a folder that is not there may be told either way.
#ifdef _WIN32
inline const std::string kNoSuchFileText = platform::SystemErrorText(ERROR_FILE_NOT_FOUND);
inline const std::string kNoSuchPathText = platform::SystemErrorText(ERROR_PATH_NOT_FOUND);
#else
inline const std::string kNoSuchFileText = platform::SystemErrorText(ENOENT);
inline const std::string kNoSuchPathText = platform::SystemErrorText(ENOENT);
#endif

struct CliRun {
  int code = -1;
  std::string out;
  std::string err;
};

inline CliRun RunCli(const std::vector<std::string>& args, bool errIsTerminal = false) {
  CliRun run;
  cli::CliIo io;
  io.writeOut = [&](std::string_view s) { run.out += s; };
  io.writeErr = [&](std::string_view s) { run.err += s; };
  io.errIsTerminal = errIsTerminal;
  std::vector<std::u16string> wide;
  for (const auto& a : args) wide.push_back(text::Utf8ToUtf16(a));
  run.code = cli::RunOrvexCli(wide, io);
  return run;
}

// The `qpk` tool the same way, with no password in the environment and no
// terminal to ask on.
inline CliRun RunQpk(const std::vector<std::string>& args) {
  CliRun run;
  cli::CliIo io;
  io.writeOut = [&](std::string_view s) { run.out += s; };
  io.writeErr = [&](std::string_view s) { run.err += s; };
  cli::QpkEnvironment env;
  env.getEnv = [](std::u16string_view, std::u16string&) { return false; };
  env.readHidden = [](std::string_view, std::u16string&) { return false; };
  std::vector<std::u16string> wide;
  for (const auto& a : args) wide.push_back(text::Utf8ToUtf16(a));
  run.code = cli::RunQpkCli(wide, io, env);
  return run;
}

}  // namespace orvex::test
