// Decryption of a text too large to hold at once, fed in pieces:
// AES-256-CBC with PKCS#7 padding, or AES-256-GCM.
//
// Update's output may trail its input: CBC holds its last block back until
// Finish, which checks the padding. GCM plaintext is unauthenticated until
// Finish has checked the tag: a caller keeps it where nothing trusts it (a
// temporary file, a running hash) until then, and drops it when Finish fails.
// After any failure the stream stays failed. Key material and held bytes are
// wiped when the stream is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "crypto/cipher.h"

namespace orvex::crypto {

class AesDecryptStream {
 public:
  // Null when memory is short or the library cannot start.
  [[nodiscard]] static std::unique_ptr<AesDecryptStream> Cbc(const AesKey& key, const CbcIv& iv);
  [[nodiscard]] static std::unique_ptr<AesDecryptStream> Gcm(const AesKey& key, const GcmNonce& nonce,
                                                             std::span<const std::uint8_t> aad, const GcmTag& tag);

  virtual ~AesDecryptStream() = default;
  AesDecryptStream(const AesDecryptStream&) = delete;
  AesDecryptStream& operator=(const AesDecryptStream&) = delete;

  // `plain` is replaced by the plaintext that `cipher` makes ready; pieces
  // may have any size.
  [[nodiscard]] virtual bool Update(std::span<const std::uint8_t> cipher, std::vector<std::uint8_t>& plain) = 0;
  // `plain` is replaced by the last plaintext (CBC: the held block less its
  // padding); false when the padding or the tag is wrong or the text was cut.
  [[nodiscard]] virtual bool Finish(std::vector<std::uint8_t>& plain) = 0;

 protected:
  AesDecryptStream() = default;
};

}  // namespace orvex::crypto
