// The result log under each View filter, its initial text and size limit, and a saved result's suggested name.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/frame/fixed_texts.h"
#include "app/log/result_records.h"
#include "text/utf.h"

namespace orvex::app {
namespace {

// One record of each kind, as a verify run writes them, with a second OK record to show order is kept.
const ResultRecords& SampleRun() {
  // The lambda runs on the first call and the result lives until the program ends, so later calls
  // return a reference to the same list. It is const, so one test cannot change what another
  // reads.
  static const ResultRecords records = [] {
    ResultRecords made;
    // The vector is a temporary, but the range-for keeps it alive until the loop ends. Records go
    // in one by one through push_back, the same way in which the other tests fill their logs.
    for (const ResultRecord& record : std::vector<ResultRecord> {
             {.text = u"Start: 2025/03/01 09:30:05", .isInfo = true},
             {.text = u"match : data\\a.pak", .isOk = true},
             {.text = u"[BROKEN] data\\b.pak\r\n  expected 0f1e\r\n  actual   9a8b", .isBroken = true},
             {.text = u"[OK] data\\d.pak", .isOk = true},
             {.text = u"[NOT FOUND] data\\c.pak", .isNotFound = true},
             {.text = u"OK 2 / BROKEN 1 / NOT FOUND 1", .isInfo = true},
         }) {
      made.push_back(record);
    }
    return made;
  }();
  return records;
}

// For each filter the test asks IsShown about each record, then compares the whole redrawn text.
// The two must agree: the text is the shown records in their stored order, each followed by
// "\r\n". A record that has several lines counts as one, so its inner line breaks come along
// unchanged.
TEST(ResultRecords, EachFilterRedrawsOnlyItsRecords) {
  struct Case {
    const char* name;
    ViewFilter filter;
    // Runs parallel to SampleRun(): adding a record there means adding a flag to each case here.
    // For kOkOnly the flags pick indexes 1 and 3, which gives the two OK lines with the broken
    // record between them left out.
    std::vector<bool> shown;  // per record of SampleRun()
    std::u16string text;
  };
  // The first and last sample records are information. They appear under kAll and under none of
  // the narrower filters, so a filtered log has neither the start line nor the summary.
  const Case cases[] = {
      {"all, information included", ViewFilter::kAll, {true, true, true, true, true, true},
       u"Start: 2025/03/01 09:30:05\r\n"
       u"match : data\\a.pak\r\n"
       u"[BROKEN] data\\b.pak\r\n  expected 0f1e\r\n  actual   9a8b\r\n"
       u"[OK] data\\d.pak\r\n"
       u"[NOT FOUND] data\\c.pak\r\n"
       u"OK 2 / BROKEN 1 / NOT FOUND 1\r\n"},
      {"OK only, in order", ViewFilter::kOkOnly, {false, true, false, true, false, false},
       u"match : data\\a.pak\r\n[OK] data\\d.pak\r\n"},
      {"broken only, all its lines", ViewFilter::kBrokenOnly, {false, false, true, false, false, false},
       u"[BROKEN] data\\b.pak\r\n  expected 0f1e\r\n  actual   9a8b\r\n"},
      {"not found only", ViewFilter::kNotFoundOnly, {false, false, false, false, true, false},
       u"[NOT FOUND] data\\c.pak\r\n"},
      // A filter value from a damaged setting matches no kind of record.
      {"unknown filter value", static_cast<ViewFilter>(7), {false, false, false, false, false, false}, u""},
  };
  const ResultRecords& records = SampleRun();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stops the test on a length mismatch, because the loop below indexes c.shown without a bounds
    // check.
    ASSERT_EQ(c.shown.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(IsShown(records[i], c.filter), c.shown[i]) << text::Utf16ToUtf8(records[i].text);
    }
    // Starts as true so that the check after the call proves FilteredLogText writes false itself
    // when the text is short, rather than leaving the caller's old value in place.
    bool warned = true;
    EXPECT_EQ(FilteredLogText(records, c.filter, warned), c.text);
    EXPECT_FALSE(warned);
    // With no records the text is empty under each filter, kAll included: no stray line break is
    // left over.
    EXPECT_EQ(FilteredLogText(ResultRecords(), c.filter, warned), u"");
  }
}

// Kept compactly, every record comes back as it was written: an OK file's
// line, texts longer than the blocks they are kept in, empty ones, kinds.
TEST(ResultRecords, GiveBackWhatWasWritten) {
  // The texts are chosen to catch a storage that guesses. The prefix "match : " appears on OK
  // records and on an information record, so the prefix alone cannot decide the kind, and one OK
  // record has nothing after it. Lengths run from 0 to 0x180000 characters, with 0xFFFFF being one
  // short of 0x100000. The lone \xDC00 is half a surrogate pair, which a strict trip through UTF-8
  // would not bring back.
  const std::vector<ResultRecord> written = {
      {.text = u"match : a.bin", .isOk = true},
      {.text = u"match : not an OK file", .isInfo = true},
      {.text = u"", .isInfo = true},
      {.text = std::u16string(0x180000, u'y'), .isBroken = true},
      {.text = u"match : ", .isOk = true},
      {.text = u"[NOT FOUND] c.bin\r\n  File not found.", .isNotFound = true},
      {.text = std::u16string(0xFFFFF, u'z'), .isInfo = true},
      {.text = u"match : \u30C7\u30FC\u30BF.pak", .isOk = true},
      {.text = u"match : caf\u00E9 \xDC00 lone.pak", .isOk = true},
      {.text = u"[BROKEN] unreadable.pak\r\n  \u8AAD\u3081\u307E\u305B\u3093", .isBroken = true},
  };
  ResultRecords records;
  for (const ResultRecord& record : written) records.push_back(record);
  // Must hold before the loop, since written[i] is read for each record that the iteration yields.
  ASSERT_EQ(records.size(), written.size());
  std::size_t i = 0;
  // The range-for goes through the container's own iterators, while i follows along in the plain
  // vector. Text and all four kind flags are compared, so a record that comes back with the right
  // words but under the wrong kind fails too.
  for (const ResultRecord& record : records) {
    SCOPED_TRACE(i);
    EXPECT_EQ(record.text, written[i].text);
    EXPECT_EQ(record.isInfo, written[i].isInfo);
    EXPECT_EQ(record.isOk, written[i].isOk);
    EXPECT_EQ(record.isBroken, written[i].isBroken);
    EXPECT_EQ(record.isNotFound, written[i].isNotFound);
    ++i;
  }
  // back() and operator[] are ways in besides iteration, so each gets its own check here and
  // below.
  EXPECT_EQ(records.back().text, written.back().text);
  // A cleared log must be usable again. The new record at index 0 is the two-line "[NOT FOUND]"
  // text, while index 0 used to hold "match : a.bin", so anything left from before the clear would
  // show.
  records.clear();
  EXPECT_TRUE(records.empty());
  records.push_back(written[5]);
  EXPECT_EQ(records[0].text, written[5].text);
}

// A redraw longer than the log's limit ends with the warning, as appending
// does, instead of the control cutting off the summary and verdict unseen.
TEST(ResultRecords, RedrawOverTheLimitEndsWithTheWarning) {
  // Forty of these make 41,943,040 characters, well past the 31,457,280 at which ActionForAppend
  // stops appending; thirty already reach that length.
  const std::u16string big(0x100000, u'x');  // 1 Mi characters a record
  ResultRecords records;
  for (int i = 0; i < 40; ++i) records.push_back({.text = big, .isOk = true});
  // Stands after the point where the limit is reached, so the redraw has to end with the warning
  // and not with this line.
  records.push_back({.text = u"[Result] OK: 40", .isInfo = true});
  // Starts as false, the opposite of the short redraws above, so a true afterwards can come from
  // nowhere but the call.
  bool warned = false;
  const std::u16string text = FilteredLogText(records, ViewFilter::kAll, warned);
  EXPECT_TRUE(warned);
  // Guards the subtraction below: the sizes are unsigned, so a text shorter than the warning would
  // wrap round to a huge position and substr would throw.
  ASSERT_GE(text.size(), kLogLimitWarning.size());
  EXPECT_EQ(text.substr(text.size() - kLogLimitWarning.size()), kLogLimitWarning);
  EXPECT_LE(text.size(), static_cast<std::size_t>(kMemoTextLimit)) << "all of it fits in the control";
  // find gives the first occurrence. If that is also the position of the closing one, there is no
  // earlier warning in the text.
  EXPECT_EQ(text.find(kLogLimitWarning), text.size() - kLogLimitWarning.size()) << "warned once";
}

// A comma closes the piece before it, even an empty one, while what follows the last comma counts
// only if it is not empty. So "a,,b" gives three pieces, but "a," gives one.
TEST(ResultRecords, InitialLogIsCutAtEveryComma) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<std::u16string> pieces;
  };
  // The last cases pin down the uneven ends. In ",," the first comma closes an empty piece and the
  // second closes another, and the nothing after it is dropped, so two pieces result and not
  // three. Empty text has no comma to close a piece and gives none.
  const Case cases[] = {
      {"default text", u"File Integrity Check Tool.,Select Start from the menu.",
       {u"File Integrity Check Tool.", u"Select Start from the menu."}},
      {"no comma", u"ファイル整合性チェック", {u"ファイル整合性チェック"}},
      {"empty piece between commas stays", u"a,,b", {u"a", u"", u"b"}},
      {"comma at the end adds nothing", u"a,", {u"a"}},
      {"empty text gives no piece", u"", {}},
      {"lone comma gives one empty piece", u",", {u""}},
      {"comma at the start gives an empty first piece", u",a", {u"", u"a"}},
      {"two commas give two empty pieces", u",,", {u"", u""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InitialLogPieces(c.text), c.pieces) << text::Utf16ToUtf8(c.text);
  }
}

