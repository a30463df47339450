// The texts of a verify run in the window: the header and footer lines, the
// time stamps, the progress label and the bars' thousandths. Pure functions,
// so both builds test them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/frame/fixed_texts.h"

namespace orvex::app {

// "YYYY-MM-DD hh:mm:ss".
[[nodiscard]] std::u16string FormatTimestamp(const LocalTime& time);

// "S.mmm sec".
[[nodiscard]] std::u16string ElapsedText(std::uint64_t milliseconds);

// done / total in thousandths, truncated and kept within 0 to 1000; 0 for an empty total.
[[nodiscard]] std::int32_t Permille(std::uint64_t done, std::uint64_t total) noexcept;

// The label holds at most 255 characters: a longer text keeps the end of the
// path behind "...", never splitting a surrogate pair.
inline constexpr std::size_t kLabelTextLimit = 255;
// "n/total : path".
[[nodiscard]] std::u16string FileStartLabel(std::int32_t number, std::int32_t total, std::u16string_view path);
// "n/total : path : doneKB/totalKB" with the byte counts divided by 1024.
[[nodiscard]] std::u16string FileProgressLabel(std::int32_t number, std::int32_t total, std::u16string_view path,
                                               std::uint64_t bytesDone, std::uint64_t bytesTotal);
// "done / totalKB" for the status bar.
[[nodiscard]] std::u16string ByteCountText(std::uint64_t bytesDone, std::uint64_t bytesTotal);
// "12 files, 1468006KB" under the question before a run that would download files.
[[nodiscard]] std::u16string CloudOnlyCountText(std::size_t files, std::uint64_t bytes);

struct RunHeader {
  std::u16string modeText;     // the first two lines, from the message table
  std::u16string compareText;
  std::u16string startTime;    // FormatTimestamp
  std::size_t fileCount = 0;
  std::u16string iniPath;
  bool packOpen = false;
  std::u16string listPath;
  std::u16string fontName;
  std::int32_t fontSize = 0;
  bool showOkFiles = true;
};

// The twelve lines that open a run, blank lines included.
[[nodiscard]] std::vector<std::u16string> RunHeaderLines(const RunHeader& header);

// The five lines that close a run: blank, the done text, "[End]", "[Time]", blank.
[[nodiscard]] std::vector<std::u16string> RunFooterLines(std::u16string_view doneText, std::u16string_view endTime,
                                                         std::uint64_t elapsedMilliseconds);

}  // namespace orvex::app
