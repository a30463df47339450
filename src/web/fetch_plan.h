// What a repair downloads: the byte spans of a pack that hold the needed
// entries, joined where a small gap costs less than another request, and the
// plan's sentence for the user.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "web/range_fetch.h"

namespace orvex::web {

struct StoredBytes {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// Joins gaps up to 64 KiB, as long as all joined gaps stay within 5% of the
// needed bytes; overlapping and repeated parts are fetched once. Empty parts
// are dropped. The spans come sorted.
[[nodiscard]] std::vector<ByteSpan> JoinSpans(std::vector<StoredBytes> needed);

// The bytes the spans cover.
[[nodiscard]] std::uint64_t SpanBytes(const std::vector<ByteSpan>& spans);

// 999 as "999 bytes", then KiB, MiB and GiB with one decimal: "41.2 MiB".
[[nodiscard]] std::string SizeText(std::uint64_t bytes);

// "3 files to put back, 41.2 MiB to download from cdn.example.com"
[[nodiscard]] std::string PlanLine(std::size_t files, std::uint64_t bytes, const std::string& host);

}  // namespace orvex::web
