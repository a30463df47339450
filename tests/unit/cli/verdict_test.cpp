// The sentence that ends a verify or repair run: singular and plural, the
// mix of broken and missing files, extra files with and without --strict,
// none of the files there, dry runs, reasons in a report, and numbers with
// thousands separators.
#include <gtest/gtest.h>

#include "cli/verdict.h"

namespace orvex::cli {
namespace {

// Checks the closing sentences against tables that pair the counts and circumstances of a run with
// the exact text expected. This helper builds the counts in the order ok, broken, missing, and the
// tables pass them to VerifyVerdict or RepairVerdict together with the facts of the run. No files
// are touched, so a change of wording needs only its table row changed.
verify::VerifySummary Summary(int ok, int broken, int missing) { return {ok, broken, missing}; }

TEST(Verdict, NumbersAreGroupedByThousands) {
  // Covers both sides of the first separator, 999 and 1000, and the largest 64-bit value, whose 20
  // digits leave a leading group of two.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {16106, "16,106"}, {1234567, "1,234,567"},
      {18446744073709551615u, "18,446,744,073,709,551,615"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(GroupedNumber(value), text);
}

TEST(Verdict, VerifyRuns) {
  struct Case {
    verify::VerifySummary summary;
    VerifyFacts facts;
    const char* sentence;
  };
  // The facts are the number of extra files, whether --strict is on, and the base folder. Broken
  // files take precedence: with 1 broken and 2 extra files under --strict, the sentence names only
  // the broken one. The question about the folder is expected where ok and broken are both 0; with
  // 0 ok, 1 broken and 1,200 missing, the usual advice to repair is given.
  const Case cases[] = {
      {Summary(16106, 0, 0), {}, "All 16,106 files are intact."},
      {Summary(1, 0, 0), {}, "The listed file is intact."},
      {Summary(16103, 2, 1), {}, "2 files are broken and 1 is missing: run `orvex repair` with a source to put them back."},
      {Summary(5, 1, 0), {}, "1 file is broken: run `orvex repair` with a source to put it back."},
      {Summary(3, 1, 3), {}, "1 file is broken and 3 are missing: run `orvex repair` with a source to put them back."},
      {Summary(4, 0, 0), {2, true}, "All 4 files are intact, but 2 files are not in the list."},
      {Summary(4, 0, 0), {1, true}, "All 4 files are intact, but 1 file is not in the list."},
      {Summary(3, 1, 0), {2, true}, "1 file is broken: run `orvex repair` with a source to put it back."},
      // --extra without --strict: the extra files are named, the run passes.
      {Summary(16106, 0, 0), {3, false}, "All 16,106 files are intact; 3 files are not in the list (the [EXTRA] lines)."},
      {Summary(1, 0, 0), {1, false}, "The listed file is intact; 1 file is not in the list (the [EXTRA] lines)."},
      // None of the files there: the base folder is asked about.
      {Summary(0, 0, 5249), {0, false, u"games\\inst"},
       "None of the 5,249 files is in the base folder 'games\\inst': is that the right folder? Name another with "
       "--base DIR, or run `orvex repair` with a source to put them back."},
      {Summary(0, 0, 1), {0, false, u"x"},
       "The listed file is not in the base folder 'x': is that the right folder? Name another with --base DIR, or "
       "run `orvex repair` with a source to put it back."},
      {Summary(0, 1, 1200), {}, "1 file is broken and 1,200 are missing: run `orvex repair` with a source to put them back."},
  };
  for (const Case& c : cases) EXPECT_EQ(VerifyVerdict(c.summary, c.facts), c.sentence);
}

TEST(Verdict, RepairRuns) {
  struct Case {
    // Counts taken after the run. A dry run changes nothing, so there they still include the files
    // that could be put back.
    verify::VerifySummary after;
    repair::RepairCounts repairs;
    bool dryRun;
    const char* sentence;
    // Stands last with a default, so that only the rows for a JSON run have to give it.
    bool reasonsInReport = false;
  };
  // `repairs` holds the files put back, then those that failed. For {10, 1, 1} with {3, 2}, the 3
  // are already among the 10 intact files, and the 2 failures are the 1 broken and the 1 missing.
  // In the dry run of {8, 1, 1} with {2, 0}, the same 2 files are still counted as broken and
  // missing but can be repaired, so the sentence asks for a real run.
  const Case cases[] = {
      {Summary(16106, 0, 0), {0, 0}, false, "All 16,106 files are intact; nothing needed repair."},
      {Summary(16106, 0, 0), {3, 0}, false, "All 16,106 files are intact now: 3 were put back."},
      {Summary(2, 0, 0), {1, 0}, false, "All 2 files are intact now: 1 was put back."},
      {Summary(10, 1, 1), {3, 2}, false,
       "3 files were put back, but 1 file is still broken and 1 is still missing: see the reasons above."},
      {Summary(10, 0, 2), {0, 2}, false, "2 files are still missing: see the reasons above."},
      {Summary(10, 0, 0), {0, 0}, true, "All 10 files are intact; nothing needs repair."},
      {Summary(8, 1, 1), {2, 0}, true, "2 files can be put back from the source: run again without --dry-run."},
      {Summary(8, 1, 1), {1, 1}, true, "1 file can be put back and 1 cannot: see the reasons above."},
      {Summary(8, 0, 2), {0, 2}, true, "2 files cannot be put back: see the reasons above."},
      // --json -: the reasons are in the report, no lines above.
      {Summary(10, 0, 2), {0, 2}, false, "2 files are still missing: see the reasons in the report.", true},
      {Summary(8, 1, 1), {1, 1}, true, "1 file can be put back and 1 cannot: see the reasons in the report.", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RepairVerdict(c.after, c.repairs, c.dryRun, c.reasonsInReport), c.sentence);
  }
}

}  // namespace
}  // namespace orvex::cli
