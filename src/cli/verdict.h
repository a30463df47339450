// The one plain sentence that ends a verify or repair run on the console and
// says what its counts mean for the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "repair/repair_text.h"
#include "verify/report_text.h"

namespace orvex::cli {

// 16106 as "16,106".
[[nodiscard]] std::string GroupedNumber(std::uint64_t value);

// What a verify run found besides the listed files' counts.
struct VerifyFacts {
  std::size_t extraFiles = 0;   // files --extra found that the list does not name
  bool strict = false;          // those extra files fail the run
  std::u16string baseFolder;    // named when none of the listed files is there
};

// "All 16,106 files are intact." / "2 files are broken and 1 is missing: run
// `orvex repair` with a source to put them back."
[[nodiscard]] std::string VerifyVerdict(const verify::VerifySummary& summary, const VerifyFacts& facts);

// What a repair run (or a dry run) did and what is left, from the files as
// they are afterwards and the entries that needed repair. The reasons for
// what was not put back are "above", or in the report when it took the lines'
// place (--json -).
[[nodiscard]] std::string RepairVerdict(const verify::VerifySummary& after, const repair::RepairCounts& repairs,
                                        bool dryRun, bool reasonsInReport = false);

}  // namespace orvex::cli
