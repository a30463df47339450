// Console output on POSIX systems.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console.h"

namespace orvex::platform {
namespace {

int Descriptor(StdStream stream) { return stream == StdStream::kOut ? STDOUT_FILENO : STDERR_FILENO; }

}  // namespace

void WriteConsoleText(StdStream stream, std::string_view utf8) {
  // A write may take only part of the text: of 10 bytes with 4 taken, the loop goes on with the
  // other 6.
  while (!utf8.empty()) {
    const ssize_t written = ::write(Descriptor(stream), utf8.data(), utf8.size());
    // Tested before the next line, which would take the interrupted call's negative result as
    // final and drop the rest.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // a closed pipe: nothing more can be said
    utf8.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool IsTerminal(StdStream stream) noexcept { return ::isatty(Descriptor(stream)) == 1; }

std::size_t TerminalColumns(StdStream stream) noexcept {
  struct winsize size {};
  // Fails for a file or pipe; 0 then means no known width.
  if (::ioctl(Descriptor(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace orvex::platform
