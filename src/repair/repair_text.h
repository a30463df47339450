// The lines a repair adds to the console output and the window's log, and its
// summary line; shared by both front ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "repair/entry_repair.h"

namespace orvex::repair {

// Counts of the entries that needed repair.
struct RepairCounts {
  int repaired = 0;
  int notRepaired = 0;
  void Count(const RepairResult& result) noexcept { result.Repaired() ? ++repaired : ++notRepaired; }
};

// "[REPAIRED]  path" (a dry run: "[WOULD REPAIR] path"), or "[NOT REPAIRED] path"
// and one indented line with the reason.
[[nodiscard]] std::vector<std::u16string> RepairLines(const std::u16string& path, const RepairResult& result);

// Why an entry was not repaired ("no source file", "cannot write: ..."); empty when it was.
[[nodiscard]] std::u16string ReasonText(const RepairResult& result);

// "repaired", "would repair" or "not repaired", for reports read by programs.
[[nodiscard]] std::string_view OutcomeName(const RepairResult& result);

// "[Repair] N repaired, M not repaired"; a dry run says what would be.
[[nodiscard]] std::u16string RepairSummaryLine(const RepairCounts& counts, bool dryRun);

}  // namespace orvex::repair
