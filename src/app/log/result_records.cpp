// Record filtering, the initial log pieces and the log-limit rule.
#include "app/log/result_records.h"

#include <algorithm>
#include <cstdint>

#include "verify/report_text.h"

namespace orvex::app {

// Answers from an unpacked record; ResultRecords::Shown gives the same answers from the stored
// bits, so a change to one filter rule belongs in both.
bool IsShown(const ResultRecord& record, ViewFilter filter) noexcept {
  switch (filter) {
    case ViewFilter::kAll: return true;
    case ViewFilter::kOkOnly: return record.isOk;
    case ViewFilter::kBrokenOnly: return record.isBroken;
    case ViewFilter::kNotFoundOnly: return record.isNotFound;
  }
  return false;
}

void ResultRecords::push_back(const ResultRecord& record) {
  std::u16string_view text = record.text;
  auto kind = static_cast<std::uint8_t>((record.isInfo ? kInfo : 0) | (record.isOk ? kOk : 0) |
                                        (record.isBroken ? kBroken : 0) | (record.isNotFound ? kNotFound : 0));
  // The prefix is dropped only where kOkLine can record it: an OK record with such a line gets
  // kind 2 + 16 = 18, while an OK record with other text is stored whole as 2.
  if (record.isOk && text.starts_with(verify::kOkLinePrefix)) {
    text.remove_prefix(verify::kOkLinePrefix.size());
    kind |= kOkLine;
  }
  // Both containers grow together, since one index finds a record's text and its kind.
  texts_.Add(text);
  kinds_.push_back(kind);
}

void ResultRecords::clear() noexcept {
  texts_.Clear();
  kinds_.clear();
}

// The index is not checked and must be below size(); the text is rebuilt on each call.
ResultRecord ResultRecords::operator[](std::size_t index) const {
  const std::uint8_t kind = kinds_[index];
  ResultRecord record {.text = {},
                       .isInfo = (kind & kInfo) != 0,
                       .isOk = (kind & kOk) != 0,
                       .isBroken = (kind & kBroken) != 0,
                       .isNotFound = (kind & kNotFound) != 0};
  AppendText(index, record.text);
  return record;
}

// Reads the kind byte alone, so filtering unpacks no text. A record with only isInfo set appears
// under kAll and no other filter.
bool ResultRecords::Shown(std::size_t index, ViewFilter filter) const noexcept {
  const std::uint8_t kind = kinds_[index];
  switch (filter) {
    case ViewFilter::kAll: return true;
    case ViewFilter::kOkOnly: return (kind & kOk) != 0;
    case ViewFilter::kBrokenOnly: return (kind & kBroken) != 0;
    case ViewFilter::kNotFoundOnly: return (kind & kNotFound) != 0;
  }
  return false;
}

void ResultRecords::AppendText(std::size_t index, std::u16string& out) const {
  // Puts back the prefix that push_back cut off.
  if ((kinds_[index] & kOkLine) != 0) out += verify::kOkLinePrefix;
  texts_.AppendTo(index, out);
}

std::u16string FilteredLogText(const ResultRecords& records, ViewFilter filter, bool& warned) {
  std::u16string text;
  warned = false;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!records.Shown(i, filter)) continue;
    // The length is tested before the record is added, so one that starts below the limit goes in
    // whole even if it ends above it. The clamp keeps the cast in range.
    if (ActionForAppend(static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX)), warned) !=
        AppendAction::kAppend) {
      warned = true;
      text += kLogLimitWarning;
      break;
    }
    records.AppendText(i, text);
    text += u"\r\n";
  }
  return text;
}

std::vector<std::u16string> InitialLogPieces(std::u16string_view text) {
  std::vector<std::u16string> pieces;
  std::size_t start = 0;
  // For "a,,b," the pieces are "a", "" and "b"; start then equals the size, 5, and the loop ends.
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

// Keeps no state: the caller must set its flag after kWarn, or the warning repeats.
AppendAction ActionForAppend(std::int32_t length, bool warned) noexcept {
  if (length < kLogWarnLength) return AppendAction::kAppend;
  return warned ? AppendAction::kDrop : AppendAction::kWarn;
}

}  // namespace orvex::app
