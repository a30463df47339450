// The comparison of a verify run's per-file results with an earlier run's:
// the "[Compare]" lines that the window and the console both show.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "verify/entry_verify.h"

namespace orvex::tools {

inline constexpr std::u16string_view kNothingToCompare = u"[Compare] No previous results to compare.";

// "OK", "Broken" (an unreadable file too) or "Not Found".
[[nodiscard]] std::u16string_view CompareStatusText(const verify::FileResult& result) noexcept;

// From "[Compare] Comparing current results with previous run..." to
// "[Compare] Done (simple comparison).": in `current`'s order a line for each
// path whose status changed ("PATH: BEFORE -> NOW"), then the paths only
// `current` has ("PATH: new in the list"), then in `previous`'s order those
// only `previous` has ("PATH: no longer in the list"), then the counts of
// those lines and of the paths whose status stayed. Paths are matched as this
// platform's file systems match names, "/" and "\" alike; a path listed twice
// counts once, by its first result.
[[nodiscard]] std::vector<std::u16string> CompareLines(std::span<const verify::FileResult> previous,
                                                       std::span<const verify::FileResult> current);

}  // namespace orvex::tools
