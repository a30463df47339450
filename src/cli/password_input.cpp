// The password sources of the console tools.
#include "cli/password_input.h"

#include <vector>

#include "crypto/cipher.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

// Obtains a password from the first source that applies: a named file, then this variable, then a
// hidden prompt. A named file is final, so its failure is reported without trying the others. The
// environment's functions are passed in and may be empty, in which case that source is skipped.
constexpr std::u16string_view kPasswordVariable = u"QPK_PASSWORD";

}  // namespace

QpkEnvironment ProcessEnvironment() {
  QpkEnvironment env;
  env.getEnv = [](std::u16string_view name, std::u16string& value) {
    return platform::GetEnvironmentText(name, value);
  };
  env.readHidden = [](std::string_view prompt, std::u16string& line) { return platform::ReadHiddenLine(prompt, line); };
  return env;
}

QpkPassword::~QpkPassword() { Wipe(); }

void QpkPassword::Wipe() noexcept {
  // The wipe must precede clear(), which sets size() to 0 and would leave nothing to overwrite.
  crypto::SecureZero(text.data(), text.size() * sizeof(char16_t));
  text.clear();
}

bool GetPassword(const std::u16string& passwordFile, const QpkEnvironment& env, bool confirm, QpkPassword& password,
                 std::string& error) {
  password.Wipe();
  if (!passwordFile.empty()) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!platform::ReadWholeFile(passwordFile, bytes, &why)) {
      error = "cannot read the password file '" + text::Utf16ToUtf8(passwordFile) + "': " + why;
      return false;
    }
    std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Drops a UTF-8 byte order mark, which would otherwise become part of the password.
    if (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
    // "abc\r\ndef" gives "abc". Without a line break find_first_of returns npos and the whole text
    // is kept; spaces are kept too.
    view = view.substr(0, view.find_first_of("\r\n"));
    password.text = text::Utf8ToUtf16(view);
    // Only after the conversion, because `view` points into these bytes.
    crypto::SecureZero(bytes.data(), bytes.size());
    if (password.text.empty()) {
      error = "the password file '" + text::Utf16ToUtf8(passwordFile) + "' holds no password";
      return false;
    }
    return true;
  }
  // A variable that is set but empty counts as unset and leads on to the prompt.
  if (env.getEnv && env.getEnv(kPasswordVariable, password.text) && !password.text.empty()) return true;
  password.Wipe();
  if (env.readHidden && env.readHidden("Password: ", password.text)) {
    if (password.text.empty()) {
      error = "the password is empty";
      return false;
    }
    if (!confirm) return true;
    QpkPassword again;
    if (env.readHidden("Repeat password: ", again.text) && again.text == password.text) return true;
    error = "the passwords do not match";
    password.Wipe();
    return false;
  }
  error = "a password is needed: use --password-file FILE, the QPK_PASSWORD variable or a terminal";
  return false;
}

}  // namespace orvex::cli
