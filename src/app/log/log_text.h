// The log view's text and selection, apart from any window: the text kept as
// its lines, packed (a byte a character for most of a run's lines), with
// where each line starts, kept up as text comes in, so that reading a line,
// finding the line of an offset and appending never walk the whole text, and
// a long run's log costs little more than its characters.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "text/packed_texts.h"

namespace orvex::app {

// Lines are separated by CR LF only, as in a multi-line edit control; a lone
// CR or LF is a character of its line.
class LogText {
 public:
  LogText() { lines_.Add(u""); }

  [[nodiscard]] std::u16string Text() const { return Characters(0, Length()); }
  // The characters from `start` to `end`, clamped to the text.
  [[nodiscard]] std::u16string Characters(std::size_t start, std::size_t end) const;
  // The first `count` characters (at most the text) into `out`, a line at a
  // time; how many.
  std::size_t CopyTo(char16_t* out, std::size_t count) const;
  [[nodiscard]] std::size_t Length() const noexcept { return length_; }
  // At least 1: an empty text, or one ending in CR LF, has an empty last line.
  [[nodiscard]] std::size_t LineCount() const noexcept { return lineStarts_.size(); }
  [[nodiscard]] std::size_t LineStart(std::size_t line) const noexcept;
  // The line's characters without its CR LF; 0 for a line past the last.
  [[nodiscard]] std::size_t LineLength(std::size_t line) const noexcept;
  [[nodiscard]] std::u16string Line(std::size_t line) const;
  // The line holding `offset`; an offset past the text is on the last line.
  [[nodiscard]] std::size_t LineOf(std::size_t offset) const noexcept;

  // Replaces the characters from `start` to `end` (in either order, clamped
  // to the text) with `text`, of which only as much is taken as keeps the
  // whole within `limit` characters. Returns the first line that changed.
  std::size_t Replace(std::size_t start, std::size_t end, std::u16string_view text, std::size_t limit);
  // Appends within `limit`; the first line that changed.
  std::size_t Append(std::u16string_view text, std::size_t limit);
  void Assign(std::u16string_view text);

  // `offset` as a caret position: within the text and never between the CR
  // and the LF of a line end.
  [[nodiscard]] std::size_t CaretPosition(std::size_t offset) const noexcept;
  // One position on or back, a line end stepped over as one.
  [[nodiscard]] std::size_t NextPosition(std::size_t offset) const noexcept;
  [[nodiscard]] std::size_t PreviousPosition(std::size_t offset) const noexcept;
  // The word, or the run of blanks, around `offset`, within its line.
  struct Range {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const Range&, const Range&) = default;
  };
  [[nodiscard]] Range WordAround(std::size_t offset) const noexcept;
  // The start of the next word after `offset`, or of the one `offset` is in
  // or after, as Ctrl with the arrow keys moves.
  [[nodiscard]] std::size_t NextWordStart(std::size_t offset) const noexcept;
  [[nodiscard]] std::size_t PreviousWordStart(std::size_t offset) const noexcept;

 private:
  // The character at `offset`, below Length(): a line end reads as CR LF.
  [[nodiscard]] char16_t At(std::size_t offset) const noexcept;
  // Adds `text`, cut at every CR LF, as the lines from the end on.
  void AddLines(std::u16string_view text);

  text::PackedTexts lines_;                   // each line without its CR LF
  std::deque<std::size_t> lineStarts_ {0};    // grows by pieces, never by copying all of it
  std::size_t length_ = 0;
};

// The selection: the anchor stays where it began, the caret moves.
struct LogSelection {
  std::size_t anchor = 0;
  std::size_t caret = 0;

  [[nodiscard]] std::size_t Start() const noexcept { return anchor < caret ? anchor : caret; }
  [[nodiscard]] std::size_t End() const noexcept { return anchor < caret ? caret : anchor; }
  [[nodiscard]] bool Empty() const noexcept { return anchor == caret; }
  friend bool operator==(const LogSelection&, const LogSelection&) = default;
};

// The part of `line` that `selection` covers, as columns of that line.
[[nodiscard]] LogText::Range SelectedColumns(const LogText& text, std::size_t line, LogSelection selection) noexcept;

// An edit control's EM_SETSEL on `text`: a start of -1 drops the selection
// and leaves the caret where it is, an end of -1 (or past the text) means the
// end, and both become caret positions.
[[nodiscard]] LogSelection SelectionFor(const LogText& text, long long start, long long end,
                                        LogSelection current) noexcept;

// The selection after text was appended: a caret without a selection goes to
// the new end, a selection stays as the user made it.
[[nodiscard]] LogSelection SelectionAfterAppend(LogSelection selection, std::size_t newLength) noexcept;

}  // namespace orvex::app
