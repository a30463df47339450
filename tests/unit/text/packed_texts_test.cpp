// Packed texts hand back every text as it was added, whatever its characters
// and wherever its bytes fall among the blocks.
#include "text/packed_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvex::text {
namespace {

std::vector<std::u16string> Cases() {
  std::u16string crossing;  // longer than a block, wide, so that it spans three
  for (int i = 0; i < 70000; ++i) crossing += static_cast<char16_t>(0x3000 + i % 200);
  return {u"",
          u"match : folder042/file000123.dat",
          u"caf\u00E9 \u00FF",
          u"\u30D5\u30A1\u30A4\u30EB",
          u"lone \xDC00 and \xD800 surrogates",
          u"pair \xD83D\xDE00 kept",
          u"\r\n\0 nul and breaks",
          std::u16string(100000, u'a'),
          crossing,
          u"\u0100 just past one byte"};
}

TEST(PackedTexts, GivesBackEachTextAsAdded) {
  const std::vector<std::u16string> texts = Cases();
  PackedTexts packed;
  for (const std::u16string& text : texts) packed.Add(text);
  ASSERT_EQ(packed.Size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(packed.Get(i), texts[i]);
    EXPECT_EQ(packed.Length(i), texts[i].size());
    for (std::size_t column = 0; column < texts[i].size(); column += 997) EXPECT_EQ(packed.At(i, column), texts[i][column]);
    std::u16string tail = u"<";
    packed.AppendTo(i, tail, texts[i].size() / 2);
    EXPECT_EQ(tail, u"<" + texts[i].substr(texts[i].size() / 2));
  }
}

TEST(PackedTexts, TruncateDropsTheLastAndAddsAfterTheKept) {
  const std::vector<std::u16string> texts = Cases();
  PackedTexts packed;
  for (const std::u16string& text : texts) packed.Add(text);
  packed.Truncate(3);
  ASSERT_EQ(packed.Size(), 3u);
  packed.Add(u"after \u3042");
  packed.Add(texts.back());
  EXPECT_EQ(packed.Get(2), texts[2]);
  EXPECT_EQ(packed.Get(3), u"after \u3042");
  EXPECT_EQ(packed.Get(4), texts.back());
  packed.Truncate(10);  // more than there are: nothing changes
  EXPECT_EQ(packed.Size(), 5u);
  packed.Clear();
  EXPECT_TRUE(packed.Empty());
  packed.Add(u"x");
  EXPECT_EQ(packed.Get(0), u"x");
}

// A moved-from store (a run's results handed on) is empty and takes texts
// anew from its first byte.
TEST(PackedTexts, MovedFromIsEmptyAndTakesTextsAgain) {
  PackedTexts first;
  for (int i = 0; i < 5000; ++i) first.Add(u"folder042/file000123.dat");
  PackedTexts second = std::move(first);
  first.Add(u"again");
  EXPECT_EQ(first.Size(), 1u);
  EXPECT_EQ(first.Get(0), u"again");
  PackedTexts third;
  third.Add(u"old");
  third = std::move(second);
  EXPECT_EQ(third.Size(), 5000u);
  EXPECT_EQ(third.Get(4999), u"folder042/file000123.dat");
  second.Add(u"\u3042");
  EXPECT_EQ(second.Get(0), u"\u3042");
}

}  // namespace
}  // namespace orvex::text
