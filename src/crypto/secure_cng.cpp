// Memory wiping and the system's random source through Win32 and CNG
// (Windows build).
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

#include "crypto/cipher.h"
#include "crypto/cipher_detail.h"

namespace orvex::crypto {

void SecureZero(void* data, std::size_t size) noexcept {
  if (data != nullptr && size != 0) SecureZeroMemory(data, size);
}

bool RandomBytes(std::span<std::uint8_t> out) noexcept {
  // BCryptGenRandom takes a ULONG count: ask in pieces.
  for (auto rest = out; !rest.empty();) {
    const std::size_t piece = std::min(rest.size(), detail::kUpdatePiece);
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, rest.data(), static_cast<ULONG>(piece),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
      SecureZero(out.data(), out.size());
      return false;
    }
    rest = rest.subspan(piece);
  }
  return true;
}

}  // namespace orvex::crypto
