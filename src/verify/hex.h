// Lower-case hexadecimal text of bytes, as digests are written and compared.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace orvex::verify {

[[nodiscard]] std::u16string LowerHex(std::span<const std::uint8_t> bytes);

}  // namespace orvex::verify
