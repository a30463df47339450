// Where a command-line front end writes, so that tests can run the commands
// in-process and read what they print.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orvex::cli {

struct CliIo {
  std::function<void(std::string_view utf8)> writeOut;
  std::function<void(std::string_view utf8)> writeErr;
  bool outIsTerminal = false;
  bool errIsTerminal = false;
  // The width of standard error's terminal, asked afresh at each call (the
  // window may be resized); null or 0: not known.
  std::function<std::size_t()> errColumns;
};

// The system's reason for the call that has just failed, in words; asked
// before anything else can change it.
[[nodiscard]] std::string LastErrorText();

// The console of the running process.
[[nodiscard]] CliIo ProcessConsole();

// Collects standard output and writes it in large pieces; flushes on every
// line when standard output is a terminal, so a person sees results at once.
class OutputBuffer {
 public:
  explicit OutputBuffer(const CliIo& io) : io_(io) {}
  ~OutputBuffer() { Flush(); }
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void Line(std::u16string_view text);
  void Flush();

 private:
  static constexpr std::size_t kFlushSize = 64 * 1024;
  const CliIo& io_;
  std::string pending_;
};

}  // namespace orvex::cli
