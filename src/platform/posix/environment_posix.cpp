// Environment and hidden terminal input on POSIX systems.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/environment.h"
#include "text/utf.h"

namespace orvex::platform {

bool GetEnvironmentText(std::u16string_view name, std::u16string& value) {
  // A variable set to empty text still counts as found; an unset one leaves `value` untouched.
  const char* found = std::getenv(text::Utf16ToUtf8(name).c_str());
  if (found == nullptr) return false;
  value = text::Utf8ToUtf16(found);
  return true;
}

bool ReadHiddenLine(std::string_view prompt, std::u16string& line) {
  // Prompt and answer go through the controlling terminal, so redirected standard streams do not
  // matter; without one the call fails.
  const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  termios saved {};
  if (::tcgetattr(fd, &saved) != 0) {
    ::close(fd);
    return false;
  }
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // Still echoes the newline, so the cursor moves on although the typed text stays hidden.
  quiet.c_lflag |= ECHONL;
  bool ok = ::write(fd, prompt.data(), prompt.size()) >= 0 && ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
  std::string bytes;
  char c = 0;
  while (ok) {
    const ssize_t got = ::read(fd, &c, 1);
    if (got <= 0 || c == '\n') {
      // Input ending without a newline still counts once something was typed: "ab" is returned,
      // while an end right away fails.
      ok = got > 0 || !bytes.empty();
      break;
    }
    if (c != '\r') bytes.push_back(c);
  }
  ::tcsetattr(fd, TCSAFLUSH, &saved);
  ::close(fd);
  if (ok) line = text::Utf8ToUtf16(bytes);
  std::fill(bytes.begin(), bytes.end(), '\0');
  return ok;
}

}  // namespace orvex::platform
