// A list file's bytes as text cut into numbered lines: the one way every list
// layout is decoded, so line numbers in messages count alike everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "verify/hash_list.h"

namespace orvex::verify {

// A UTF-8 byte order mark skipped; a zero byte kept as U+0000, never an end
// of the text: the readers pass over the line that holds one (so a UTF-16 file
// yields no entry) and every later line is read; each byte of invalid UTF-8
// kept as a lone surrogate for SettleListEntry. Throws std::bad_alloc when
// memory runs out.
[[nodiscard]] std::u16string DecodeListText(std::span<const std::uint8_t> bytes);

[[nodiscard]] bool HoldsZeroByte(std::u16string_view line) noexcept;

// A name that starts at a root or names a drive or a network share: a list
// names files below its base folder.
[[nodiscard]] bool IsAbsoluteListName(std::u16string_view path) noexcept;

// An entry read from DecodeListText's text as the rest of the program takes
// it: each part of its path that is not UTF-8 as the folder listing gives such
// a name (so the file is found), its digest with U+FFFD. False where no file
// can have such a name (Windows): the path then holds U+FFFD, as the window's
// own reading gives it.
[[nodiscard]] bool SettleListEntry(HashListEntry& entry);

// Calls `onLine` with each line and its number from 1; lines end at CR LF, LF
// or a lone CR, and a last line needs no break.
void ForEachListLine(std::u16string_view text,
                     const std::function<void(std::u16string_view line, std::size_t number)>& onLine);

}  // namespace orvex::verify
