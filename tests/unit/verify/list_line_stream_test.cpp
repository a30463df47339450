// The list read piece by piece gives the same numbered lines as the whole file
// decoded at once, wherever a break, a zero byte, a byte order mark or a
// character falls against the pieces it is read in.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "verify/list_line_stream.h"
#include "verify/list_lines.h"

namespace orvex::verify {
namespace {

using Lines = std::vector<std::pair<std::size_t, std::u16string>>;

// The reference result: the bytes are decoded in one go and then split. Each line is copied into a
// string of its own, so the returned list does not depend on the decoded text, which is gone once
// this returns.
Lines WholeFileLines(const std::string& bytes) {
  Lines lines;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  ForEachListLine(DecodeListText({data, bytes.size()}),
                  [&](std::u16string_view line, std::size_t number) { lines.emplace_back(number, line); });
  return lines;
}

// Collects lines until Next gives false. That alone does not tell the end of the list from a read
// that broke off, so Failed is asked afterwards; without it a failure would show only as missing
// lines.
Lines StreamedLines(ListLineStream& stream) {
  Lines lines;
  std::u16string line;
  std::size_t number = 0;
  while (stream.Next(line, number)) lines.emplace_back(number, line);
  EXPECT_FALSE(stream.Failed());
  return lines;
}

// 256 KiB: the stream's first read; what stands around it is tried at every offset.
constexpr std::size_t kPiece = 256 * 1024;

// The middle starts at byte offset `at` exactly. The filler before it is lines of 100 letters,
// with breaks at 100, 201, 302 and so on, so a lost or doubled line also shifts the numbers that
// follow. The text ends without a break, which makes "last" an unterminated line.
std::string Around(std::size_t at, const std::string& middle) {
  std::string bytes(at, 'a');
  for (std::size_t i = 100; i < at; i += 101) bytes[i] = '\n';
  return bytes + middle + "tail\nlast";
}

TEST(ListLineStream, SameLinesAsTheWholeFile) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"empty file", ""},
      {"one line without a break", "a=b"},
      {"every kind of break", "a\r\nb\nc\rd\n\re"},
      {"breaks at the end", "a\r\n\r\n"},
      {"a lone CR at the end", "a\r"},
      {"byte order mark", "\xEF\xBB\xBF" "a=b\r\n"},
      {"only part of a byte order mark", "\xEF\xBB"},
      {"byte order mark later is kept", "a\n\xEF\xBB\xBF" "b"},
      {"a zero byte inside a line", std::string("a\nb\0c\nd", 7)},
      {"a zero byte first", std::string("\0a\nb", 4)},
      {"invalid UTF-8 before a break", "a\xE2\x82\nb\xFF\r\n\xC3"},
      {"non-ASCII", "\xC3\xA9t\xC3\xA9=1\n\xE6\x97\xA5\xF0\x9F\x98\x80"},
  };
  // Offsets 262141 to 262145. At 262143 the CR is the last byte of the first piece and its LF the
  // first of the next; the three-byte character is split after two bytes at 262142 and after one
  // at 262143.
  for (std::size_t at = kPiece - 3; at <= kPiece + 1; ++at) {
    cases.push_back({"CR LF around the first piece's end", Around(at, "\r\n")});
    cases.push_back({"lone CR around the first piece's end", Around(at, "\rx")});
    // The length is given because a string built from the bare literal would end at the zero byte.
    cases.push_back({"zero byte around the first piece's end", Around(at, std::string("x\0y\n", 4))});
    cases.push_back({"character around the first piece's end", Around(at, "\xE6\x97\xA5\n")});
  }
  // 786437 letters, so more than three pieces go by before the first break.
  cases.push_back({"a line longer than a piece", std::string(3 * kPiece + 5, 'x') + "\r\nend"});
  test::TempDir dir;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    ListLineStream stream;
    ASSERT_TRUE(stream.Open(dir.Write("list" + std::to_string(i), c.bytes))) << c.name;
    const Lines expected = WholeFileLines(c.bytes);
    EXPECT_EQ(StreamedLines(stream), expected) << c.name << " (" << c.bytes.size() << " bytes)";
    // Rewinding comes after a read to the end, and the same expected list is used again: line
    // numbers must start over too.
    ASSERT_TRUE(stream.Rewind()) << c.name;
    EXPECT_EQ(StreamedLines(stream), expected) << c.name << ", read again";
  }
}

TEST(ListLineStream, WhatCannotBeOpenedIsTold) {
  test::TempDir dir;
  // The second path is the temporary folder itself: it exists but is no file to read.
  for (const std::u16string& path : {dir.Join("missing"), dir.Text()}) {
    ListLineStream stream;
    std::string why;
    EXPECT_FALSE(stream.Open(path, &why));
    EXPECT_FALSE(why.empty());
  }
}

}  // namespace
}  // namespace orvex::verify
