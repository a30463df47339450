// The log view's text, its line index and the caret's moves over it.
#include "app/log/log_text.h"

#include <algorithm>
#include <utility>

namespace orvex::app {
namespace {

// Keeps the text as lines without their CR LF, next to the offset at which each line starts; At
// and Characters put the line ends back when reading. New text enters through AddLines after
// Replace or Assign has cut lines_, lineStarts_ and length_ back together, and the three must stay
// in step. The caret moves first settle their offset with CaretPosition, then test characters
// through At. The free functions at the end apply the same offsets to a selection.
bool IsBlank(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == u'\u3000'; }
bool IsHighSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

constexpr std::u16string_view kLineEnd = u"\r\n";

}  // namespace

// A line past the last gives length_, so CopyTo can take the start of the following line as an end
// without a check.
std::size_t LogText::LineStart(std::size_t line) const noexcept {
  return line < lineStarts_.size() ? lineStarts_[line] : length_;
}

std::size_t LogText::LineLength(std::size_t line) const noexcept {
  return line < lineStarts_.size() ? lines_.Length(line) : 0;
}

std::u16string LogText::Line(std::size_t line) const {
  return line < lineStarts_.size() ? lines_.Get(line) : std::u16string();
}

std::size_t LogText::LineOf(std::size_t offset) const noexcept {
  const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  return static_cast<std::size_t>(after - lineStarts_.begin()) - 1;
}

char16_t LogText::At(std::size_t offset) const noexcept {
  const std::size_t line = LineOf(offset);
  const std::size_t column = offset - lineStarts_[line];
  const std::size_t length = lines_.Length(line);
  if (column < length) return lines_.At(line, column);
  // For a line "ab", column 2 reads the CR and column 3 the LF. The last line has no line end,
  // which is why the offset must be below length_.
  return kLineEnd[column - length];
}

std::u16string LogText::Characters(std::size_t start, std::size_t end) const {
  start = std::min(start, length_);
  // An end before the start is raised to it, so the subtraction below cannot wrap and the result
  // is empty.
  end = std::min(std::max(start, end), length_);
  std::u16string out;
  out.reserve(end - start);
  for (std::size_t line = LineOf(start); line < lineStarts_.size() && lineStarts_[line] < end; ++line) {
    const std::size_t lineStart = lineStarts_[line];
    const std::size_t length = lines_.Length(line);
    const std::size_t from = start > lineStart ? start - lineStart : 0;
    const std::size_t to = end - lineStart;  // within the line and its CR LF: the next line starts after them
    if (from < length) {
      const std::size_t before = out.size();
      lines_.AppendTo(line, out, from);
      // The rest of the line was appended whole and is now cut at the wanted end: from 2, to 5 and
      // length 8 keep three characters.
      out.resize(before + std::min(to, length) - from);
    }
    // When `from` already lies between CR and LF, only the LF is added.
    for (std::size_t column = std::max(from, length); column < to && column < length + kLineEnd.size(); ++column) {
      out += kLineEnd[column - length];
    }
  }
  return out;
}

std::size_t LogText::CopyTo(char16_t* out, std::size_t count) const {
  count = std::min(count, length_);
  for (std::size_t done = 0; done < count;) {
    // A piece stops at the next line's start or at the count, so the temporary string never holds
    // more than one line with its CR LF.
    const std::size_t next = std::min(count, LineStart(LineOf(done) + 1));
    const std::u16string piece = Characters(done, next);
    std::copy(piece.begin(), piece.end(), out + done);
    done = next;
  }
  return count;
}

// The caller must have set length_ to where the first new line starts, as all new starts are
// counted from it. At base 10, "ab" with a CR LF adds a line at 10 and an empty one at 14; an
// empty text still adds one line.
void LogText::AddLines(std::u16string_view text) {
  const std::size_t base = length_;
  std::size_t from = 0;
  for (std::size_t end = text.find(kLineEnd); end != std::u16string_view::npos; end = text.find(kLineEnd, from)) {
    lines_.Add(text.substr(from, end - from));
    lineStarts_.push_back(base + from);
    from = end + kLineEnd.size();
  }
  lines_.Add(text.substr(from));
  lineStarts_.push_back(base + from);
  length_ = base + text.size();
}

std::size_t LogText::Replace(std::size_t start, std::size_t end, std::u16string_view text, std::size_t limit) {
  start = std::min(start, length_);
  end = std::min(end, length_);
  if (start > end) std::swap(start, end);
  const std::size_t kept = length_ - (end - start);
  // With 90 characters kept and a limit of 100, ten are taken. When the kept text alone passes the
  // limit nothing is inserted, but the range is still removed.
  const std::size_t room = limit > kept ? limit - kept : 0;
  text = text.substr(0, std::min(text.size(), room));
  // The text from the start of `start`'s line on is cut into lines again: a
  // CR before `start` may meet a LF of the new text.
  const std::size_t line = LineOf(start);
  std::u16string changed = Characters(lineStarts_[line], start);
  changed += text;
  // The tail has to be read before the lines are truncated below.
  changed += Characters(end, length_);
  // Everything is cut back to the same line, whose start becomes the base in AddLines; earlier
  // lines are not touched.
  length_ = lineStarts_[line];
  lines_.Truncate(line);
  lineStarts_.resize(line);
  AddLines(changed);
  return line;
}

// An empty range at the end makes Replace cut just the last line again, along with the new text.
std::size_t LogText::Append(std::u16string_view text, std::size_t limit) {
  return Replace(length_, length_, text, limit);
}

void LogText::Assign(std::u16string_view text) {
  length_ = 0;
  lines_.Clear();
  lineStarts_.clear();
  AddLines(text);
}

std::size_t LogText::CaretPosition(std::size_t offset) const noexcept {
  offset = std::min(offset, length_);
  // In "a", CR, LF, "b", offset 2 moves back to 1.
  if (offset > 0 && offset < length_ && At(offset - 1) == u'\r' && At(offset) == u'\n') return offset - 1;
  return offset;
}

std::size_t LogText::NextPosition(std::size_t offset) const noexcept {
  offset = CaretPosition(offset);
  if (offset >= length_) return length_;
  // A surrogate pair is also one step of 2, while an unpaired half is a step of 1.
  const bool pair = offset + 1 < length_ && ((At(offset) == u'\r' && At(offset + 1) == u'\n') ||
                                                  (IsHighSurrogate(At(offset)) && IsLowSurrogate(At(offset + 1))));
  return offset + (pair ? 2 : 1);
}

std::size_t LogText::PreviousPosition(std::size_t offset) const noexcept {
  offset = CaretPosition(offset);
  if (offset == 0) return 0;
  // The check for at least 2 comes first, since offset - 2 would wrap at offset 1.
  const bool pair = offset >= 2 && ((At(offset - 2) == u'\r' && At(offset - 1) == u'\n') ||
                                    (IsHighSurrogate(At(offset - 2)) && IsLowSurrogate(At(offset - 1))));
  return offset - (pair ? 2 : 1);
}

LogText::Range LogText::WordAround(std::size_t offset) const noexcept {
  offset = CaretPosition(offset);
  const std::size_t line = LineOf(offset);
  const std::size_t lineStart = LineStart(line);
  const std::size_t lineEnd = lineStart + LineLength(line);
  // An empty line has no character to judge by, and offset - 1 would leave the line.
  if (lineStart == lineEnd) return {offset, offset};
  // At the line's end the word is the one that ends there.
  const bool blank = IsBlank(At(offset < lineEnd ? offset : offset - 1));
  // Both ends grow while the characters are of the same kind: in "ab  cd", offset 2 gives the
  // blanks from 2 to 4.
  Range range {offset, offset};
  while (range.start > lineStart && IsBlank(At(range.start - 1)) == blank) --range.start;
  while (range.end < lineEnd && IsBlank(At(range.end)) == blank) ++range.end;
  return range;
}

std::size_t LogText::NextWordStart(std::size_t offset) const noexcept {
  offset = CaretPosition(offset);
  const std::size_t line = LineOf(offset);
  const std::size_t lineEnd = LineStart(line) + LineLength(line);
  // The next line is reached only from the line's end; from within the line the move stops at that
  // end at the latest.
  if (offset == lineEnd) return NextPosition(offset);
  while (offset < lineEnd && !IsBlank(At(offset))) ++offset;
  while (offset < lineEnd && IsBlank(At(offset))) ++offset;
  return offset;
}

std::size_t LogText::PreviousWordStart(std::size_t offset) const noexcept {
  offset = CaretPosition(offset);
  const std::size_t lineStart = LineStart(LineOf(offset));
  // From the line's start the move goes to the end of the line before. Elsewhere blanks are passed
  // first, then the word: in "ab cd ", offset 6 goes to 3.
  if (offset == lineStart) return PreviousPosition(offset);
  while (offset > lineStart && IsBlank(At(offset - 1))) --offset;
  while (offset > lineStart && !IsBlank(At(offset - 1))) --offset;
  return offset;
}

LogText::Range SelectedColumns(const LogText& text, std::size_t line, LogSelection selection) noexcept {
  const std::size_t lineStart = text.LineStart(line);
  const std::size_t from = std::max(selection.Start(), lineStart);
  const std::size_t to = std::min(selection.End(), lineStart + text.LineLength(line));
  // A line outside the selection ends here with an empty range, as does one of which only the line
  // end is selected.
  if (from >= to) return {};
  return {from - lineStart, to - lineStart};
}

LogSelection SelectionFor(const LogText& text, long long start, long long end, LogSelection current) noexcept {
  if (start == -1) return {current.caret, current.caret};
  // Other negative values are huge as the control's unsigned arguments: the end.
  const auto position = [&](long long value) {
    return text.CaretPosition(value < 0 ? text.Length() : static_cast<std::size_t>(value));
  };
  // The start becomes the anchor and the end the caret, unsorted: 8 and 3 leave the caret at 3.
  return {position(start), position(end)};
}

LogSelection SelectionAfterAppend(LogSelection selection, std::size_t newLength) noexcept {
  if (selection.Empty()) return {newLength, newLength};
  // Appending moves no earlier character, so the offsets still hold.
  return selection;
}

}  // namespace orvex::app
