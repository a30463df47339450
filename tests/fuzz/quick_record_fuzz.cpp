// Fuzz target: reading a quick check's record back, over arbitrary bytes.
// Run: cmake --preset linux-fuzz && cmake --build --preset linux-fuzz &&
//      build/linux-fuzz/tests/fuzz/quick_record_fuzz tests/fuzz/corpus/quick_record
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quick/record_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  orvex::quick::QuickRecord record;
  const auto state = orvex::quick::ParseRecord(bytes, u"/games/Alpha", u"/games/Alpha/list.txt", record);
  // Invariants: a refused record gives nothing; a taken one is exactly the
  // bytes it was read from, so nothing in it went unchecked.
  if (state != orvex::quick::RecordState::kUsable) {
    if (!record.entries.empty() || !record.baseFolder.empty()) __builtin_trap();
    return 0;
  }
  const std::vector<std::uint8_t> again = orvex::quick::EncodeRecord(record);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
  return 0;
}
