// HMAC-SHA256 and PBKDF2-HMAC-SHA256 through Windows CNG (Windows build).
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

#include "crypto/cipher.h"
#include "crypto/cipher_detail.h"
#include "crypto/cng_object.h"
#include "crypto/cng_provider.h"

namespace orvex::crypto {

// Computes HMAC-SHA256 over data fed in spans, and PBKDF2 keys in a single call, through CNG. The
// stream's only state is its CNG hash, and a non-null handle is what Ok() means: the constructor
// creates it with the key, Update feeds it and Finish uses it up. A failure drops the handle, so
// later calls return false without reaching CNG. Pbkdf2HmacSha256 keeps no state between calls.
struct HmacSha256Stream::State {
  cng::Hash hash;
};

HmacSha256Stream::HmacSha256Stream(std::span<const std::uint8_t> key) : state_(std::make_unique<State>()) {
  // A failed creation leaves the hash empty: the stream is failed.
  (void)state_->hash.Create(cng::HmacSha256Provider(), detail::NonEmptyHmacKey(key));
}

HmacSha256Stream::~HmacSha256Stream() = default;

bool HmacSha256Stream::Ok() const noexcept { return state_->hash.Get() != nullptr; }

bool HmacSha256Stream::Update(std::span<const std::uint8_t> data) noexcept {
  if (!Ok()) return false;
  // BCryptHashData takes a ULONG length: feed very large spans in pieces.
  while (!data.empty()) {
    const std::size_t piece = std::min(data.size(), detail::kUpdatePiece);
    if (!BCRYPT_SUCCESS(BCryptHashData(state_->hash.Get(), const_cast<PUCHAR>(data.data()),
                                       static_cast<ULONG>(piece), 0))) {
      // Makes the failure stick: a later Finish returns false instead of a MAC that covers only
      // part of the data.
      state_->hash.Reset();
      return false;
    }
    data = data.subspan(piece);
  }
  return true;
}

bool HmacSha256Stream::Finish(Sha256Digest& mac) noexcept {
  if (!Ok()) return false;
  const bool done =
      BCRYPT_SUCCESS(BCryptFinishHash(state_->hash.Get(), mac.data(), static_cast<ULONG>(mac.size()), 0));
  // Released on success too, so a stream yields at most one MAC.
  state_->hash.Reset();
  if (!done) SecureZero(mac.data(), mac.size());
  return done;
}

bool Pbkdf2HmacSha256(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                      std::uint32_t iterations, std::span<std::uint8_t> derived) noexcept {
  bool done = false;
  // Checked before the sizes are narrowed to ULONG below; rejected arguments leave done false.
  if (detail::Pbkdf2ArgumentsValid(password.size(), salt.size(), iterations, derived.size())) {
    const cng::ScopedProvider provider = cng::ScopedProvider::Pbkdf2();
    const auto secret = detail::NonEmptyHmacKey(password);
    // CNG only reads the password and the salt.
    done = provider.Get() &&
           BCRYPT_SUCCESS(BCryptDeriveKeyPBKDF2(provider.Get().handle, const_cast<PUCHAR>(secret.data()),
                                                static_cast<ULONG>(secret.size()), const_cast<PUCHAR>(salt.data()),
                                                static_cast<ULONG>(salt.size()), iterations, derived.data(),
                                                static_cast<ULONG>(derived.size()), 0));
  }
  // Each failure ends here, rejected arguments included, so the output never keeps a partly
  // derived key.
  if (!done) SecureZero(derived.data(), derived.size());
  return done;
}

}  // namespace orvex::crypto
