// Fuzz target: a text table over arbitrary bytes, in both languages.
// Run: cmake --preset linux-fuzz && cmake --build --preset linux-fuzz &&
//      build/linux-fuzz/tests/fuzz/text_table_fuzz tests/fuzz/corpus/text_table
#include <cstddef>
#include <cstdint>

#include "config/text_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using orvex::config::TextTable;
  TextTable english;
  english.language = u"en";
  english.LoadBytes({data, size});
  TextTable japanese;
  japanese.LoadBytes({data, size});
  // Invariants: keys hold no "=" and end in no space; the "[jp]" overlay only
  // adds or replaces, so every English key is there in Japanese too.
  for (const auto& [key, text] : english.texts) {
    if (key.find(u'=') != std::u16string::npos) __builtin_trap();
    if (!key.empty() && key.back() == u' ') __builtin_trap();
    if (!japanese.texts.contains(key)) __builtin_trap();
  }
  if (japanese.texts.size() < english.texts.size()) __builtin_trap();
  return 0;
}
