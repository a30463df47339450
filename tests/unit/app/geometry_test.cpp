// Where the main window opens, how its controls stack up, and how the memo font's face name is cut.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/frame/geometry.h"
#include "text/utf.h"

namespace orvex::app {

// Lets a failed comparison show the four numbers instead of raw bytes.
inline void PrintTo(const Box& box, std::ostream* out) {
  *out << "{x " << box.x << ", y " << box.y << ", w " << box.width << ", h " << box.height << "}";
}

namespace {

// A 1920 x 1080 screen with the taskbar along the bottom.
constexpr Rect kBottomTaskbar {0, 0, 1920, 1040};
// The same screen with taskbars on the left and at the top, so the area does not start at 0,0.
constexpr Rect kOffsetArea {60, 40, 1920, 1080};

// The size is settled first, then the position. Centring 800 x 600 in 1920 x 1040 gives (1920 -
// 800) / 2 = 560 and (1040 - 600) / 2 = 220. A stored position is held to the far edge and then to
// the near one, and the near one wins: for a width of 2500, 1920 - 2500 = -580 is raised to 0, so
// an oversized window keeps its top left corner in view.
TEST(PlaceWindow, RaisesSizeCentresAndPullsIntoWorkArea) {
  struct Case {
    const char* name;
    // The values reach the ends of the 32-bit range: 2147483000 + 800 is beyond 2147483647, so the
    // far edge cannot be found with a 32-bit sum.
    std::int32_t x, y, width, height;
    // A Rect holds four edges, while a Box holds a corner and a size. kOffsetArea is therefore
    // 1920 - 60 = 1860 wide, and an 800 wide window is centred in it at 60 + 530 = 590.
    Rect area;
    Box expected;
  };
  const Case cases[] = {
      // Size.
      {"small size raised to the minimum", 100, 100, 200, 100, kBottomTaskbar, {100, 100, 500, 300}},
      {"negative size raised, not taken as huge", 100, 100, -10, -1, kBottomTaskbar, {100, 100, 500, 300}},
      {"exact minimum kept", 100, 100, 500, 300, kBottomTaskbar, {100, 100, 500, 300}},
      {"larger size kept", 100, 100, 800, 600, kBottomTaskbar, {100, 100, 800, 600}},
      // Centring.
      {"both -1 centres", -1, -1, 800, 600, kBottomTaskbar, {560, 220, 800, 600}},
      {"x -1 alone centres both", -1, 50, 800, 600, kBottomTaskbar, {560, 220, 800, 600}},
      {"y -1 alone centres both", 300, -1, 800, 600, kBottomTaskbar, {560, 220, 800, 600}},
      {"centring uses the raised size", -1, -1, 200, 100, kBottomTaskbar, {710, 370, 500, 300}},
      {"odd space rounds the offset down", -1, -1, 800, 600, {0, 0, 1921, 1041}, {560, 220, 800, 600}},
      {"centred within an offset area", -1, -1, 800, 600, kOffsetArea, {590, 260, 800, 600}},
      {"centred window larger than the area sits at its corner", -1, -1, 2000, 1200, kOffsetArea,
       {60, 40, 2000, 1200}},
      {"-2 is a position, not the centring mark", -2, 100, 800, 600, kBottomTaskbar, {0, 100, 800, 600}},
      // Pulling a stored position into the work area.
      {"fully inside kept", 300, 200, 800, 600, kBottomTaskbar, {300, 200, 800, 600}},
      {"touching the right and bottom edges kept", 1120, 440, 800, 600, kBottomTaskbar, {1120, 440, 800, 600}},
      {"past the right edge moves left to meet it", 1500, 100, 800, 600, kBottomTaskbar, {1120, 100, 800, 600}},
      {"past the bottom edge moves up to meet it", 100, 900, 800, 600, kBottomTaskbar, {100, 440, 800, 600}},
      {"past both edges of an offset area", 1900, 1000, 800, 600, kOffsetArea, {1120, 480, 800, 600}},
      {"left of and above the area raised to its corner", -300, -50, 800, 600, kBottomTaskbar, {0, 0, 800, 600}},
      {"under the left and top taskbars raised to the area", 10, 10, 800, 600, kOffsetArea, {60, 40, 800, 600}},
      {"larger than the area sits at its left and top edges", 100, 100, 2500, 1200, kBottomTaskbar,
       {0, 0, 2500, 1200}},
      {"larger than an offset area sits at its corner", 500, 500, 2500, 1200, kOffsetArea, {60, 40, 2500, 1200}},
      // Orvex.dat is edited by hand: position plus size must not overflow.
      {"position near the 32-bit limit", 2147483000, 2147483000, 800, 600, kBottomTaskbar, {1120, 440, 800, 600}},
      {"size at the 32-bit limit", 100, 100, 2147483647, 2147483647, kBottomTaskbar,
       {0, 0, 2147483647, 2147483647}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No DPI is passed, and the expected boxes are unscaled, with the minimum at 500 x 300.
    EXPECT_EQ(PlaceWindow(c.x, c.y, c.width, c.height, c.area), c.expected);
  }
}

// Each control's top comes from the one below it. In the default window the total bar is at 400 -
// 20 - 14 - 2 = 364, the file bar at 364 - 16 = 348, the label at 348 - 1 - 18 = 329, and the memo
// takes the 327 rows that end 2 above the label. Across, the bars and the label lose 2 on each
// side, 684 - 4 = 680, and the status part ends 200 before the right edge, at 484.
TEST(LayoutFor, StacksControlsUpFromTheStatusBar) {
  struct Case {
    const char* name;
    std::int32_t width, height, statusHeight, lineHeight;
    ControlLayout expected;
  };
  const Case cases[] = {
      {"default window",
       684, 400, 20, 18,
       {.totalBar = {2, 364, 680, 14},
        .fileBar = {2, 348, 680, 14},
        .label = {2, 329, 680, 18},
        .memo = {0, 0, 684, 327},
        .statusPartEdge = 484}},
      // The label follows the memo font's line height, and the memo gives way to it.
      {"taller label font",
       684, 400, 20, 24,
       {.totalBar = {2, 364, 680, 14},
        .fileBar = {2, 348, 680, 14},
        .label = {2, 323, 680, 24},
        .memo = {0, 0, 684, 321},
        .statusPartEdge = 484}},
      {"client area of a minimum-size window",
       484, 241, 23, 18,
       {.totalBar = {2, 202, 480, 14},
        .fileBar = {2, 186, 480, 14},
        .label = {2, 167, 480, 18},
        .memo = {0, 0, 484, 165},
        .statusPartEdge = 284}},
      // A minimised window reports 0 x 0; the numbers run negative and the controls are simply not seen.
      {"minimised",
       0, 0, 20, 18,
       {.totalBar = {2, -36, -4, 14},
        .fileBar = {2, -52, -4, 14},
        .label = {2, -71, -4, 18},
        .memo = {0, 0, 0, -73},
        .statusPartEdge = -200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ControlLayout layout = LayoutFor(c.width, c.height, c.statusHeight, c.lineHeight);
    // Compared field by field, so that a failure names the control that is out of place.
    EXPECT_EQ(layout.totalBar, c.expected.totalBar);
    EXPECT_EQ(layout.fileBar, c.expected.fileBar);
    EXPECT_EQ(layout.label, c.expected.label);
    EXPECT_EQ(layout.memo, c.expected.memo);
    EXPECT_EQ(layout.statusPartEdge, c.expected.statusPartEdge);
  }
}

// The figures at 96 DPI scaled as MulDiv(value, dpi, 96) scales them.
TEST(ScaleToDpi, RoundsHalvesAwayFromZeroAndStaysIn32Bits) {
  // At 120 DPI, 14 becomes 17.5 and rounds to 18, while -2 becomes -2.5 and rounds to -3. A result
  // that does not fit is held at the limit: 2147483647 at 192 DPI stays 2147483647 instead of
  // wrapping, and the lowest value stays as it is too.
  struct Case {
    std::int32_t value;
    std::uint32_t dpi;
    std::int32_t expected;
  };
  const Case cases[] = {
      {14, 96, 14},   {14, 120, 18},  {14, 144, 21},  {14, 192, 28},  {2, 120, 3},    {1, 120, 1},
      {3, 120, 4},    {200, 144, 300}, {500, 120, 625}, {300, 144, 450}, {-14, 144, -21}, {-2, 120, -3},
      {0, 192, 0},    {2147483647, 192, 2147483647}, {-2147483647 - 1, 192, -2147483647 - 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleToDpi(c.value, c.dpi), c.expected) << c.value << " at " << c.dpi;
  }
  // The way back, value * 96 / dpi: 1050 * 96 / 144 = 700. A DPI of 0 cannot be divided by, so it
  // has to be caught first, and the value comes back unchanged.
  EXPECT_EQ(ScaleFromDpi(1050, 144), 700);
  EXPECT_EQ(ScaleFromDpi(1051, 144), 701) << "700.67 rounds up";
  EXPECT_EQ(ScaleFromDpi(875, 120), 700);
  EXPECT_EQ(ScaleFromDpi(700, 96), 700);
  EXPECT_EQ(ScaleFromDpi(700, 0), 700) << "no DPI told: taken as is";
}

// A size stored at one scale opens at another as the same size at 100 %.
TEST(PlaceWindow, ScalesTheStoredSizeAndItsMinimumToTheDpi) {
  // Only the size is scaled; a stored x and y are used as they are. At 144 DPI, 700 x 500 becomes
  // 1050 x 750, and the placing works with that: centred at (1920 - 1050) / 2 = 435 and (1040 -
  // 750) / 2 = 145, or pulled left to 1920 - 1050 = 870. At 192 DPI the minimum is 1000 x 600,
  // above the 400 x 200 that the small size scales to.
  struct Case {
    const char* name;
    std::int32_t x, y, width, height;
    std::uint32_t dpi;
    Box expected;
  };
  const Case cases[] = {
      {"default size at 144", 100, 100, 700, 500, 144, {100, 100, 1050, 750}},
      {"default size at 120", 100, 100, 700, 500, 120, {100, 100, 875, 625}},
      {"small size raised to the scaled minimum", 100, 100, 200, 100, 192, {100, 100, 1000, 600}},
      {"centred with the scaled size", -1, -1, 700, 500, 144, {435, 145, 1050, 750}},
      {"pulled in by the scaled size", 1500, 100, 700, 500, 144, {870, 100, 1050, 750}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PlaceWindow(c.x, c.y, c.width, c.height, kBottomTaskbar, c.dpi), c.expected);
  }
}

// Bars, gaps, margins and the status part scale with the DPI; the status
// bar's and the label's heights come measured at that DPI.
TEST(LayoutFor, ScalesBarsGapsAndTheStatusPart) {
  // Distances are scaled as sums, not piece by piece, which matters when the parts round up. At
  // 120 DPI a bar and its gap are 16 scaled to 20, not 18 + 3 = 21, so the total bar is at 500 -
  // 25 - 20 = 455 and the file bar at 435. Both side margins together are 4 scaled to 5, which
  // leaves 855 - 5 = 850 although the left one alone is 3.
  struct Case {
    std::uint32_t dpi;
    std::int32_t width, height, statusHeight, lineHeight;
    ControlLayout expected;
  };
  const Case cases[] = {
      {120, 855, 500, 25, 23,
       {.totalBar = {3, 455, 850, 18},
        .fileBar = {3, 435, 850, 18},
        .label = {3, 411, 850, 23},
        .memo = {0, 0, 855, 408},
        .statusPartEdge = 605}},
      {144, 1026, 600, 30, 27,
       {.totalBar = {3, 546, 1020, 21},
        .fileBar = {3, 522, 1020, 21},
        .label = {3, 493, 1020, 27},
        .memo = {0, 0, 1026, 490},
        .statusPartEdge = 726}},
      {192, 1368, 800, 40, 36,
       {.totalBar = {4, 728, 1360, 28},
        .fileBar = {4, 696, 1360, 28},
        .label = {4, 658, 1360, 36},
        .memo = {0, 0, 1368, 654},
        .statusPartEdge = 968}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    const ControlLayout layout = LayoutFor(c.width, c.height, c.statusHeight, c.lineHeight, c.dpi);
    EXPECT_EQ(layout.totalBar, c.expected.totalBar);
    EXPECT_EQ(layout.fileBar, c.expected.fileBar);
    EXPECT_EQ(layout.label, c.expected.label);
    EXPECT_EQ(layout.memo, c.expected.memo);
    EXPECT_EQ(layout.statusPartEdge, c.expected.statusPartEdge);
  }
}

// A LOGFONTW face name has room for 32 units including the terminating null, which leaves 31 for
// the name. When the cut would fall between the halves of a pair, it moves one unit back.
TEST(FaceNameFor, CutsAt31UnitsWithoutSplittingASurrogatePair) {
  // Thirty fillers put the next character at index 30, the last one that fits. A clef there needs
  // indexes 30 and 31, so it is dropped whole and 30 units remain. After 29 fillers it takes 29
  // and 30 and stays.
  const std::u16string thirty(30, u'a');
  const std::u16string clef = u"\U0001D11E";  // one character, two UTF-16 units
  struct Case {
    const char* name;
    std::u16string font, expected;
  };
  const Case cases[] = {
      {"default font unchanged", u"ＭＳ ゴシック", u"ＭＳ ゴシック"},
      {"empty unchanged", u"", u""},
      {"31 units unchanged", thirty + u"b", thirty + u"b"},
      {"32 units cut to 31", thirty + u"bc", thirty + u"b"},
      {"far longer cut to 31", thirty + u"bcdefghij", thirty + u"b"},
      {"pair split by the cut dropped whole", thirty + clef + u"x", thirty},
      {"pair split by the cut at the very end dropped whole", thirty + clef, thirty},
      {"pair ending at the cut kept", thirty.substr(1) + clef + u"x", thirty.substr(1) + clef},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The font is printed as UTF-8 because a char stream has no output for UTF-16 strings.
    EXPECT_EQ(FaceNameFor(c.font), c.expected) << text::Utf16ToUtf8(c.font);
  }
}

}  // namespace
}  // namespace orvex::app
