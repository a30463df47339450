// Runs the `orvex` console tool in-process and collects what it prints.
#pragma once

#include <string>
#include <vector>

#include "cli/orvex_cli.h"
#include "cli/qpk_cli.h"
#include "text/utf.h"

namespace orvex::test {

// The system's words for a path where nothing is, as a reason after ": ".
#ifdef _WIN32
inline const std::string kNoSuchFileText = "The system cannot find the file specified";
inline const std::string kNoSuchPathText = "The system cannot find the path specified";
#else
inline const std::string kNoSuchFileText = "No such file or directory";
inline const std::string kNoSuchPathText = "No such file or directory";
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
