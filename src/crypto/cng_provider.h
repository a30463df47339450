// Per-thread CNG algorithm providers: opened at a thread's first use, kept for
// the thread's life, and tried again at the next use when an open failed.
#pragma once

#include <windows.h>
#include <bcrypt.h>

namespace orvex::crypto::cng {

// Null when the provider cannot be opened.
[[nodiscard]] BCRYPT_ALG_HANDLE Sha256Provider() noexcept;

}  // namespace orvex::crypto::cng
