// The log view's text apart from any window: lines split at CR LF only, line
// index and offset found in both directions as text is appended or replaced,
// the size limit, caret positions and moves, and selections across lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/log/log_text.h"

namespace orvex::app {
namespace {

// Treats the log as one run of UTF-16 units with an index of line starts, and checks that text,
// lines and offsets agree however the text was built. Tests of cutting and replacing compare the
// result with a plain string and then pass it to ExpectConsistent, which walks every line and
// offset. The later tests assign a fixed text and look up carets, words and selections at chosen
// offsets in it. Each test builds its own LogText, so none depends on another.
std::vector<std::u16string> LinesOf(const LogText& text) {
  std::vector<std::u16string> lines;
  for (std::size_t i = 0; i < text.LineCount(); ++i) lines.emplace_back(text.Line(i));
  return lines;
}

// Every offset's line agrees with the line starts, and the lines joined by CR LF give the text back.
void ExpectConsistent(const LogText& text) {
  // Rebuilds the text from its lines. The length reached before a line is added is the offset
  // where that line must start: for a, CR LF, bc the starts are 0 and 3.
  std::u16string joined;
  for (std::size_t i = 0; i < text.LineCount(); ++i) {
    if (i > 0) joined += u"\r\n";
    EXPECT_EQ(text.LineStart(i), joined.size()) << "line " << i;
    joined += text.Line(i);
  }
  EXPECT_EQ(joined, text.Text());
  // Length() itself is included, as a caret can stand after the last character.
  for (std::size_t offset = 0; offset <= text.Length(); ++offset) {
    const std::size_t line = text.LineOf(offset);
    EXPECT_LE(text.LineStart(line), offset) << "offset " << offset;
    EXPECT_LE(offset, text.LineStart(line) + text.LineLength(line) + 1) << "offset " << offset;
  }
}

TEST(LogText, TextIsCutIntoLinesAtCrLfOnly) {
  struct Case {
    const char* name;
    std::vector<std::u16string> pieces;  // appended in turn
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {"empty text is one empty line", {}, {u""}},
      {"text ending in CR LF has an empty last line", {u"a\r\nbc\r\n"}, {u"a", u"bc", u""}},
      {"no end after the last line", {u"a\r\nbc"}, {u"a", u"bc"}},
      {"a lone LF or CR stays in its line", {u"a\nb\rc\r\n"}, {u"a\nb\rc", u""}},
      {"LF CR is no line end", {u"a\n\rb"}, {u"a\n\rb"}},
      {"empty lines between", {u"\r\n\r\nx"}, {u"", u"", u"x"}},
      {"appends continue the last line", {u"ab", u"c\r\n", u"d"}, {u"abc", u"d"}},
      {"a CR at one append's end meets the next one's LF", {u"a\r", u"\nb"}, {u"a", u"b"}},
      {"a CR LF after a CR LF", {u"a\r\n", u"\r\n"}, {u"a", u"", u""}},
      {"a LF after a line end's LF is a character", {u"a\r\n", u"\nb"}, {u"a", u"\nb"}},
      {"Japanese and a surrogate pair", {u"テスト\r\n", u"\U0001F600"}, {u"テスト", u"\U0001F600"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogText text;
    std::u16string whole;
    for (const std::u16string& piece : c.pieces) {
      // SIZE_MAX takes the size limit out of play, so only the line cutting is tested.
      text.Append(piece, SIZE_MAX);
      whole += piece;
    }
    EXPECT_EQ(text.Text(), whole);
    EXPECT_EQ(LinesOf(text), c.lines);
    ExpectConsistent(text);
  }
}

// Kept packed, the text reads back the same in any range and copied whole
// or in part: one-byte lines, wide ones, lone surrogates, CRs and LFs alone.
TEST(LogText, AnyRangeReadsBackAsWritten) {
  const std::u16string whole = u"match : a.pak\r\n\u30C6\u30B9\u30C8\r\n\xDC00 lone\r\r\n\ncaf\u00E9\r\n\r\nend";
  LogText text;
  // The first 20 units are two whole lines with their ends, 13 + 2 + 3 + 2, so the second append
  // opens a new line with the lone surrogate.
  text.Append(whole.substr(0, 20), SIZE_MAX);
  text.Append(whole.substr(20), SIZE_MAX);
  ASSERT_EQ(text.Length(), whole.size());
  for (std::size_t start = 0; start <= whole.size(); ++start) {
    // Goes one past the length: an end beyond the text must be clipped, just as substr clips it.
    for (std::size_t end = start; end <= whole.size() + 1; ++end) {
      EXPECT_EQ(text.Characters(start, end), whole.substr(start, end - start)) << start << ".." << end;
    }
  }
  for (std::size_t count = 0; count <= whole.size() + 1; ++count) {
    // One unit longer than the text, so that even the largest count tried fits the buffer. That
    // count must still copy and report only the text's own length.
    std::u16string copied(whole.size() + 1, u'#');
    EXPECT_EQ(text.CopyTo(copied.data(), count), std::min(count, whole.size()));
    EXPECT_EQ(copied.substr(0, std::min(count, whole.size())), whole.substr(0, count)) << count;
  }
  ExpectConsistent(text);
}

TEST(LogText, ReplaceReportsTheFirstChangedLineAndKeepsTheIndex) {
  struct Case {
    const char* name;
    std::u16string before;
    // Offsets into the text before the edit. They are clipped to its length and may come in either
    // order: 9 and 99 in a text of 2 units both mean 2, and 3, 1 replaces the same units as 1, 3.
    std::size_t start, end;
    std::u16string insert;
    std::u16string after;
    std::size_t firstChanged;
  };
  const Case cases[] = {
      {"append at the end", u"a\r\nb", 4, 4, u"c\r\nd", u"a\r\nbc\r\nd", 1},
      {"insert a line end inside a line", u"abc\r\nd", 1, 1, u"\r\n", u"a\r\nbc\r\nd", 0},
      {"delete a line end joins two lines", u"a\r\nb\r\nc", 1, 3, u"", u"ab\r\nc", 0},
      {"delete only the LF leaves a lone CR", u"a\r\nb", 2, 3, u"", u"a\rb", 0},
      {"start and end in either order", u"abcd", 3, 1, u"X", u"aXd", 0},
      {"offsets past the end are the end", u"ab", 9, 99, u"c", u"abc", 0},
      {"replace in the last of three lines", u"a\r\nb\r\ncd", 7, 8, u"D", u"a\r\nb\r\ncD", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogText text;
    text.Assign(c.before);
    EXPECT_EQ(text.Replace(c.start, c.end, c.insert, SIZE_MAX), c.firstChanged);
    EXPECT_EQ(text.Text(), c.after);
    ExpectConsistent(text);
  }
}

// The room is the limit less the current length. With 6 units against a limit of 4, an unsigned
// subtraction would wrap to a huge number, so that case has to count as no room. Text already
// present is never shortened.
TEST(LogText, TheLimitCutsWhatWouldGoBeyondIt) {
  struct Case {
    const char* name;
    std::u16string before;
    std::u16string append;
    std::size_t limit;
    std::u16string after;
  };
  const Case cases[] = {
      {"fits exactly", u"ab", u"cd", 4, u"abcd"},
      {"cut to the room left", u"ab", u"cdef", 4, u"abcd"},
      {"full: nothing goes in", u"abcd", u"e", 4, u"abcd"},
      {"already over the limit: nothing goes in", u"abcdef", u"g", 4, u"abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogText text;
    // Assign is given no limit, which lets a case start with more text than the append allows.
    text.Assign(c.before);
    text.Append(c.append, c.limit);
    EXPECT_EQ(text.Text(), c.after);
  }
}

TEST(LogText, CaretPositionsAndMovesStepOverLineEndsAndPairsAsOne) {
  LogText text;
  text.Assign(u"ab\r\n\U0001F600c\r\n");  // a b CR LF hi lo c CR LF
  struct Case {
    std::size_t offset;
    // Moves start from the corrected caret position, not from the raw offset. Offset 3 lies inside
    // the line end and counts as 2, so the next position is 4, past both CR and LF, and the
    // previous one is 1. From 4 the next is 6, past both halves of the pair.
    std::size_t caret, next, previous;
  };
  const Case cases[] = {
      {0, 0, 1, 0},   {2, 2, 4, 1},   {3, 2, 4, 1},  // between CR and LF: the line's end
      {4, 4, 6, 2},   {6, 6, 7, 4},   {7, 7, 9, 6},  {9, 9, 9, 7},
      {42, 9, 9, 7},  // past the text: its end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(text.CaretPosition(c.offset), c.caret);
    EXPECT_EQ(text.NextPosition(c.offset), c.next);
    EXPECT_EQ(text.PreviousPosition(c.offset), c.previous);
  }
}

TEST(LogText, WordsAreRunsOfNonBlanksWithinALine) {
  LogText text;
  text.Assign(u"match : dir\\a.bin\r\n\r\n  x");
  struct Case {
    std::size_t offset;
    // A run of blanks counts as a range of its own: offset 5 gives {5, 6}, and offset 22 gives the
    // two blanks {21, 23}. The end is exclusive.
    LogText::Range word;
    // Moves stop at line ends as well as at words. From 8 the next stop is 17, the end of the
    // first line, then 19, the empty line; going back, 19 leads to 17 and 17 to 8.
    std::size_t nextWord, previousWord;
  };
  const Case cases[] = {
      {0, {0, 5}, 6, 0},       {2, {0, 5}, 6, 0},       {5, {5, 6}, 6, 0},
      {8, {8, 17}, 17, 6},     {17, {8, 17}, 19, 8},    // at the line's end: the word before it
      {19, {19, 19}, 21, 17},  // an empty line
      {22, {21, 23}, 23, 21},  {24, {23, 24}, 24, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(text.WordAround(c.offset), c.word);
    EXPECT_EQ(text.NextWordStart(c.offset), c.nextWord);
    EXPECT_EQ(text.PreviousWordStart(c.offset), c.previousWord);
  }
}

TEST(LogSelection, SelectedColumnsOfEachLine) {
  LogText text;
  text.Assign(u"abc\r\nde\r\n\r\nfgh");  // lines start at 0, 5, 9, 11
  struct Case {
    const char* name;
    LogSelection selection;
    // Columns count from the line's own start. Offsets 2 to 12 cover {2, 3} of abc, all of de,
    // nothing on the empty line and 12 - 11 = 1 unit of fgh. A selected line end has no column, so
    // 3 to 5 leaves each line's range empty.
    std::vector<LogText::Range> columns;  // per line
  };
  const Case cases[] = {
      {"nothing selected", {2, 2}, {{}, {}, {}, {}}},
      {"within one line", {1, 3}, {{1, 3}, {}, {}, {}}},
      {"caret before anchor", {3, 1}, {{1, 3}, {}, {}, {}}},
      {"across lines", {2, 12}, {{2, 3}, {0, 2}, {}, {0, 1}}},
      {"a line end only", {3, 5}, {{}, {}, {}, {}}},
      {"all", {0, 14}, {{0, 3}, {0, 2}, {}, {0, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t line = 0; line < text.LineCount(); ++line) {
      EXPECT_EQ(SelectedColumns(text, line, c.selection), c.columns[line]) << "line " << line;
    }
  }
}

TEST(LogSelection, SetSelectionAsAnEditControlTakesIt) {
  LogText text;
  text.Assign(u"ab\r\ncd");  // length 6
  // The anchor is 1 and the caret 5, which differ from each other and from the length 6, so the
  // case with start -1 shows that the caret is the one kept.
  const LogSelection current {1, 5};
  struct Case {
    const char* name;
    // Signed, because negative values carry meaning. A start of -1 drops the selection whatever
    // the end is, while another negative start, such as -5, means the text's end: -5, 0 gives {6,
    // 0}.
    long long start, end;
    LogSelection selection;
  };
  const Case cases[] = {
      {"a range", 1, 4, {1, 4}},
      {"all: 0 to -1", 0, -1, {0, 6}},
      {"start -1 drops the selection at the caret", -1, 3, {5, 5}},
      {"past the end is the end", 2, 99, {2, 6}},
      {"reversed keeps the caret at the end given", 5, 1, {5, 1}},
      {"inside a line end: the line's end", 3, 3, {2, 2}},
      {"other negative values are the end", -5, 0, {6, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SelectionFor(text, c.start, c.end, current), c.selection);
  }
}

TEST(LogSelection, AppendingMovesACaretButKeepsASelection) {
  // The second argument is the text's length after the append. With anchor and caret equal, both
  // go to 10 wherever they stood, even at 0. A real selection comes back unchanged, including its
  // direction, as {5, 2} shows.
  EXPECT_EQ(SelectionAfterAppend({3, 3}, 10), (LogSelection {10, 10}));
  EXPECT_EQ(SelectionAfterAppend({0, 0}, 10), (LogSelection {10, 10}));
  EXPECT_EQ(SelectionAfterAppend({2, 5}, 10), (LogSelection {2, 5}));
  EXPECT_EQ(SelectionAfterAppend({5, 2}, 10), (LogSelection {5, 2}));
}

}  // namespace
}  // namespace orvex::app