// The decision rests on two inputs. Below the limit the answer is kAppend whatever the flag says;
// from the limit on it is kWarn while no warning has been given and kDrop afterwards.
TEST(ResultRecords, AppendWarnsOnceAtTheLimitThenDrops) {
  struct Case {
    const char* name;
    // The characters already in the log, not counting the text about to be added. One long append
    // may therefore carry the log past the limit, which is why lengths above it are tested as
    // well.
    std::int32_t length;
    bool warned;
    AppendAction expected;
  };
  // 31,457,279 and 31,457,280 sit on either side of the edge, which shows that the limit itself
  // already counts as reached. INT32_MAX is there because adding to such a length before comparing
  // would overflow.
  const Case cases[] = {
      {"empty memo", 0, false, AppendAction::kAppend},
      {"one below the limit", 31'457'279, false, AppendAction::kAppend},
      {"below the limit after a warning (log cleared)", 31'457'279, true, AppendAction::kAppend},
      {"at the limit, not yet warned", 31'457'280, false, AppendAction::kWarn},
      {"at the limit, warned", 31'457'280, true, AppendAction::kDrop},
      {"past the limit, not yet warned", 31'457'281, false, AppendAction::kWarn},
      {"at the control's own limit, warned", kMemoTextLimit, true, AppendAction::kDrop},
      {"largest length, warned", INT32_MAX, true, AppendAction::kDrop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ActionForAppend(c.length, c.warned), c.expected) << c.length << (c.warned ? " warned" : "");
  }
}

