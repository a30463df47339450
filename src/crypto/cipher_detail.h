// Inside the cipher layer. The public AES operations live once, in
// cipher_common.cpp: size limits, PKCS#7 padding and its check, output
// handling and wiping are kept apart from the library, which
// (aes_openssl.cpp) supplies only the primitives declared at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "crypto/cipher.h"

namespace orvex::crypto::detail {

// 4 GiB - 16: every length below it fits 32 bits, also after padding.
// Inputs (plaintext, ciphertext, AAD, keys, passwords, salts, derived lengths)
// above it fail.
inline constexpr std::size_t kMaxInputSize = 0xFFFFFFF0u;

// Pieces fed to a streaming update call: 1 GiB, a whole number of AES blocks.
inline constexpr std::size_t kUpdatePiece = std::size_t {1} << 30;

[[nodiscard]] constexpr bool WithinLimit(std::size_t size) noexcept { return size <= kMaxInputSize; }

// PBKDF2 arguments taken: at least one iteration, 1 byte or more
// of output, every length within the limit.
[[nodiscard]] bool Pbkdf2ArgumentsValid(std::size_t passwordSize, std::size_t saltSize, std::uint32_t iterations,
                                        std::size_t derivedSize) noexcept;

// HMAC fills a key up to the hash block with zero bytes, so an empty key and a
// single zero byte give the same MAC. The library gets the latter: it reads
// an empty key at a null address as no key at all.
[[nodiscard]] std::span<const std::uint8_t> NonEmptyHmacKey(std::span<const std::uint8_t> key) noexcept;

// A heap byte buffer that is wiped before it is released.
class WipedBuffer {
 public:
  WipedBuffer() = default;
  ~WipedBuffer();
  WipedBuffer(const WipedBuffer&) = delete;
  WipedBuffer& operator=(const WipedBuffer&) = delete;

  // Replaces the contents by `size` zero bytes; false when memory is short.
  [[nodiscard]] bool Allocate(std::size_t size) noexcept;
  [[nodiscard]] std::uint8_t* Data() noexcept { return bytes_.get(); }
  [[nodiscard]] std::size_t Size() const noexcept { return size_; }
  [[nodiscard]] std::span<std::uint8_t> Span() noexcept { return {bytes_.get(), size_}; }
  // Wipes and frees the bytes; the buffer is then empty.
  void Release() noexcept;

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
};

// Fills `padded` with `plain` followed by PKCS#7 padding (n bytes of value n,
// n in 1..16); false when the padded text would exceed the limit or memory is
// short.
[[nodiscard]] bool Pkcs7Pad(std::span<const std::uint8_t> plain, WipedBuffer& padded) noexcept;

// The padding length at the end of a decrypted text, or 0 when the text is not
// a non-empty whole number of blocks or any padding byte is wrong. Every one
// of the last 16 bytes is looked at, whatever the others hold.
[[nodiscard]] std::size_t Pkcs7PaddingLength(std::span<const std::uint8_t> decrypted) noexcept;

// Overwrites the vector's bytes with zeros and empties it.
void WipeAndClear(std::vector<std::uint8_t>& bytes) noexcept;

// Wipes and empties `bytes`, then gives it `size` zero bytes (the output of a
// cipher call is written only into memory sized before the call).
void ResetOutput(std::vector<std::uint8_t>& bytes, std::size_t size);

enum class Direction { kDecrypt, kEncrypt };

// Library primitive: AES-256-CBC without padding. `in` is a non-empty whole
// number of blocks within the limit; `out` has room for as many bytes. The
// caller's IV is only read.
[[nodiscard]] bool CbcBlocks(Direction direction, const AesKey& key, const CbcIv& iv,
                             std::span<const std::uint8_t> in, std::uint8_t* out) noexcept;

// Library primitive: AES-256-GCM over one whole message, sizes within the
// limit. `out` has room for in.size() bytes (null when `in` is empty).
// Encryption writes `tag`; decryption fails unless `tag` matches, and may have
// written `out` by then.
[[nodiscard]] bool GcmMessage(Direction direction, const AesKey& key, const GcmNonce& nonce,
                              std::span<const std::uint8_t> aad, std::span<const std::uint8_t> in,
                              std::uint8_t* out, GcmTag& tag) noexcept;

}  // namespace orvex::crypto::detail

namespace orvex::crypto::detail {

// Library primitive: AES-256-GCM decryption of one message in pieces. Update
// and Finish replace `out` with the plaintext they make ready (Update may hold
// it back for Finish); Finish fails unless `tag` matches, and `out` is then
// wiped and empty.
class GcmDecryptPieces {
 public:
  [[nodiscard]] static std::unique_ptr<GcmDecryptPieces> Start(const AesKey& key, const GcmNonce& nonce,
                                                               std::span<const std::uint8_t> aad);
  virtual ~GcmDecryptPieces() = default;
  [[nodiscard]] virtual bool Update(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) = 0;
  [[nodiscard]] virtual bool Finish(const GcmTag& tag, std::vector<std::uint8_t>& out) = 0;
};

}  // namespace orvex::crypto::detail
