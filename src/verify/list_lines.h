// A list file's bytes as text cut into numbered lines: the one way every list
// layout is decoded, so line numbers in messages count alike everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace orvex::verify {

// A UTF-8 byte order mark skipped, the text ended at the first zero byte (so a
// UTF-16 file yields next to nothing), invalid UTF-8 as U+FFFD. Throws
// std::bad_alloc when memory runs out.
[[nodiscard]] std::u16string DecodeListText(std::span<const std::uint8_t> bytes);

// Calls `onLine` with each line and its number from 1; lines end at CR LF, LF
// or a lone CR, and a last line needs no break.
void ForEachListLine(std::u16string_view text,
                     const std::function<void(std::u16string_view line, std::size_t number)>& onLine);

}  // namespace orvex::verify
