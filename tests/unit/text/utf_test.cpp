// UTF-8 <-> UTF-16 conversion: valid text, every kind of invalid input, and
// round trips.
#include <gtest/gtest.h>

#include "text/utf.h"

namespace orvex::text {
namespace {

// One row for both decoding tests. The bytes are a std::string, not a C string, so that a row can
// hold a zero byte, provided it is built with an explicit length.
struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u16string expected;
};

// The number of U+FFFD in a row matters as much as their place. A sequence that starts well and is
// cut short gives one for all its bytes, as E6 97 does before "z". Bytes that could never form a
// sequence give one each: 80 may not follow E0, so E0 80 AF gives three.
const DecodeCase kDecodeCases[] = {
    {"ascii", "abc", u"abc"},
    {"two-byte", "\xC3\xA9", u"\u00E9"},
    {"three-byte japanese", "\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
    {"four-byte to surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"stray continuation", "a\x80z", u"a\uFFFDz"},
    {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
    {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
    {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"truncated at end", "a\xE6\x97", u"a\uFFFD"},
    {"truncated before ascii", "\xE6\x97z", u"\uFFFDz"},
    {"invalid lead bytes", "\xFE\xFF", u"\uFFFD\uFFFD"},
    {"zero byte kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
};

TEST(Utf8ToUtf16, DecodesTableOfCases) {
  for (const DecodeCase& c : kDecodeCases) {
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.expected) << c.name;
  }
}

// Invalid input kept byte for byte, and given back exactly; valid text as
// Utf8ToUtf16 decodes it.
TEST(Utf8ToUtf16KeepingBytes, KeepsEveryInvalidByteAndGivesItBack) {
  // An invalid byte b becomes the lone surrogate 0xDC00 + b, so E9 is kept as DCE9. The bytes ED
  // B2 80 would decode to DC80, which is also the form kept for a single byte 80. They are
  // therefore kept as three units, or the way back would give one byte instead of three.
  const DecodeCase cases[] = {
      {"latin-1 name", "caf\xE9", u"caf\xDCE9"},
      {"valid beside invalid", "\xC3\xA9\xFF", u"\u00E9\xDCFF"},
      {"truncated before ascii", "\xE6\x97z", u"\xDCE6\xDC97z"},
      {"encoded surrogate", "\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},
      {"four-byte", "\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(Utf8ToUtf16KeepingBytes(c.bytes), c.expected) << c.name;
    EXPECT_EQ(Utf16ToUtf8KeepingBytes(c.expected), c.bytes) << c.name;
  }
  // Only the bytes are compared here, since the expected column of this table holds replacement
  // characters that this decoder does not produce.
  for (const DecodeCase& c : kDecodeCases) {
    EXPECT_EQ(Utf16ToUtf8KeepingBytes(Utf8ToUtf16KeepingBytes(c.bytes)), c.bytes) << c.name;
  }
  // Lone surrogates that keep no byte are replaced as Utf16ToUtf8 does.
  EXPECT_EQ(Utf16ToUtf8KeepingBytes(std::u16string {u'\xDC7F', u'\xD800'}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf16ToUtf8, EncodesAndReplacesLoneSurrogates) {
  EXPECT_EQ(Utf16ToUtf8(u"a\u00E9\u65E5\U0001F600"), "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xDC00') + u"x"), "\xEF\xBF\xBDx");
}

// Text that no UTF-8 can carry is told, and named exactly.
TEST(Utf16ToUtf8, LoneSurrogatesAreFoundAndEscaped) {
  struct Case {
    const char* name;
    std::u16string text;
    bool unpaired;
    std::string escaped;
  };
  // The lone surrogates are built as separate strings because a \x escape takes every hex digit
  // that follows it, and the "b" after D83D would become part of the number. In the row with low
  // before high the two units form no pair, so each is escaped by itself.
  const Case cases[] = {
      {"plain", u"a\u00E9.bin", false, "a\xC3\xA9.bin"},
      {"pair", u"\U0001F600", false, "\xF0\x9F\x98\x80"},
      {"lone high", u"a" + std::u16string(1, u'\xD83D') + u"b", true, "a\\uD83Db"},
      {"lone low at the end", u"x" + std::u16string(1, u'\xDC80'), true, "x\\uDC80"},
      {"low before high", std::u16string {u'\xDE00', u'\xD83D'}, true, "\\uDE00\\uD83D"},
      {"empty", u"", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasUnpairedSurrogate(c.text), c.unpaired) << c.name;
    EXPECT_EQ(Utf16ToUtf8Escaped(c.text), c.escaped) << c.name;
  }
}

TEST(Utf, RoundTripsEveryScalarValueRange) {
  std::u16string all;
  // The values stand on both sides of each step in encoded length (7F and 80, 7FF and 800, FFFF
  // and 10000) and of the surrogate gap (D7FF and E000), with the highest scalar value last.
  for (char32_t cp : {0x1u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFDu, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    if (cp < 0x10000) {
      all.push_back(static_cast<char16_t>(cp));
    } else {
      // Values above FFFF are split into a pair by hand, so that the input does not depend on the
      // decoder under test. For 10FFFF the offset is FFFFF, which gives DBFF and DFFF.
      all.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      all.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(all)), all);
}

}  // namespace
}  // namespace orvex::text
