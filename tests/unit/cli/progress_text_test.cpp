// The progress line's text at the widths terminals have: what is kept, what
// gives way first, and that no line ever reaches the last column, with paths
// in several scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/progress_text.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

// Converts first because DisplayWidth measures UTF-16, while FitProgressLine returns UTF-8.
// Counting bytes would overstate the width: the ellipsis takes three bytes but one column.
std::size_t Width(const std::string& utf8) { return DisplayWidth(text::Utf8ToUtf16(utf8)); }

// The 64-bit type keeps the products below from overflowing: 4000 * kMiB is 4194304000, more than
// a 32-bit int holds.
constexpr std::uint64_t kMiB = 1024 * 1024;

// Sixty columns wide, all ASCII. The expected texts below depend on that width and on its
// 15-column file name, so changing the path means working them out again.
const std::u16string kDeepPath = u"data\\core\\images\\terrain\\castle\\winter-elven\\keep-convex.png";

// The five numbers convert into one another silently, so a swapped pair still compiles: position,
// count, bytes done, bytes total, bytes per second.
ProgressFigures Made(std::size_t position, std::size_t count, std::uint64_t done, std::uint64_t total,
                     std::uint64_t speed, std::u16string path) {
  ProgressFigures figures;
  figures.position = position;
  figures.count = count;
  figures.bytesDone = done;
  figures.bytesTotal = total;
  figures.bytesPerSecond = speed;
  figures.path = std::move(path);
  return figures;
}

// Fixes the counts at 3032/16106, 12 columns with the brackets, and 81 MiB done. By default 100
// MiB remain at 210 MiB/s, about half a second, which the line shows as 0:01. A zero speed or
// total stands for a figure not known yet.
ProgressFigures Figures(std::u16string path, std::uint64_t speed = 210 * kMiB, std::uint64_t total = 181 * kMiB) {
  return Made(3032, 16106, 81 * kMiB, total, speed, std::move(path));
}

TEST(ProgressText, DisplayWidthCountsColumnsNotUnits) {
  struct Case {
    const char16_t* text;
    std::size_t width;
  };
  // The rows separate columns from UTF-16 units: e, accent, t, e, accent is five units in three
  // columns, while the two ideographs with .txt are six units in eight columns.
  const std::vector<Case> cases = {
      {u"", 0},
      {u"keep.png", 8},
      {u"\u00E9t\u00E9", 3},                   // precomposed é
      {u"e\u0301te\u0301", 3},                 // e + combining acute
      {u"\u30D5\u30A1\u30A4\u30EB", 8},        // katakana, two columns each
      {u"\u6587\u4EF6.txt", 8},                // CJK ideographs
      {u"\U0001F600", 2},                    // an emoji as a surrogate pair
      {u"\uFF21", 2},                          // fullwidth A
      {u"a\tb", 2},                            // a control character takes none
      {u"\u2026", 1},                          // the ellipsis itself
  };
  for (const Case& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.width) << text::Utf16ToUtf8(c.text);
}

TEST(ProgressText, PathsAreShortenedInTheMiddle) {
  struct Case {
    std::u16string path;
    std::size_t columns;
    std::u16string shown;
  };
  const std::vector<Case> cases = {
      {u"a\\b.txt", 20, u"a\\b.txt"},
      {kDeepPath, 100, kDeepPath},
      {kDeepPath, 22, u"data\\\u2026\\keep-convex.png"},
      {kDeepPath, 35, u"data\\\u2026\\winter-elven\\keep-convex.png"},
      {kDeepPath, 12, u"\u2026-convex.png"},
      {u"only-a-very-long-file-name.bin", 10, u"\u2026-name.bin"},
      {u"\u30C7\u30FC\u30BF\\\u7D75\\\u30D5\u30A1\u30A4\u30EB\u540D.png", 14,
       u"\u2026\u30A1\u30A4\u30EB\u540D.png"},
      {u"\u6587\u6587\u6587", 4, u"\u2026\u6587"},  // a wide character is never cut in half
      {u"x\\\U0001F600\U0001F600.bin", 7, u"\u2026\U0001F600.bin"},
  };
  for (const Case& c : cases) {
    const std::u16string shown = ShortenMiddle(c.path, c.columns);
    EXPECT_EQ(shown, c.shown) << text::Utf16ToUtf8(c.path) << " in " << c.columns;
    EXPECT_LE(DisplayWidth(shown), c.columns);
  }
}

