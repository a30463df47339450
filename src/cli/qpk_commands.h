// The qpk subcommands over the pack library, and what they share: parsed
// options and the password, which is wiped when it goes.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_io.h"
#include "cli/qpk_cli.h"

namespace orvex::cli {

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

struct QpkPassword {
  QpkPassword() = default;
  ~QpkPassword();
  QpkPassword(const QpkPassword&) = delete;
  QpkPassword& operator=(const QpkPassword&) = delete;
  void Wipe() noexcept;
  std::u16string text;
};

// --password-file, else QPK_PASSWORD, else the terminal (asked twice when
// `confirm`). False with a message in `error` when none gives a password.
[[nodiscard]] bool GetPassword(const QpkOptions& options, const QpkEnvironment& env, bool confirm,
                               QpkPassword& password, std::string& error);

[[nodiscard]] int RunCreate(const QpkOptions& options, const CliIo& io, const QpkEnvironment& env);
[[nodiscard]] int RunList(const QpkOptions& options, const CliIo& io, const QpkEnvironment& env);
[[nodiscard]] int RunCat(const QpkOptions& options, const CliIo& io, const QpkEnvironment& env);
[[nodiscard]] int RunExtract(const QpkOptions& options, const CliIo& io, const QpkEnvironment& env);
[[nodiscard]] int RunCheck(const QpkOptions& options, const CliIo& io, const QpkEnvironment& env);

}  // namespace orvex::cli
