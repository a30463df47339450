// Frames in the stand-in libzstd.dll's format (8-byte little-endian content
// size, all ones when not recorded, then the content as is).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace orvex::compress::test {

inline constexpr std::uint64_t kSizeNotRecorded = ~std::uint64_t {0};

inline std::vector<std::uint8_t> StandInFrame(std::uint64_t recordedSize, std::string_view content) {
  std::vector<std::uint8_t> frame;
  for (int i = 0; i < 8; ++i) frame.push_back(static_cast<std::uint8_t>(recordedSize >> (8 * i)));
  frame.insert(frame.end(), content.begin(), content.end());
  return frame;
}

}  // namespace orvex::compress::test
