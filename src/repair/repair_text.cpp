// Repair lines and the "[Repair]" summary.
#include "repair/repair_text.h"

#include "text/utf.h"

namespace orvex::repair {
namespace {

std::u16string Number(int value) { return text::Ascii(std::to_string(value)); }

}  // namespace

std::u16string ReasonText(const RepairResult& result) {
  switch (result.outcome) {
    case RepairOutcome::kRepaired:
    case RepairOutcome::kWouldRepair: return u"";
    // A reason given with the result wins; the fixed text is only the fallback for an empty one.
    case RepairOutcome::kNoSource: return result.reason.empty() ? u"no source file" : text::Utf8ToUtf16(result.reason);
    case RepairOutcome::kSourceDiffers: return u"the source differs from the list";
    case RepairOutcome::kLeavesFolder: return u"the path leaves the folder";
    case RepairOutcome::kSourceUnreadable: return u"cannot read the source: " + text::Utf8ToUtf16(result.reason);
    case RepairOutcome::kCannotWrite: return u"cannot write: " + text::Utf8ToUtf16(result.reason);
    case RepairOutcome::kCancelled: return u"cancelled";
    // RepairLines and OutcomeName still give this outcome as not repaired, so this text is what
    // tells the reader that the file was put back after all.
    case RepairOutcome::kOtherEntryWrote: return u"another entry of the list names this file and put it back";
  }
  // Reached only by a value that no case names. The switch has no default, so compilers can warn
  // when a new outcome lacks its case.
  return u"";
}

// Every outcome but the two tested here falls to the last return, so a new kind of success needs
// its own test, here and in OutcomeName.
std::vector<std::u16string> RepairLines(const std::u16string& path, const RepairResult& result) {
  if (result.outcome == RepairOutcome::kRepaired) return {u"[REPAIRED]  " + path};
  if (result.outcome == RepairOutcome::kWouldRepair) return {u"[WOULD REPAIR] " + path};
  return {u"[NOT REPAIRED] " + path, u"  " + ReasonText(result)};
}

std::string_view OutcomeName(const RepairResult& result) {
  if (result.outcome == RepairOutcome::kRepaired) return "repaired";
  if (result.outcome == RepairOutcome::kWouldRepair) return "would repair";
  return "not repaired";
}

std::u16string RepairSummaryLine(const RepairCounts& counts, bool dryRun) {
  // The wording follows the caller's flag, not the outcomes counted, so the flag must match the
  // run. Counts of 3 and 1 give "3 would be repaired, 1 not repaired" in a dry run.
  if (dryRun) {
    return u"[Repair] " + Number(counts.repaired) + u" would be repaired, " + Number(counts.notRepaired) +
           u" not repaired (dry run: nothing written)";
  }
  return u"[Repair] " + Number(counts.repaired) + u" repaired, " + Number(counts.notRepaired) + u" not repaired";
}

}  // namespace orvex::repair
