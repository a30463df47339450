// The one plain sentence that ends a verify or repair run on the console and
// says what its counts mean for the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "repair/repair_text.h"
#include "verify/report_text.h"

namespace orvex::cli {

// 16106 as "16,106".
[[nodiscard]] std::string GroupedNumber(std::uint64_t value);

// "All 16,106 files are intact." / "2 files are broken and 1 is missing: run
// `orvex repair` with a source to put them back." `extraFailing` counts the
// extra files that fail a --strict run.
[[nodiscard]] std::string VerifyVerdict(const verify::VerifySummary& summary, std::size_t extraFailing);

// What a repair run (or a dry run) did and what is left, from the files as
// they are afterwards and the entries that needed repair.
[[nodiscard]] std::string RepairVerdict(const verify::VerifySummary& after, const repair::RepairCounts& repairs,
                                        bool dryRun);

}  // namespace orvex::cli
