// Decoding of support files, line splitting and the settings-file writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "config/text_file.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"

namespace orvex::config {
namespace {

using orvex::test::Bytes;

// Byte strings go through DecodeText, DecodeUtf8Text and DecodesToTheEnd side by side, so one row
// shows where the two decoders agree and where they part. Text that is already decoded then goes
// through SplitLines and the blank trimmers, and the last tests write text into a temporary folder
// and read the raw bytes back. Each test builds its own input, so they share no state and can run
// in any order.
struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u16string settings;  // DecodeText
  std::u16string table;     // DecodeUtf8Text
  // False where a zero byte ends the decoding early, as in "ab\0cd", which yields "ab". Rows with
  // a UTF-16LE mark stay true although their bytes contain zeros.
  bool toTheEnd = true;     // DecodesToTheEnd
};

TEST(DecodeText, Cases) {
  using namespace std::string_literals;
  // The s suffix keeps embedded zero bytes, which a plain literal would lose when it becomes a
  // std::string. Literals are split where the next character would join the escape: "\0" "1" must
  // not become the octal escape \01.
  const DecodeCase cases[] = {
      {"empty", "", u"", u""},
      {"plain UTF-8", "Width=800", u"Width=800", u"Width=800"},
      {"UTF-8 mark skipped", "\xEF\xBB\xBFX=1", u"X=1", u"X=1"},
      {"mark alone", "\xEF\xBB\xBF", u"", u""},
      {"two bytes of a mark are UTF-8", "\xEF\xBB", u"\uFFFD", u"\uFFFD"},
      {"Japanese", "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", u"テスト", u"テスト"},
      {"invalid UTF-8 becomes U+FFFD", "a\xFF" "b\xC0\xAF" "c", u"a\uFFFDb\uFFFD\uFFFDc", u"a\uFFFDb\uFFFD\uFFFDc"},
      {"truncated sequence at the end", "ab\xE3\x83", u"ab\uFFFD", u"ab\uFFFD"},
      {"stops at the first zero byte", "ab\0cd"s, u"ab", u"ab", false},
      {"zero byte first", "\0ab"s, u"", u"", false},
      {"UTF-16LE with mark", "\xFF\xFEX\0=\0" "1\0"s, u"X=1", u"\uFFFD\uFFFDX"},
      {"UTF-16LE odd last byte dropped", "\xFF\xFE" "A\0B"s, u"A", u"\uFFFD\uFFFDA"},
      {"UTF-16LE mark alone", "\xFF\xFE", u"", u"\uFFFD\uFFFD"},
      {"UTF-16LE zero units kept", "\xFF\xFE" "A\0\0\0B\0"s, u"A\0B"s, u"\uFFFD\uFFFDA"},
      {"UTF-16LE units not validated", "\xFF\xFE\x00\xD8"s, u"\xD800"s, u"\uFFFD\uFFFD"},
      {"UTF-16LE without mark stops at the first zero", "X\0=\0" "1\0"s, u"X", u"X", false},
      {"UTF-16BE is read as UTF-8", "\xFE\xFF\0X"s, u"\uFFFD\uFFFD", u"\uFFFD\uFFFD", false},
      {"ANSI code page bytes", "\x83\x65\x83\x58", u"\uFFFDe\uFFFDX", u"\uFFFDe\uFFFDX"},
  };
  for (const DecodeCase& c : cases) {
    const auto bytes = Bytes(c.bytes);
    EXPECT_EQ(DecodeText(bytes), c.settings) << c.name;
    EXPECT_EQ(DecodeUtf8Text(bytes), c.table) << c.name;
    EXPECT_EQ(DecodesToTheEnd(bytes), c.toTheEnd) << c.name;
  }
}

struct SplitCase {
  const char* name;
  std::u16string text;
  std::vector<std::u16string> lines;
};

TEST(SplitLines, Cases) {
  // LF ends a line and takes one CR before it along, so "abc\r\r\n" keeps "abc\r". A CR at the
  // very end of the text is dropped too.
  const SplitCase cases[] = {
      {"empty text has no lines", u"", {}},
      {"one line without break", u"abc", {u"abc"}},
      {"final LF adds no empty line", u"abc\n", {u"abc"}},
      {"CR LF", u"a\r\nb\r\n", {u"a", u"b"}},
      {"last line without break", u"a\r\nb", {u"a", u"b"}},
      {"CR CR LF keeps one CR", u"abc\r\r\n", {u"abc\r"}},
      {"CR only is one line", u"a\rb\rc", {u"a\rb\rc"}},
      {"CR inside a line stays", u"a\rb\n", {u"a\rb"}},
      {"empty lines", u"\n\r\n\n", {u"", u"", u""}},
      {"trailing CR without LF", u"a\nb\r", {u"a", u"b"}},
      {"lone LF", u"\n", {u""}},
  };
  for (const SplitCase& c : cases) {
    const auto lines = SplitLines(c.text);
    // Stops here on a wrong count, because the loop below indexes c.lines by the size of lines.
    ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(std::u16string(lines[i]), c.lines[i]) << c.name;
  }
}

TEST(Blanks, OnlySpaceAndTab) {
  EXPECT_EQ(TrimLeadingBlanks(u" \t x \t"), u"x \t");
  EXPECT_EQ(TrimTrailingBlanks(u" \t x \t"), u" \t x");
  EXPECT_EQ(TrimLeadingBlanks(u"\u3000x"), u"\u3000x") << "ideographic space is not a blank";
  EXPECT_EQ(TrimLeadingBlanks(u"\rx"), u"\rx");
  EXPECT_EQ(TrimLeadingBlanks(u"  "), u"");
}

TEST(WriteUtf8File, WritesMarkAndTextOnly) {
  test::TempDir dir;
  const std::u16string path = dir.Join("out.dat");
  ASSERT_TRUE(WriteUtf8File(path, u"a=テスト\r\nb\n"));
  // The literal is split after \xBF because "a" is a hex digit and would extend the escape.
  EXPECT_EQ(dir.Read("out.dat"), "\xEF\xBB\xBF" "a=\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\r\nb\n");
  ASSERT_TRUE(WriteUtf8File(path, u""));
  EXPECT_EQ(dir.Read("out.dat"), "\xEF\xBB\xBF") << "empty text gives the mark alone";
}

TEST(WriteUtf8File, ReplacesTheWholeContent) {
  test::TempDir dir;
  // The old content is longer than the 8 new bytes, so a writer that did not truncate would leave
  // a tail of x.
  const std::u16string path = dir.Write("out.dat", std::string(5000, 'x'));
  ASSERT_TRUE(WriteUtf8File(path, u"short"));
  EXPECT_EQ(dir.Read("out.dat"), "\xEF\xBB\xBFshort");
}

TEST(WriteUtf8File, UnpairedSurrogateBecomesReplacement) {
  test::TempDir dir;
  ASSERT_TRUE(WriteUtf8File(dir.Join("s.dat"), std::u16string(1, u'\xD800')));
  EXPECT_EQ(dir.Read("s.dat"), "\xEF\xBB\xBF\xEF\xBF\xBD");
}

TEST(WriteUtf8File, MissingFolderFails) {
  test::TempDir dir;
  EXPECT_FALSE(WriteUtf8File(dir.Join("no/such/folder/out.dat"), u"x"));
  // The failed write must not have created even the first folder of the path.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "no"));
}

}  // namespace
}  // namespace orvex::config
