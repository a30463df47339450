// A list file's lines read piece by piece, decoded and numbered exactly as
// DecodeListText and ForEachListLine give them for the whole file, so that a
// list of any length is read in a fixed amount of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file.h"

namespace orvex::verify {

class ListLineStream {
 public:
  // False, with `failureText` given the reason, when the file cannot be opened.
  [[nodiscard]] bool Open(const std::u16string& path, std::string* failureText = nullptr);
  // Back to the first line; false when the file cannot be read again.
  [[nodiscard]] bool Rewind();
  // The next line and its number from 1; false after the last line, and when
  // a read fails (Failed() then tells).
  [[nodiscard]] bool Next(std::u16string& line, std::size_t& number);
  [[nodiscard]] bool Failed() const noexcept { return failed_; }
  [[nodiscard]] std::string FailureText() const { return file_.FailureText(); }

 private:
  // 256 KiB: few reads for a large list; a longer line grows the buffer.
  static constexpr std::size_t kChunk = 256 * 1024;
  // More bytes behind the unread ones; false at the end of the file or on a failure.
  bool Fill();
  void TakeLine(std::size_t end, std::u16string& line);

  platform::InputFile file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t begin_ = 0;  // the unread bytes are buffer_[begin_, end_)
  std::size_t end_ = 0;
  bool atEof_ = false;
  bool atStart_ = true;  // a byte order mark is still to be looked for
  bool done_ = false;    // every line has been given
  bool failed_ = false;
  std::size_t number_ = 0;
};

}  // namespace orvex::verify
