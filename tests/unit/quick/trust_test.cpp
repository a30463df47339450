// The quick check's trust decision as a table: what is trusted unread, and
// every way a file's stamp or the list can show a change.
#include <gtest/gtest.h>

#include <string>

#include "quick/trust.h"

namespace orvex::quick {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::int64_t kReadAt = 1'700'000'000 * kSecond;
// The path key, then the line key; the table's 12 and 23 each miss just one of them.
constexpr EntryKeys kKeys {11, 22};

// A file last written an hour before its full read, read at kReadAt.
RecordEntry Recorded() {
  RecordEntry entry;
  entry.keys = kKeys;
  // An hour is far outside the 2 s before the read in which a write counts as racy. The two times
  // differ by 5 ns, so a mix-up of the fields cannot pass as equal.
  entry.stamp = {.volume = 7, .idLow = 1234, .idHigh = 0, .size = 4096,
                 .modifiedNs = kReadAt - 3600 * kSecond, .changedNs = kReadAt - 3600 * kSecond + 5};
  entry.readAtNs = kReadAt;
  return entry;
}

// One entry's situation: its record, its file now, the list and the clock.
struct Situation {
  RecordEntry recorded = Recorded();
  // Built apart from `recorded`, so a case that changes one side makes a mismatch. The racy cases
  // must set both sides alike, or they would end as kModified or kChanged.
  platform::FileStamp now = Recorded().stamp;
  EntryKeys keys = kKeys;
  std::int64_t nowNs = kReadAt + 86400 * kSecond;  // a day later
  std::int64_t fullEveryDays = 30;
  bool noRecord = false;
  bool noStamp = false;
};

TEST(QuickTrustTest, DecisionTable) {
  struct Case {
    const char* name;
    void (*change)(Situation&);
    ReadReason expected;
  };
  using S = Situation;
  // Each row changes the trusted default just enough for one reason, and some sit right at a
  // limit. A change exactly 2 s before the read is racy, one a nanosecond older is trusted. With
  // 30 days, an age of 15 days less 1 ns is trusted whatever the keys, and 30 days is due; ages
  // between depend on the entry, so no row uses them. A read time ahead of the clock is due as
  // well. An interval of 0 is decided before the missing record.
  const Case cases[] = {
      {"untouched", [](S&) {}, ReadReason::kTrusted},
      {"untouched, read a moment ago", [](S& s) { s.nowNs = kReadAt + 1; }, ReadReason::kTrusted},
      {"no record at all", [](S& s) { s.noRecord = true; }, ReadReason::kNoRecord},
      {"an empty record entry", [](S& s) { s.recorded = {}; }, ReadReason::kNoRecord},
      {"the entry speaks for another path", [](S& s) { s.keys.path = 12; }, ReadReason::kNoRecord},
      {"the list's digest changed", [](S& s) { s.keys.line = 23; }, ReadReason::kDigestChanged},
      {"the file cannot be looked up", [](S& s) { s.noStamp = true; }, ReadReason::kNoStamp},
      {"another volume", [](S& s) { s.now.volume = 8; }, ReadReason::kOtherFile},
      {"another file ID (a file renamed over it)", [](S& s) { s.now.idLow = 1235; }, ReadReason::kOtherFile},
      {"another file ID, high half", [](S& s) { s.now.idHigh = 1; }, ReadReason::kOtherFile},
      {"the size changed", [](S& s) { s.now.size = 4095; }, ReadReason::kSizeChanged},
      {"modified a nanosecond later", [](S& s) { s.now.modifiedNs += 1; }, ReadReason::kModified},
      {"modification time set back", [](S& s) { s.now.modifiedNs -= kSecond; }, ReadReason::kModified},
      {"only the change time moved (content put back with its times)", [](S& s) { s.now.changedNs += 1; },
       ReadReason::kChanged},
      // The stamp is the same, but the write may share the tick of the read.
      {"written in the second of the read",
       [](S& s) { s.recorded.stamp.modifiedNs = s.recorded.stamp.changedNs = s.now.modifiedNs = s.now.changedNs =
                      kReadAt - kSecond / 2; },
       ReadReason::kRacy},
      {"changed 2 s before the read",
       [](S& s) { s.recorded.stamp.changedNs = s.now.changedNs = kReadAt - 2 * kSecond; }, ReadReason::kRacy},
      {"modified after the read began",
       [](S& s) { s.recorded.stamp.modifiedNs = s.now.modifiedNs = kReadAt + 1; }, ReadReason::kRacy},
      {"changed just over 2 s before the read",
       [](S& s) { s.recorded.stamp.changedNs = s.now.changedNs = kReadAt - 2 * kSecond - 1; }, ReadReason::kTrusted},
      {"read a full interval ago", [](S& s) { s.nowNs = kReadAt + 30 * 86400 * kSecond; }, ReadReason::kDue},
      {"read long ago", [](S& s) { s.nowNs = kReadAt + 400 * 86400 * kSecond; }, ReadReason::kDue},
      {"read less than half an interval ago", [](S& s) { s.nowNs = kReadAt + 15 * 86400 * kSecond - 1; },
       ReadReason::kTrusted},
      {"the clock went back before the read", [](S& s) { s.nowNs = kReadAt - 1; }, ReadReason::kDue},
      {"an interval of 0", [](S& s) { s.fullEveryDays = 0; }, ReadReason::kAlwaysRead},
      {"an interval of 0 and no record", [](S& s) { s.fullEveryDays = 0, s.noRecord = true; },
       ReadReason::kAlwaysRead},
  };
  for (const Case& c : cases) {
    Situation s;
    c.change(s);
    // A null pointer is how DecideRead is told that there is no record or no stamp.
    const ReadReason reason = DecideRead(s.noRecord ? nullptr : &s.recorded, s.keys, s.noStamp ? nullptr : &s.now,
                                         s.nowNs, TrustPolicy {s.fullEveryDays});
    // Narrowed unit by unit just for the failure message; the comparison uses the reason itself.
    const std::u16string_view text = ReadReasonText(reason);
    EXPECT_EQ(reason, c.expected) << c.name << ": " << std::string(text.begin(), text.end());
  }
}

// Files read together fall due over the second half of the interval, not on
// one run, and never later than the interval.
TEST(QuickTrustTest, FullReadsAreSpreadOverTheSecondHalfOfTheInterval) {
  constexpr std::int64_t kDays = 30;
  std::int64_t earliest = INT64_MAX;
  std::int64_t latest = 0;
  int firstHalfOfSpread = 0;
  for (std::uint64_t i = 1; i <= 1000; ++i) {
    RecordEntry entry = Recorded();
    // The entries differ in their keys alone, so any spread in the due ages must come from the
    // keys. Counting from 1 keeps both keys from being 0.
    entry.keys = {i, i * 7919};
    const std::int64_t due = DueAgeNs(entry, kDays);
    earliest = std::min(earliest, due);
    latest = std::max(latest, due);
    // Due ages run from 15 to 30 days, so three quarters of the interval, 22.5 days, is the middle
    // of that range.
    if (due < kDays * kNsPerDay * 3 / 4) ++firstHalfOfSpread;
  }
  EXPECT_GE(earliest, kDays * kNsPerDay / 2);
  EXPECT_LE(latest, kDays * kNsPerDay);
  EXPECT_LT(latest - earliest, kDays * kNsPerDay / 2 + 1);
  // At least 12 of the 15 possible days must be covered; due ages bunched in one part of the range
  // would meet the limits above and still fail here.
  EXPECT_GT(latest - earliest, kDays * kNsPerDay * 2 / 5);
  // An even spread puts about 500 of the 1000 entries below the middle. The wide margin of 150
  // either way allows for uneven keys but not for a clear lean to one side.
  EXPECT_GT(firstHalfOfSpread, 350);
  EXPECT_LT(firstHalfOfSpread, 650);
}

}  // namespace
}  // namespace orvex::quick
