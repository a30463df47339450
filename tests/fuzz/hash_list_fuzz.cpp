// Fuzz target: the hashed-list parser over arbitrary bytes.
// Run: cmake --preset linux-fuzz && cmake --build --preset linux-fuzz &&
//      build/linux-fuzz/tests/fuzz/hash_list_fuzz tests/fuzz/corpus/hash_list
#include <cstddef>
#include <cstdint>

#include "verify/hash_list.h"
#include "verify/list_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvex::verify::HashList list;
  const bool ok = orvex::verify::ParseHashListBytes(list, {data, size});
  // Invariants: success means entries, and no entry path keeps a forward
  // slash or names a place outside the base folder.
  if (ok == list.entries.empty()) __builtin_trap();
  for (const auto& entry : list.entries) {
    if (entry.relativePath.find(u'/') != std::u16string::npos) __builtin_trap();
    if (orvex::verify::IsAbsoluteListName(entry.relativePath)) __builtin_trap();
  }
  return 0;
}