TEST(ResultRecords, LimitWarningIsOneBlockThatFitsUnderTheControlLimit) {
  // The 47 characters include the two line breaks checked below, leaving 43 for the words between
  // them. Rewording the warning means changing this number.
  EXPECT_EQ(kLogLimitWarning.size(), 47u);
  EXPECT_EQ(kLogLimitWarning.substr(0, 2), u"\r\n");
  EXPECT_EQ(kLogLimitWarning.substr(kLogLimitWarning.size() - 2), u"\r\n");
  // The warning is written at the limit itself, and must still fit in the control.
  EXPECT_LE(static_cast<std::size_t>(kLogWarnLength) + kLogLimitWarning.size(),
            static_cast<std::size_t>(kMemoTextLimit));
}

// The pattern is Orvex_YYYYMMDD_HHMMSS.txt. Each field has a fixed width, so for four-digit years
// the names sort in the order of their times.
TEST(ResultFileName, DateAndTimeWithLeadingZeros) {
  struct Case {
    const char* name;
    // Filled by position as year, month, day, hour, minute, second; the expected names show the
    // order.
    LocalTime time;
    std::u16string expected;
  };
  // The last fields of 987-06-07 08:09:01 are all single digits, so padding is needed throughout,
  // and the year gains a zero as well: 09870607_080901. 1601 is the year in which Windows file
  // times begin.
  const Case cases[] = {
      {"ordinary morning", {2025, 3, 1, 9, 30, 5}, u"Orvex_20250301_093005.txt"},
      {"every field two digits", {2024, 12, 31, 23, 59, 59}, u"Orvex_20241231_235959.txt"},
      {"midnight on the first", {2001, 1, 2, 0, 0, 0}, u"Orvex_20010102_000000.txt"},
      {"earliest year the clock gives", {1601, 1, 1, 0, 0, 0}, u"Orvex_16010101_000000.txt"},
      {"short year padded to four digits", {987, 6, 7, 8, 9, 1}, u"Orvex_09870607_080901.txt"},
      {"last four-digit year", {9999, 12, 31, 23, 59, 59}, u"Orvex_99991231_235959.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ResultFileName(c.time), c.expected);
  }
}

}  // namespace
}  // namespace orvex::app
