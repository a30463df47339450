// What the result log keeps besides its visible text: one record per block
// written, so that the View filters can redraw the log, and the rules of the
// log's size limit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvex::app {

struct ResultRecord {
  std::u16string text;  // several lines joined by CR LF, none after the last
  bool isInfo = false;  // start-up text, run headers and footers, summaries
  bool isOk = false;
  bool isBroken = false;
  bool isNotFound = false;
};

// The View menu's choices; the values are those the settings and commands use.
enum class ViewFilter : std::int32_t { kAll = 0, kOkOnly = 1, kBrokenOnly = 2, kNotFoundOnly = 3 };

[[nodiscard]] bool IsShown(const ResultRecord& record, ViewFilter filter) noexcept;

// The records shown under `filter`, each followed by CR LF, as one text, held
// to the log's limit the way appending holds it: past the limit the warning
// ends the text and `warned` is set.
[[nodiscard]] std::u16string FilteredLogText(const std::vector<ResultRecord>& records, ViewFilter filter,
                                             bool& warned);

// The log's initial text cut at every comma: an empty piece between two
// commas stays, a comma at the very end adds no empty piece, and an empty
// text gives none.
[[nodiscard]] std::vector<std::u16string> InitialLogPieces(std::u16string_view text);

// The memo stops taking lines at 30 Mi characters, 2 Mi short of the control's
// own limit, so that the one warning always fits.
inline constexpr std::int32_t kMemoTextLimit = 0x2000000;
inline constexpr std::int32_t kLogWarnLength = 0x1E00000;
inline constexpr std::u16string_view kLogLimitWarning =
    u"\r\n[WARNING] ログが上限に近づいています。結果を保存してから再実行してください。\r\n";

enum class AppendAction { kAppend, kWarn, kDrop };

// What an append does to a memo of `length` characters: append the line below
// the limit; at or above it, write the warning once, then drop lines.
[[nodiscard]] AppendAction ActionForAppend(std::int32_t length, bool warned) noexcept;

}  // namespace orvex::app