TEST(ProgressText, LineFitsEveryWidthAndDropsTheLeastFirst) {
  struct Case {
    const char* name;
    ProgressFigures figures;
    std::size_t columns;
    std::string line;
  };
  // A line may take columns - 1. At 80 the figures and the two-space gap use 56 of 79, leaving 23
  // for the path, which fits the 22-column form. At 60 they would leave 3; without the speed they
  // use 44, leaving 15. The hours row has 3999 MiB to go at 1 MiB/s: 3999 seconds, or 1:06:39.
  const std::vector<Case> cases = {
      {"200 columns: all of it", Figures(kDeepPath), 200,
       "[3032/16106] 81 MiB of 181 MiB \u00B7 210 MiB/s \u00B7 0:01 left  "
       "data\\core\\images\\terrain\\castle\\winter-elven\\keep-convex.png"},
      {"80 columns: the path gives way", Figures(kDeepPath), 80,
       "[3032/16106] 81 MiB of 181 MiB \u00B7 210 MiB/s \u00B7 0:01 left  data\\\u2026\\keep-convex.png"},
      {"60 columns: the speed goes first", Figures(kDeepPath), 60,
       "[3032/16106] 81 MiB of 181 MiB \u00B7 0:01 left  \u2026eep-convex.png"},
      {"50 columns: then the time left", Figures(kDeepPath), 50,
       "[3032/16106] 81 MiB of 181 MiB  \u2026keep-convex.png"},
      {"40 columns: then the total", Figures(kDeepPath), 40, "[3032/16106] 81 MiB  \u2026keep-convex.png"},
      {"30 columns: the counts alone", Figures(kDeepPath), 30, "[3032/16106]  \u2026eep-convex.png"},
      {"speed not known yet", Figures(kDeepPath, 0), 80,
       "[3032/16106] 81 MiB of 181 MiB  data\\\u2026\\castle\\winter-elven\\keep-convex.png"},
      {"total not known yet", Figures(kDeepPath, 210 * kMiB, 0), 80,
       "[3032/16106] 81 MiB \u00B7 210 MiB/s  data\\\u2026\\castle\\winter-elven\\keep-convex.png"},
      {"nothing read yet", Made(1, 2, 0, 0, 0, u"a.txt"), 80, "[1/2]  a.txt"},
      {"no path", Made(5, 9, 0, 0, 0, u""), 40, "[5/9]"},
      {"wide names at 40", Figures(u"\u30C7\u30FC\u30BF\\\u30D5\u30A1\u30A4\u30EB.bin"), 40,
       "[3032/16106] 81 MiB  \u2026\u30D5\u30A1\u30A4\u30EB.bin"},
      {"hours left", Made(1, 2, 1 * kMiB, 4000 * kMiB, 1 * kMiB, u"big.bin"), 200,
       "[1/2] 1 MiB of 3.9 GiB \u00B7 1 MiB/s \u00B7 1:06:39 left  big.bin"},
      {"a terminal too narrow for the counts", Figures(kDeepPath), 8, "[3032/1"},
  };
  for (const Case& c : cases) {
    const std::string line = FitProgressLine(c.figures, c.columns);
    EXPECT_EQ(line, c.line) << c.name;
    // Strictly less, unlike the inclusive limit of ShortenMiddle.
    EXPECT_LT(Width(line), c.columns) << c.name << ": the last column stays free";
  }
}

TEST(ProgressText, NoWidthFromTwentyToTwoHundredOverflows) {
  // The wide path can only grow in steps of two columns, and the accented one has more UTF-16
  // units than columns, so a mix-up of units and columns shows at some width.
  const ProgressFigures figures[] = {
      Figures(kDeepPath),
      Figures(u"\u6587\u4EF6\\\u6587\u4EF6\u6587\u4EF6\u6587\u4EF6\u6587\u4EF6\u6587\u4EF6\u6587\u4EF6.dat"),
      Figures(u"e\u0301\\e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301.dat"),
  };
  for (const ProgressFigures& f : figures) {
    // The counts need 12 columns plus the free one, so the prefix check below could not hold under
    // 13; the 8-column row above shows them cut.
    for (std::size_t columns = 20; columns <= 200; ++columns) {
      const std::string line = FitProgressLine(f, columns);
      EXPECT_LT(Width(line), columns) << text::Utf16ToUtf8(f.path) << " in " << columns;
      EXPECT_EQ(line.rfind("[3032/16106]", 0), 0u) << "the counts always lead";
    }
  }
}

TEST(ProgressText, SizesAndDurations) {
  // Fractions are cut, not rounded: the largest 64-bit value is just under 17179869184 GiB and
  // shows as 17179869183.9. A decimal appears only from GiB on.
  const std::pair<std::uint64_t, const char*> sizes[] = {
      {0, "0 B"}, {1023, "1023 B"}, {1024, "1 KiB"}, {81 * kMiB + 5, "81 MiB"},
      {1024 * kMiB, "1.0 GiB"}, {1536 * kMiB, "1.5 GiB"}, {~std::uint64_t {0}, "17179869183.9 GiB"},
  };
  for (const auto& [bytes, shown] : sizes) EXPECT_EQ(ByteCountText(bytes), shown) << bytes;
  // Minutes are padded to two digits only once hours lead: 61 gives 1:01, but 3725 = 3600 + 2 * 60
  // + 5 gives 1:02:05.
  const std::pair<std::uint64_t, const char*> durations[] = {
      {0, "0:00"}, {1, "0:01"}, {61, "1:01"}, {3599, "59:59"}, {3600, "1:00:00"}, {3725, "1:02:05"},
  };
  for (const auto& [seconds, shown] : durations) EXPECT_EQ(DurationText(seconds), shown) << seconds;
}

}  // namespace
}  // namespace orvex::cli
