// Fuzz target: a patterns file's bytes, each pattern compiled with letter case
// kept and ignored and matched against paths made of the same lines.
// Run: cmake --preset linux-fuzz && cmake --build --preset linux-fuzz &&
//      build/linux-fuzz/tests/fuzz/path_pattern_fuzz tests/fuzz/corpus/path_pattern
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "select/path_pattern.h"

namespace {

std::u16string AsciiCapitals(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
  }
  return folded;
}

// A pattern with no wildcard letters and no trailing separator names a path:
// its own text.
bool NamesItself(std::u16string_view pattern) {
  return pattern.find_first_of(u"*?[") == std::u16string_view::npos && pattern.back() != u'/' &&
         pattern.back() != u'\\';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<orvex::select::PatternLine> lines;
  if (!orvex::select::ReadPatternLines(std::string_view(reinterpret_cast<const char*>(data), size), lines)) return 0;
  for (const orvex::select::CaseFold fold : {orvex::select::CaseFold {nullptr}, &AsciiCapitals}) {
    for (const orvex::select::PatternLine& line : lines) {
      if (line.pattern.empty()) __builtin_trap();  // blank lines are skipped
      orvex::select::PathFilter filter(fold);
      if (filter.Add(line.pattern)) continue;
      if (NamesItself(line.pattern) && !filter.Matches(line.pattern)) __builtin_trap();
      for (const orvex::select::PatternLine& other : lines) (void)filter.Matches(other.pattern);
    }
  }
  return 0;
}
