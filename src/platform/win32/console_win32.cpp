// Console output on Windows: WriteConsoleW on a console, UTF-8 bytes elsewhere.
#include <windows.h>

#include "platform/console.h"
#include "text/utf.h"

namespace orvex::platform {
namespace {

// Writes UTF-8 text to standard output or error: converted to UTF-16 on a real console, as
// unchanged bytes when the stream is redirected. GetConsoleMode succeeds only on a console, which
// is how the two are told apart, for the terminal test too. A failed write is dropped silently, as
// nothing is returned.
HANDLE Handle(StdStream stream) {
  return GetStdHandle(stream == StdStream::kOut ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

void WriteConsoleText(StdStream stream, std::string_view utf8) {
  HANDLE handle = Handle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  if (IsConsole(handle)) {
    const std::u16string wide = text::Utf8ToUtf16(utf8);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  while (!utf8.empty()) {
    const DWORD chunk = utf8.size() > 0x10000000u ? 0x10000000u : static_cast<DWORD>(utf8.size());
    DWORD written = 0;
    // Stopping at zero bytes written keeps the loop from running forever.
    if (!WriteFile(handle, utf8.data(), chunk, &written, nullptr) || written == 0) return;
    utf8.remove_prefix(written);
  }
}

bool IsTerminal(StdStream stream) noexcept { return IsConsole(Handle(stream)); }

std::size_t TerminalColumns(StdStream stream) noexcept {
  CONSOLE_SCREEN_BUFFER_INFO info {};
  if (!GetConsoleScreenBufferInfo(Handle(stream), &info)) return 0;
  // Both edges are inclusive: 0 to 119 makes 120 columns.
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? static_cast<std::size_t>(columns) : 0;
}

}  // namespace orvex::platform
