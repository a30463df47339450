// The verify run's texts in the window: time stamps, elapsed time, the bars'
// thousandths, the progress label within its limit, the header and footer.
#include <gtest/gtest.h>

#include <string>

#include "app/runs/run_text.h"

namespace orvex::app {
namespace {

// Compares what the run-text functions return with literal strings and numbers. Each call gets
// plain values, without a window, a clock or files, so the tests share no state and can run in any
// order. The limits matter as much as the wording: a permille stays within 0 to 1000, and a label
// within kLabelTextLimit, by giving up the start of its path.
TEST(RunText, TimesArePaddedAndElapsedKeepsMilliseconds) {
  EXPECT_EQ(FormatTimestamp({2025, 3, 7, 9, 5, 1}), u"2025-03-07 09:05:01");
  struct Case {
    std::uint64_t ms;
    const char16_t* text;
  };
  // Milliseconds are split into whole seconds and a remainder padded to three digits. 61005 gives
  // 61 and 005, with no step up to minutes, and 5 gives 0.005 rather than 0.5.
  const Case cases[] = {{999, u"0.999 sec"}, {5, u"0.005 sec"}, {61005, u"61.005 sec"}, {0, u"0.000 sec"}};
  for (const Case& c : cases) EXPECT_EQ(ElapsedText(c.ms), c.text) << c.ms;
}

// The result is done * 1000 / total, rounded down and held at 1000. A total of zero gives 0
// instead of a division by zero.
TEST(RunText, PermilleTruncatesAndStaysWithinTheRange) {
  struct Case {
    std::uint64_t done, total;
    std::int32_t permille;
  };
  // 2/3 is 666.67 and becomes 666, so rounding never runs ahead of the work. With ~0ull the
  // product done * 1000 does not fit in 64 bits, so a plain multiplication would give a wrong
  // share there.
  const Case cases[] = {{1536, 4096, 375}, {0, 10, 0}, {10, 10, 1000}, {1, 3, 333}, {2, 3, 666},
                        {20, 10, 1000},    {5, 0, 0},  {~0ull, ~0ull, 1000}};
  for (const Case& c : cases) EXPECT_EQ(Permille(c.done, c.total), c.permille) << c.done << "/" << c.total;
}

TEST(RunText, LabelsShowNumberPathAndKilobytes) {
  EXPECT_EQ(FileStartLabel(1, 10, u"data\\a.pak"), u"1/10 : data\\a.pak");
  // Kilobytes are whole and rounded down: 1536 / 1024 is 1.5 and shows as 1. The label writes
  // "1/4KB" without spaces, unlike ByteCountText.
  EXPECT_EQ(FileProgressLabel(2, 4, u"b.pak", 1536, 4096), u"2/4 : b.pak : 1/4KB");
  EXPECT_EQ(ByteCountText(1536, 4096), u"1 / 4KB");
}

TEST(RunText, LongLabelKeepsTheEndOfThePathWithinTheLimit) {
  // 300 filler characters plus a 21-character tail, the part that has to survive the cut.
  std::u16string path(300, u'x');
  path += u"\\last-folder\\file.bin";
  const std::u16string start = FileStartLabel(12, 345, path);
  EXPECT_EQ(start.size(), kLabelTextLimit);
  EXPECT_EQ(start.substr(0, 12), u"12/345 : ...");
  EXPECT_EQ(start.substr(start.size() - 21), u"\\last-folder\\file.bin");

  // The suffix " : 2/4KB" takes 8 characters of the same limit, so less of the path is kept than
  // in the start label. The 29 below is the tail's 21 plus these 8.
  const std::u16string progress = FileProgressLabel(12, 345, path, 2048, 4096);
  EXPECT_EQ(progress.size(), kLabelTextLimit);
  EXPECT_EQ(progress.substr(progress.size() - 29), u"\\last-folder\\file.bin : 2/4KB");

  // A pair of surrogates (one character) where the cut falls is not split.
  std::u16string astral;
  // Each one takes two UTF-16 units, \xD83D and \xDE00, so the path is 400 units long and a cut by
  // units can land inside a pair.
  for (int i = 0; i < 200; ++i) astral += u"\U0001F600";
  const std::u16string cut = FileStartLabel(1, 1, astral);
  // At most the limit, not equal to it as above: stepping over half a pair leaves one unit of room
  // unused.
  EXPECT_LE(cut.size(), kLabelTextLimit);
  // The index just after the dots, 9, where the kept part begins. A split pair would show \xDE00
  // there.
  const std::size_t first = std::u16string(u"1/1 : ...").size();
  EXPECT_EQ(cut[first], u'\xD83D') << "the kept part starts with a whole character";
}

TEST(RunText, HeaderHasTwelveLinesWithPaddedLabels) {
  // Filled by position. The false is packOpen, giving "Folder (direct)", and the closing true is
  // showOkFiles, giving "Yes".
  const RunHeader header {u"mode", u"compare", u"2025-03-07 09:05:01", 3, u"C:\\Game\\Orvex.dat", false,
                          u"C:\\Game\\Orvex_filelist.qpk", u"ＭＳ ゴシック", 14, true};
  // The blank lines count among the twelve, and the indexes 7 and 10 used below depend on them.
  const std::vector<std::u16string> expected = {
      u"mode", u"compare", u"", u"[Start]  2025-03-07 09:05:01", u"[Total]  3 files", u"",
      u"[Config] INI         : C:\\Game\\Orvex.dat", u"[Config] PackMode    : Folder (direct)",
      u"[Config] FileList    : C:\\Game\\Orvex_filelist.qpk", u"[Config] Font        : ＭＳ ゴシック 14px",
      u"[Config] ShowOkFiles : Yes", u""};
  EXPECT_EQ(RunHeaderLines(header), expected);
  RunHeader pack = header;
  pack.packOpen = true;
  pack.showOkFiles = false;
  EXPECT_EQ(RunHeaderLines(pack)[7], u"[Config] PackMode    : Pack (.qpk)");
  EXPECT_EQ(RunHeaderLines(pack)[10], u"[Config] ShowOkFiles : No");
}

// The empty first and last lines belong to the footer. The end time arrives already formatted,
// while the elapsed time is passed in milliseconds: 2345 becomes "2.345 sec".
TEST(RunText, FooterHasFiveLines) {
  const std::vector<std::u16string> expected = {u"", u"Verify done.", u"[End]    2025-03-07 09:05:03",
                                                u"[Time]   2.345 sec", u""};
  EXPECT_EQ(RunFooterLines(u"Verify done.", u"2025-03-07 09:05:03", 2345), expected);
}

}  // namespace
}  // namespace orvex::app
