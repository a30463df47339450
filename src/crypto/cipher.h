// HMAC-SHA256 (RFC 2104), PBKDF2-HMAC-SHA256 (RFC 8018), AES-256-CBC with
// PKCS#7 (SP 800-38A) and AES-256-GCM (SP 800-38D) over OpenSSL's libcrypto,
// the same code in both builds, so they give the same answer for every input,
// bad input too.
//
// Common rules: output vectors are replaced, not appended to, and must not
// overlap an input; on any failure every output is wiped and emptied (a tag or
// derived key zeroed). A text, AAD, key, password or salt longer than
// 4 GiB - 16 bytes fails (HMAC data may be streamed without limit). Key
// material and work buffers are wiped before they are released.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "crypto/sha256.h"

namespace orvex::crypto {

inline constexpr std::size_t kAesKeySize = 32;
inline constexpr std::size_t kAesBlockSize = 16;
inline constexpr std::size_t kGcmNonceSize = 12;
inline constexpr std::size_t kGcmTagSize = 16;

using AesKey = std::array<std::uint8_t, kAesKeySize>;
using CbcIv = std::array<std::uint8_t, kAesBlockSize>;
using GcmNonce = std::array<std::uint8_t, kGcmNonceSize>;
using GcmTag = std::array<std::uint8_t, kGcmTagSize>;

// Overwrites memory with zeros in a way the compiler cannot drop.
void SecureZero(void* data, std::size_t size) noexcept;

// Any key length, empty included; keys longer than the 64-byte block are
// hashed first (RFC 2104). A failed construction or update leaves the stream
// failed for good; Finish is valid once.
class HmacSha256Stream {
 public:
  explicit HmacSha256Stream(std::span<const std::uint8_t> key);
  ~HmacSha256Stream();
  HmacSha256Stream(const HmacSha256Stream&) = delete;
  HmacSha256Stream& operator=(const HmacSha256Stream&) = delete;

  [[nodiscard]] bool Ok() const noexcept;
  [[nodiscard]] bool Update(std::span<const std::uint8_t> data) noexcept;
  [[nodiscard]] bool Finish(Sha256Digest& mac) noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Fails for 0 iterations or an empty `derived`; empty passwords and salts are valid.
[[nodiscard]] bool Pbkdf2HmacSha256(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                                    std::uint32_t iterations, std::span<std::uint8_t> derived) noexcept;

// PKCS#7 padded with 1 to 16 bytes: `cipher` holds (plain.size() / 16 + 1) * 16
// bytes. The caller's IV is never changed (each call works on a copy).
[[nodiscard]] bool AesCbcEncrypt(const AesKey& key, const CbcIv& iv, std::span<const std::uint8_t> plain,
                                 std::vector<std::uint8_t>& cipher);
// Fails unless the input is a non-empty whole number of blocks and every
// padding byte is right (the padding length 1..16, all its bytes equal to it).
[[nodiscard]] bool AesCbcDecrypt(const AesKey& key, const CbcIv& iv, std::span<const std::uint8_t> cipher,
                                 std::vector<std::uint8_t>& plain);

[[nodiscard]] bool AesGcmEncrypt(const AesKey& key, const GcmNonce& nonce, std::span<const std::uint8_t> aad,
                                 std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& cipher,
                                 GcmTag& tag);
// One call over the whole input. On a tag mismatch or any failure `plain` is
// wiped and emptied: no partial or unauthenticated plaintext leaves.
[[nodiscard]] bool AesGcmDecrypt(const AesKey& key, const GcmNonce& nonce, std::span<const std::uint8_t> aad,
                                 std::span<const std::uint8_t> cipher, const GcmTag& tag,
                                 std::vector<std::uint8_t>& plain);

// Bytes from OpenSSL's RAND_bytes, whose generator draws its seed from the
// operating system's secure source (getrandom, CryptGenRandom); on failure
// `out` is zeroed.
[[nodiscard]] bool RandomBytes(std::span<std::uint8_t> out) noexcept;

}  // namespace orvex::crypto
