// Joining the needed spans of a pack, and the plan's words.
#include "web/fetch_plan.h"

#include <algorithm>
#include <cstdio>

namespace orvex::web {
namespace {

// Turns the stored parts a repair needs into byte ranges worth a request each, and words the cost
// for the user. The parts are sorted and swept once, each one either extending the last span or
// opening a new one. SpanBytes totals such spans, and PlanLine puts a total into a sentence.
constexpr std::uint64_t kLargestJoinedGap = 64 * 1024;
constexpr std::uint64_t kGapShareDivisor = 20;  // all joined gaps within 5% of the needed bytes

}  // namespace

std::vector<ByteSpan> JoinSpans(std::vector<StoredBytes> needed) {
  std::erase_if(needed, [](const StoredBytes& part) { return part.size == 0; });
  std::sort(needed.begin(), needed.end(),
            [](const StoredBytes& a, const StoredBytes& b) { return a.offset < b.offset; });
  std::uint64_t neededBytes = 0;
  for (const StoredBytes& part : needed) neededBytes += part.size;
  // Fixed before the sweep and spent from the lowest offset up: 1,000,000 needed bytes allow
  // 50,000 bytes of gaps, so a first gap of 30,000 is joined and a second one of 30,000 opens a
  // new span.
  const std::uint64_t gapBudget = neededBytes / kGapShareDivisor;
  std::uint64_t gapsJoined = 0;
  std::vector<ByteSpan> spans;
  for (const StoredBytes& part : needed) {
    // The size is at least 1 here because empty parts were erased; a zero would put `last` before
    // the offset.
    const std::uint64_t last = part.offset + part.size - 1;
    if (!spans.empty()) {
      ByteSpan& previous = spans.back();
      const std::uint64_t end = *previous.last + 1;
      if (part.offset <= end) {
        // A part lying wholly inside the previous span must not shorten it, hence the max.
        previous.last = std::max(*previous.last, last);
        continue;
      }
      const std::uint64_t gap = part.offset - end;
      if (gap <= kLargestJoinedGap && gapsJoined + gap <= gapBudget) {
        gapsJoined += gap;
        previous.last = last;
        continue;
      }
    }
    spans.push_back({part.offset, last});
  }
  return spans;
}

std::uint64_t SpanBytes(const std::vector<ByteSpan>& spans) {
  std::uint64_t bytes = 0;
  for (const ByteSpan& span : spans) bytes += *span.last - span.first + 1;
  return bytes;
}

std::string SizeText(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  // Stops at the last unit, so anything larger stays in TiB. For 1,572,864 bytes the value goes
  // from 1536.0 to 1.5, which reads "1.5 MiB".
  while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string PlanLine(std::size_t files, std::uint64_t bytes, const std::string& host) {
  return std::to_string(files) + (files == 1 ? " file" : " files") + " to put back, " + SizeText(bytes) +
         " to download from " + host;
}

}  // namespace orvex::web
