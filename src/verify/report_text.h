// The result-log lines of one verified file and the run's summary line, shared
// by the window and the console front end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "verify/entry_verify.h"

namespace orvex::verify {

// What an OK file's line begins with, before its path.
inline constexpr std::u16string_view kOkLinePrefix = u"match : ";

struct VerifySummary {
  int okCount = 0;
  int brokenCount = 0;
  int notFoundCount = 0;

  void Count(const FileResult& result) noexcept;
  [[nodiscard]] int Total() const noexcept { return okCount + brokenCount + notFoundCount; }
  [[nodiscard]] bool AllOk() const noexcept { return brokenCount == 0 && notFoundCount == 0; }
};

// "match : path" for OK; four lines for Broken; two for Not Found. The two
// texts are the localized second lines.
[[nodiscard]] std::vector<std::u16string> FileResultLines(const FileResult& result,
                                                          std::u16string_view brokenText,
                                                          std::u16string_view notFoundText);

[[nodiscard]] std::u16string SummaryLine(const VerifySummary& summary, bool showOkFiles);

}  // namespace orvex::verify
