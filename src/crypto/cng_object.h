// Owners of the CNG key and hash objects made for one operation. Their object
// memory is allocated here (the provider's "ObjectLength"), and destroying an
// owner destroys the CNG object first and then wipes that memory, which held
// the key schedule or the keyed HMAC state.
#pragma once

#include <windows.h>
#include <bcrypt.h>

#include <cstdint>
#include <span>

#include "crypto/cipher_detail.h"
#include "crypto/cng_provider.h"

namespace orvex::crypto::cng {

class SymmetricKey {
 public:
  SymmetricKey() = default;
  ~SymmetricKey() { Reset(); }
  SymmetricKey(const SymmetricKey&) = delete;
  SymmetricKey& operator=(const SymmetricKey&) = delete;

  // Makes the key from `secret` (CNG copies it into the object memory).
  [[nodiscard]] bool Generate(ProviderRef provider, std::span<const std::uint8_t> secret) noexcept;
  [[nodiscard]] BCRYPT_KEY_HANDLE Get() const noexcept { return handle_; }
  void Reset() noexcept;

 private:
  BCRYPT_KEY_HANDLE handle_ = nullptr;
  detail::WipedBuffer object_;
};

class Hash {
 public:
  Hash() = default;
  ~Hash() { Reset(); }
  Hash(const Hash&) = delete;
  Hash& operator=(const Hash&) = delete;

  // An HMAC object when `provider` is an HMAC provider and `secret` its key.
  [[nodiscard]] bool Create(ProviderRef provider, std::span<const std::uint8_t> secret) noexcept;
  [[nodiscard]] BCRYPT_HASH_HANDLE Get() const noexcept { return handle_; }
  void Reset() noexcept;

 private:
  BCRYPT_HASH_HANDLE handle_ = nullptr;
  detail::WipedBuffer object_;
};

}  // namespace orvex::crypto::cng
