// Fuzz target: reading a JSON report back, over arbitrary bytes.
// Run: cmake --preset linux-fuzz && cmake --build --preset linux-fuzz &&
//      build/linux-fuzz/tests/fuzz/report_read_fuzz tests/fuzz/corpus/report_read
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "report/json_report.h"
#include "report/report_read.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<orvex::verify::FileResult> results;
  const bool ok =
      orvex::report::ParseReportResults(std::string_view(reinterpret_cast<const char*>(data), size), results);
  // Invariants: a refused report gives nothing; a taken one has no empty path
  // and files that are missing or unreadable carry no digest.
  if (!ok && !results.empty()) __builtin_trap();
  for (const auto& result : results) {
    if (result.relativePath.empty()) __builtin_trap();
    if (!result.readThrough && !result.actualDigest.empty()) __builtin_trap();
    if (orvex::report::JsonStatus(result).empty()) __builtin_trap();
  }
  return 0;
}
