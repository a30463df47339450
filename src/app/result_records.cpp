// Record filtering, the initial log pieces and the log-limit rule.
#include "app/result_records.h"

#include <algorithm>
#include <cstdint>

namespace orvex::app {

bool IsShown(const ResultRecord& record, ViewFilter filter) noexcept {
  switch (filter) {
    case ViewFilter::kAll: return true;
    case ViewFilter::kOkOnly: return record.isOk;
    case ViewFilter::kBrokenOnly: return record.isBroken;
    case ViewFilter::kNotFoundOnly: return record.isNotFound;
  }
  // Reached only by a value outside the enumerators, such as an integer 7 cast to ViewFilter; it
  // shows nothing.
  return false;
}

std::u16string FilteredLogText(const std::vector<ResultRecord>& records, ViewFilter filter, bool& warned) {
  std::u16string text;
  warned = false;
  for (const ResultRecord& record : records) {
    if (!IsShown(record, filter)) continue;
    // The size is capped at INT32_MAX before the cast, since a larger one could turn negative and
    // pass as below the limit. `warned` is still false here, so the answer is kAppend or kWarn,
    // and the warning is written once before the loop ends.
    if (ActionForAppend(static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX)), warned) !=
        AppendAction::kAppend) {
      warned = true;
      text += kLogLimitWarning;
      break;
    }
    text += record.text;
    text += u"\r\n";
  }
  return text;
}

std::vector<std::u16string> InitialLogPieces(std::u16string_view text) {
  std::vector<std::u16string> pieces;
  std::size_t start = 0;
  // For "a,,b," the pieces are "a", "" and "b"; the last comma leaves start equal to the size,
  // which ends the loop before an empty piece is added.
  while (start < text.size()) {
    const std::size_t comma = text.find(u',', start);
    if (comma == std::u16string_view::npos) {
      pieces.emplace_back(text.substr(start));
      break;
    }
    pieces.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return pieces;
}

// A length of 31457279 still appends; 31457280 warns or drops. The caller must set its own flag
// after kWarn, or the warning repeats.
AppendAction ActionForAppend(std::int32_t length, bool warned) noexcept {
  if (length < kLogWarnLength) return AppendAction::kAppend;
  return warned ? AppendAction::kDrop : AppendAction::kWarn;
}

}  // namespace orvex::app
