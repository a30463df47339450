// Chunked reading and line splitting of a list file.
#include "verify/list_line_stream.h"

#include <cstring>
#include <string_view>

#include "text/utf.h"

namespace orvex::verify {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool ListLineStream::Open(const std::u16string& path, std::string* failureText) {
  if (!file_.Open(path) || !Rewind()) {
    if (failureText != nullptr) *failureText = file_.FailureText();
    return false;
  }
  return true;
}

bool ListLineStream::Rewind() {
  if (buffer_.size() < kChunk) buffer_.resize(kChunk);
  begin_ = end_ = number_ = 0;
  atEof_ = done_ = failed_ = false;
  atStart_ = true;
  return file_.Seek(0);
}

bool ListLineStream::Fill() {
  if (atEof_ || failed_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  std::size_t got = 0;
  if (!file_.Read(buffer_.data() + end_, buffer_.size() - end_, got)) {
    failed_ = true;
    return false;
  }
  if (got == 0) atEof_ = true;
  end_ += got;
  return got != 0;
}

void ListLineStream::TakeLine(std::size_t end, std::u16string& line) {
  line = text::Utf8ToUtf16KeepingBytes(
      std::string_view(reinterpret_cast<const char*>(buffer_.data() + begin_), end - begin_));
}

// A break is CR LF, LF or a lone CR, and whatever follows the last break is
// one more line, an empty one too. A zero byte is part of its line, which its
// reader tells as damaged.
bool ListLineStream::Next(std::u16string& line, std::size_t& number) {
  if (done_ || failed_) return false;
  if (atStart_) {
    while (end_ - begin_ < kByteOrderMark.size() && Fill()) {}
    if (failed_) return false;
    const std::string_view head(reinterpret_cast<const char*>(buffer_.data() + begin_), end_ - begin_);
    if (head.starts_with(kByteOrderMark)) begin_ += kByteOrderMark.size();
    atStart_ = false;
  }
  std::size_t scanned = 0;  // bytes after begin_ known to hold no break
  for (;;) {
    if (begin_ + scanned == end_ && !Fill()) {
      if (failed_) return false;
      TakeLine(end_, line);
      begin_ = end_;
      done_ = true;
      break;
    }
    const std::size_t at = begin_ + scanned;
    const std::uint8_t byte = buffer_[at];
    if (byte == '\r' && at + 1 == end_ && !atEof_) {
      if (!Fill() && failed_) return false;
      continue;  // looked at again with the byte after it, if any
    }
    if (byte == '\n' || byte == '\r') {
      TakeLine(at, line);
      const bool pair = byte == '\r' && at + 1 < end_ && buffer_[at + 1] == '\n';
      begin_ = at + (pair ? 2 : 1);
      break;
    }
    ++scanned;
  }
  number = ++number_;
  return true;
}

}  // namespace orvex::verify
