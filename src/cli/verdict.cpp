// Verdict sentences of the console's verify and repair runs.
#include "cli/verdict.h"

#include "text/utf.h"

namespace orvex::cli {
namespace {

// Builds the closing sentence of a verify or repair run from its counts. The small helpers return
// fragments that agree in number with their count and carry no full stop, and VerifyVerdict and
// RepairVerdict choose among them and add the ending. Both test their cases from the most
// particular to the most general and return at the first that fits, so the order of the tests is
// part of the meaning. Nothing is printed or kept here.
std::string Files(std::uint64_t count) { return GroupedNumber(count) + (count == 1 ? " file" : " files"); }

// "1 is" / "2 are", after a count.
std::string Is(std::uint64_t count) { return GroupedNumber(count) + (count == 1 ? " is" : " are"); }

// "1 was" / "2 were", after a count.
std::string Were(std::uint64_t count) { return GroupedNumber(count) + (count == 1 ? " was" : " were"); }

std::string FilesAre(std::uint64_t count) { return Files(count) + (count == 1 ? " is" : " are"); }

// Left without a full stop because callers go on differently: ".", "; nothing needs repair." or "
// now: 2 were put back.".
std::string AllIntact(const verify::VerifySummary& summary) {
  const auto total = static_cast<std::uint64_t>(summary.Total());
  return total == 1 ? "The listed file is intact" : "All " + Files(total) + " are intact";
}

// "2 files are broken and 1 is missing", with `still` after the verb.
std::string WhatFails(const verify::VerifySummary& summary, std::string_view still) {
  const auto broken = static_cast<std::uint64_t>(summary.brokenCount);
  const auto missing = static_cast<std::uint64_t>(summary.notFoundCount);
  // The gap carries the blanks on both sides, so an empty `still` leaves one blank and not two: "1
  // file is missing" against "1 file is still missing".
  const std::string gap = still.empty() ? " " : " " + std::string(still) + " ";
  // Expects at least one count above zero; with both at zero it would say "0 files are missing".
  // Both callers come here after AllOk() was false.
  if (broken == 0) return FilesAre(missing) + gap + "missing";
  const std::string text = FilesAre(broken) + gap + "broken";
  if (missing == 0) return text;
  return text + " and " + Is(missing) + gap + "missing";
}

std::string ThemOrIt(int count) { return count == 1 ? "it" : "them"; }

}  // namespace

std::string GroupedNumber(std::uint64_t value) {
  std::string digits = std::to_string(value);
  // Works from the right, so an inserted comma does not shift the places still to come: 1234567
  // becomes "1234,567" at 7, then "1,234,567" at 4, and stops at 1. Three digits or fewer stay as
  // they are.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string VerifyVerdict(const verify::VerifySummary& summary, const VerifyFacts& facts) {
  const int failing = summary.brokenCount + summary.notFoundCount;
  // None there at all: more likely the wrong folder than a wiped install.
  if (summary.notFoundCount > 0 && summary.notFoundCount == summary.Total()) {
    const std::string where = "the base folder '" + text::Utf16ToUtf8Escaped(facts.baseFolder) + "'";
    const std::string none = summary.notFoundCount == 1
                                 ? "The listed file is not in " + where
                                 : "None of the " + Files(static_cast<std::uint64_t>(failing)) + " is in " + where;
    return none + ": is that the right folder? Name another with --base DIR, or run `orvex repair` with a source "
                  "to put " + ThemOrIt(failing) + " back.";
  }
  // Must follow the test for a run that found none of the files, which is a failing run too and
  // would otherwise get the repair advice without the question about the folder.
  if (!summary.AllOk()) {
    return WhatFails(summary, "") + ": run `orvex repair` with a source to put " + ThemOrIt(failing) + " back.";
  }
  if (facts.extraFiles == 0) return AllIntact(summary) + ".";
  // With --strict the extra files fail the run, hence "but"; without it they are a remark after a
  // good result.
  if (facts.strict) return AllIntact(summary) + ", but " + FilesAre(facts.extraFiles) + " not in the list.";
  return AllIntact(summary) + "; " + FilesAre(facts.extraFiles) + " not in the list (the [EXTRA] lines).";
}

std::string RepairVerdict(const verify::VerifySummary& after, const repair::RepairCounts& repairs, bool dryRun,
                          bool reasonsInReport) {
  const std::string seeReasons = reasonsInReport ? "see the reasons in the report" : "see the reasons above";
  const auto fixed = static_cast<std::uint64_t>(repairs.repaired);
  const auto refused = static_cast<std::uint64_t>(repairs.notRepaired);
  // In a dry run the two counts mean what could and could not be put back. With 3 and 1 the
  // sentence is "3 files can be put back and 1 cannot: see the reasons above."
  if (dryRun) {
    if (fixed == 0 && refused == 0) return AllIntact(after) + "; nothing needs repair.";
    if (refused == 0) return Files(fixed) + " can be put back from the source: run again without --dry-run.";
    if (fixed == 0) return Files(refused) + " cannot be put back: " + seeReasons + ".";
    return Files(fixed) + " can be put back and " + GroupedNumber(refused) + " cannot: " + seeReasons + ".";
  }
  // After a real run the state of the files decides, not the count of refusals; the repair counts
  // add just how many were put back.
  if (after.AllOk()) {
    if (fixed == 0) return AllIntact(after) + "; nothing needed repair.";
    return AllIntact(after) + " now: " + Were(fixed) + " put back.";
  }
  // Starts with a count, so it can stand alone or follow "but": "2 files were put back, but 1 file
  // is still missing: see the reasons above."
  const std::string left = WhatFails(after, "still") + ": " + seeReasons + ".";
  if (fixed == 0) return left;
  return Files(fixed) + (fixed == 1 ? " was" : " were") + " put back, but " + left;
}

}  // namespace orvex::cli
