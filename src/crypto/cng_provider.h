// CNG algorithm providers. The SHA-256, HMAC-SHA256 and AES-GCM providers are
// per thread: opened at a thread's first use, kept for the thread's life, and
// tried again at the next use when an open or its configuration failed (a
// failure leaves no provider behind). The AES-CBC and PBKDF2 providers are
// opened and closed around each call (`ScopedProvider`).
#pragma once

#include <windows.h>
#include <bcrypt.h>

namespace orvex::crypto::cng {

// A provider handle with the "ObjectLength" of the key or hash objects it
// makes; the caller allocates those objects. Null handle: no provider.
struct ProviderRef {
  BCRYPT_ALG_HANDLE handle = nullptr;
  ULONG objectLength = 0;

  explicit operator bool() const noexcept { return handle != nullptr; }
};

// Null when the provider cannot be opened.
[[nodiscard]] BCRYPT_ALG_HANDLE Sha256Provider() noexcept;
// "SHA256" with BCRYPT_ALG_HANDLE_HMAC_FLAG.
[[nodiscard]] ProviderRef HmacSha256Provider() noexcept;
// "AES" with "ChainingMode" set to "ChainingModeGCM".
[[nodiscard]] ProviderRef AesGcmProvider() noexcept;

// A provider that lives for one call and is closed with this owner.
class ScopedProvider {
 public:
  // "AES" with "ChainingMode" set to "ChainingModeCBC".
  [[nodiscard]] static ScopedProvider AesCbc() noexcept;
  // "SHA256" with BCRYPT_ALG_HANDLE_HMAC_FLAG, the PRF of BCryptDeriveKeyPBKDF2.
  [[nodiscard]] static ScopedProvider Pbkdf2() noexcept;

  ScopedProvider(ScopedProvider&& other) noexcept;
  ScopedProvider& operator=(ScopedProvider&&) = delete;
  ScopedProvider(const ScopedProvider&) = delete;
  ScopedProvider& operator=(const ScopedProvider&) = delete;
  ~ScopedProvider();

  [[nodiscard]] ProviderRef Get() const noexcept { return provider_; }

 private:
  explicit ScopedProvider(ProviderRef provider) noexcept : provider_(provider) {}

  ProviderRef provider_;
};

}  // namespace orvex::crypto::cng
