// The log view's text, its line index and the caret's moves over it.
#include "app/log/log_text.h"

#include <algorithm>
#include <utility>

namespace orvex::app {
namespace {

bool IsBlank(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == u'\u3000'; }
bool IsHighSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

// A long run's log grows by an eighth at a time rather than by doubling, so
// that it holds at most an eighth more than its text needs, at the price of a
// few more copies of it.
template <typename Buffer>
void MakeRoom(Buffer& buffer, std::size_t needed) {
  constexpr std::size_t kLeast = 4096;
  if (needed > buffer.capacity()) buffer.reserve(needed + std::max(needed / 8, kLeast));
}

}  // namespace

std::size_t LogText::LineStart(std::size_t line) const noexcept {
  return line < lineStarts_.size() ? lineStarts_[line] : text_.size();
}

std::size_t LogText::LineLength(std::size_t line) const noexcept {
  if (line >= lineStarts_.size()) return 0;
  // Every line but the last ends in CR LF.
  const std::size_t end = line + 1 < lineStarts_.size() ? lineStarts_[line + 1] - 2 : text_.size();
  return end - lineStarts_[line];
}

std::u16string_view LogText::Line(std::size_t line) const noexcept {
  return std::u16string_view(text_).substr(LineStart(line), LineLength(line));
}

std::size_t LogText::LineOf(std::size_t offset) const noexcept {
  const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  return static_cast<std::size_t>(after - lineStarts_.begin()) - 1;
}

void LogText::IndexFrom(std::size_t line) {
  lineStarts_.resize(line + 1);
  for (std::size_t p = text_.find(u'\n', lineStarts_.back()); p != std::u16string::npos;
       p = text_.find(u'\n', p + 1)) {
    // A LF at a line's start follows the previous line end's LF, not a CR.
    if (p > lineStarts_.back() && text_[p - 1] == u'\r') {
      MakeRoom(lineStarts_, lineStarts_.size() + 1);
      lineStarts_.push_back(p + 1);
    }
  }
}

std::size_t LogText::Replace(std::size_t start, std::size_t end, std::u16string_view text, std::size_t limit) {
  start = std::min(start, text_.size());
  end = std::min(end, text_.size());
  if (start > end) std::swap(start, end);
  const std::size_t kept = text_.size() - (end - start);
  const std::size_t room = limit > kept ? limit - kept : 0;
  text = text.substr(0, std::min(text.size(), room));
  // The line of `start` is indexed again from its beginning: a CR before
  // `start` may meet a LF of the new text.
  const std::size_t line = LineOf(start);
  MakeRoom(text_, kept + text.size());
  text_.replace(start, end - start, text);
  IndexFrom(line);
  return line;
}

std::size_t LogText::Append(std::u16string_view text, std::size_t limit) {
  return Replace(text_.size(), text_.size(), text, limit);
}

void LogText::Assign(std::u16string_view text) {
  text_.assign(text);
  IndexFrom(0);
}

std::size_t LogText::CaretPosition(std::size_t offset) const noexcept {
  offset = std::min(offset, text_.size());
  if (offset > 0 && offset < text_.size() && text_[offset - 1] == u'\r' && text_[offset] == u'\n') return offset - 1;
  return offset;
}

std::size_t LogText::NextPosition(std::size_t offset) const noexcept {
  offset = CaretPosition(offset);
  if (offset >= text_.size()) return text_.size();
  const bool pair = offset + 1 < text_.size() && ((text_[offset] == u'\r' && text_[offset + 1] == u'\n') ||
                                                  (IsHighSurrogate(text_[offset]) && IsLowSurrogate(text_[offset + 1])));
  return offset + (pair ? 2 : 1);
}

std::size_t LogText::PreviousPosition(std::size_t offset) const noexcept {
  offset = CaretPosition(offset);
  if (offset == 0) return 0;
  const bool pair = offset >= 2 && ((text_[offset - 2] == u'\r' && text_[offset - 1] == u'\n') ||
                                    (IsHighSurrogate(text_[offset - 2]) && IsLowSurrogate(text_[offset - 1])));
  return offset - (pair ? 2 : 1);
}

LogText::Range LogText::WordAround(std::size_t offset) const noexcept {
  offset = CaretPosition(offset);
  const std::size_t line = LineOf(offset);
  const std::size_t lineStart = LineStart(line);
  const std::size_t lineEnd = lineStart + LineLength(line);
  if (lineStart == lineEnd) return {offset, offset};
  // At the line's end the word is the one that ends there.
  const bool blank = IsBlank(text_[offset < lineEnd ? offset : offset - 1]);
  Range range {offset, offset};
  while (range.start > lineStart && IsBlank(text_[range.start - 1]) == blank) --range.start;
  while (range.end < lineEnd && IsBlank(text_[range.end]) == blank) ++range.end;
  return range;
}

std::size_t LogText::NextWordStart(std::size_t offset) const noexcept {
  offset = CaretPosition(offset);
  const std::size_t line = LineOf(offset);
  const std::size_t lineEnd = LineStart(line) + LineLength(line);
  if (offset == lineEnd) return NextPosition(offset);
  while (offset < lineEnd && !IsBlank(text_[offset])) ++offset;
  while (offset < lineEnd && IsBlank(text_[offset])) ++offset;
  return offset;
}

std::size_t LogText::PreviousWordStart(std::size_t offset) const noexcept {
  offset = CaretPosition(offset);
  const std::size_t lineStart = LineStart(LineOf(offset));
  if (offset == lineStart) return PreviousPosition(offset);
  while (offset > lineStart && IsBlank(text_[offset - 1])) --offset;
  while (offset > lineStart && !IsBlank(text_[offset - 1])) --offset;
  return offset;
}

LogText::Range SelectedColumns(const LogText& text, std::size_t line, LogSelection selection) noexcept {
  const std::size_t lineStart = text.LineStart(line);
  const std::size_t from = std::max(selection.Start(), lineStart);
  const std::size_t to = std::min(selection.End(), lineStart + text.LineLength(line));
  if (from >= to) return {};
  return {from - lineStart, to - lineStart};
}

LogSelection SelectionFor(const LogText& text, long long start, long long end, LogSelection current) noexcept {
  if (start == -1) return {current.caret, current.caret};
  // Other negative values are huge as the control's unsigned arguments: the end.
  const auto position = [&](long long value) {
    return text.CaretPosition(value < 0 ? text.Length() : static_cast<std::size_t>(value));
  };
  return {position(start), position(end)};
}

LogSelection SelectionAfterAppend(LogSelection selection, std::size_t newLength) noexcept {
  if (selection.Empty()) return {newLength, newLength};
  return selection;
}

}  // namespace orvex::app
