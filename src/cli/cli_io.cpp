// Console plumbing shared by the command-line front ends.
#include "cli/cli_io.h"

#include "platform/console.h"
#include "platform/environment.h"
#include "platform/system_error.h"
#include "text/utf.h"

namespace orvex::cli {

// Gives the commands their console streams, the text of the last system error and a buffer for
// standard output. ProcessConsole fills a CliIo with callbacks, and OutputBuffer gathers UTF-8
// lines and hands them to writeOut. The buffer keeps a reference to its CliIo and flushes when
// destroyed, so the CliIo must outlive it.
std::string LastErrorText() {
  const std::uint32_t code = platform::LastSystemError();
  return code == 0 ? std::string("the system gave no reason") : platform::SystemErrorText(code);
}

CliIo ProcessConsole() {
  CliIo io;
  io.writeOut = [](std::string_view text) { platform::WriteConsoleText(platform::StdStream::kOut, text); };
  io.writeErr = [](std::string_view text) { platform::WriteConsoleText(platform::StdStream::kErr, text); };
  io.outIsTerminal = platform::IsTerminal(platform::StdStream::kOut);
  io.errIsTerminal = platform::IsTerminal(platform::StdStream::kErr);
  io.errColumns = [] {
    // COLUMNS, when set, overrides what the terminal says.
    std::u16string text;
    // At most four digits keeps std::stoul from throwing: "120" gives 120, while "12345" or "80x"
    // falls through to the terminal's width.
    if (platform::GetEnvironmentText(u"COLUMNS", text) && !text.empty() && text.size() <= 4 &&
        text.find_first_not_of(u"0123456789") == std::u16string::npos) {
      return static_cast<std::size_t>(std::stoul(text::Utf16ToUtf8(text)));
    }
    return platform::TerminalColumns(platform::StdStream::kErr);
  };
  return io;
}

void OutputBuffer::Line(std::u16string_view text) {
  pending_ += orvex::text::Utf16ToUtf8(text);
  pending_ += '\n';
  if (io_.outIsTerminal || pending_.size() >= kFlushSize) Flush();
}

void OutputBuffer::Flush() {
  if (pending_.empty()) return;
  io_.writeOut(pending_);
  pending_.clear();
}

}  // namespace orvex::cli
