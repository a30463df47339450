// A verify run's JSON report read back into per-file results, so that a later
// run can be compared with it. A report is trusted whole or not at all: a
// file that is damaged, cut short or not a report of this program gives no
// results.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "verify/entry_verify.h"

namespace orvex::report {

// The report's files in its order, each with what the report keeps of it:
// path, status, the two digests and the size. False, with `results` empty,
// unless every part of the report is present and well formed and its counts
// agree with its files.
[[nodiscard]] bool ParseReportResults(std::string_view bytes, std::vector<verify::FileResult>& results);

using ReportFileSink = std::function<void(verify::FileResult&& result)>;

// The same with each file handed to `sink` as soon as it is read, so that
// none is held; a report found incomplete after some were handed over gives
// false, and what `sink` got is then to be dropped.
[[nodiscard]] bool ParseReportResults(std::string_view bytes, const ReportFileSink& sink);

// The same for the report in the file at `path`; false when it cannot be read.
[[nodiscard]] bool ReadReportResults(const std::u16string& path, std::vector<verify::FileResult>& results);

enum class ReportRead { kRead, kCannotRead, kNotAReport };

// The report in the file at `path`, read piece by piece and handed to `sink`
// file by file, so that neither the file nor its results are held whole. On
// kCannotRead `failureText`, when given, tells why.
[[nodiscard]] ReportRead ReadReportResults(const std::u16string& path, const ReportFileSink& sink,
                                           std::string* failureText = nullptr);

}  // namespace orvex::report
