// Where the console tools take a pack's password from: a file named on the
// command line, the QPK_PASSWORD variable, or a prompt on the terminal; the
// password itself never goes on the command line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orvex::cli {

// Where a password may come from besides a password file.
struct QpkEnvironment {
  // Reads an environment variable (QPK_PASSWORD); false when unset.
  std::function<bool(std::u16string_view name, std::u16string& value)> getEnv;
  // Asks on the terminal without echo; false when there is no terminal.
  std::function<bool(std::string_view prompt, std::u16string& line)> readHidden;
};

// The running process's environment and terminal.
[[nodiscard]] QpkEnvironment ProcessEnvironment();

// A password, wiped when it goes.
struct QpkPassword {
  QpkPassword() = default;
  ~QpkPassword();
  QpkPassword(const QpkPassword&) = delete;
  QpkPassword& operator=(const QpkPassword&) = delete;
  void Wipe() noexcept;
  std::u16string text;
};

// The first line of `passwordFile` when one is named, else QPK_PASSWORD, else
// the terminal (asked twice when `confirm`). False with a message in `error`
// when none gives a password.
[[nodiscard]] bool GetPassword(const std::u16string& passwordFile, const QpkEnvironment& env, bool confirm,
                               QpkPassword& password, std::string& error);

}  // namespace orvex::cli
