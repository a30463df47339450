// Piecewise AES decryption: CBC composed here over the library's block
// primitive (each piece chains from the last ciphertext block before it), GCM
// over the library's piecewise primitive.
#include "crypto/cipher_stream.h"

#include <algorithm>
#include <new>

#include "crypto/cipher_detail.h"

namespace orvex::crypto {
namespace {

// Decrypts ciphertext that arrives in pieces of any length, through repeated Update calls closed
// by one Finish. CBC gathers bytes in held_, decrypts the blocks it can release and moves chain_
// on, so the next call continues where this one stopped. GCM passes each piece straight to the
// GcmDecryptPieces it owns and keeps the expected tag until Finish. In both, failed_ is set by an
// error and also by a successful Finish, after which calls return false with an empty output.
class CbcDecryptStream final : public AesDecryptStream {
 public:
  CbcDecryptStream(const AesKey& key, const CbcIv& iv) : key_(key), chain_(iv) {}
  ~CbcDecryptStream() override {
    SecureZero(key_.data(), key_.size());
    SecureZero(chain_.data(), chain_.size());
    detail::WipeAndClear(held_);
  }

  bool Update(std::span<const std::uint8_t> cipher, std::vector<std::uint8_t>& plain) override {
    detail::WipeAndClear(plain);
    if (failed_) return false;
    held_.insert(held_.end(), cipher.begin(), cipher.end());
    // Every whole block but the last can be decrypted now; the last may
    // carry the padding, which only Finish may judge.
    const std::size_t whole = held_.size() / kAesBlockSize * kAesBlockSize;
    // With 40 held bytes `whole` is 32, so 16 are decrypted and 24 stay. Below 32 held bytes
    // nothing is released yet.
    if (whole <= kAesBlockSize) return true;
    return DecryptFront(whole - kAesBlockSize, plain);
  }

  bool Finish(std::vector<std::uint8_t>& plain) override {
    detail::WipeAndClear(plain);
    // Exactly one block must be left. Fewer bytes mean an empty or cut text, and 17 to 31 mean a
    // length that is not a multiple of 16.
    if (failed_ || held_.size() != kAesBlockSize || !DecryptFront(kAesBlockSize, plain)) return Fail();
    const std::size_t padding = detail::Pkcs7PaddingLength(plain);
    if (padding == 0) {
      detail::WipeAndClear(plain);
      return Fail();
    }
    SecureZero(plain.data() + plain.size() - padding, padding);
    // Padding of 16 leaves `plain` empty, which is still a success.
    plain.resize(plain.size() - padding);
    failed_ = true;  // finished: no further use
    return true;
  }

 private:
  bool Fail() noexcept {
    failed_ = true;
    return false;
  }

  // Decrypts the first `size` held bytes (whole blocks) into `plain`.
  bool DecryptFront(std::size_t size, std::vector<std::uint8_t>& plain) {
    const std::span<const std::uint8_t> blocks(held_.data(), size);
    detail::ResetOutput(plain, size);
    if (!detail::CbcBlocks(detail::Direction::kDecrypt, key_, chain_, blocks, plain.data())) {
      detail::WipeAndClear(plain);
      return Fail();
    }
    // Runs after CbcBlocks has used the old chain value and before erase drops the bytes. For size
    // 32, bytes 16 to 31 become the IV of the next run.
    std::copy_n(held_.begin() + static_cast<std::ptrdiff_t>(size - kAesBlockSize), kAesBlockSize, chain_.begin());
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(size));
    return true;
  }

  AesKey key_;
  // The caller's IV at first, then the last ciphertext block decrypted.
  CbcIv chain_;
  // Ciphertext not yet decrypted, at most 31 bytes after a successful Update.
  std::vector<std::uint8_t> held_;
  bool failed_ = false;
};

class GcmDecryptStream final : public AesDecryptStream {
 public:
  GcmDecryptStream(std::unique_ptr<detail::GcmDecryptPieces> pieces, const GcmTag& tag)
      : pieces_(std::move(pieces)), tag_(tag) {}
  ~GcmDecryptStream() override { SecureZero(tag_.data(), tag_.size()); }

  bool Update(std::span<const std::uint8_t> cipher, std::vector<std::uint8_t>& plain) override {
    // The order of the tests keeps a failed stream or an oversized piece from reaching the
    // primitive.
    if (!failed_ && detail::WithinLimit(cipher.size()) && pieces_->Update(cipher, plain)) return true;
    detail::WipeAndClear(plain);
    failed_ = true;
    return false;
  }

  bool Finish(std::vector<std::uint8_t>& plain) override {
    const bool ok = !failed_ && pieces_->Finish(tag_, plain);
    if (!ok) detail::WipeAndClear(plain);
    failed_ = true;  // finished: no further use
    return ok;
  }

 private:
  std::unique_ptr<detail::GcmDecryptPieces> pieces_;
  GcmTag tag_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<AesDecryptStream> AesDecryptStream::Cbc(const AesKey& key, const CbcIv& iv) {
  return std::unique_ptr<AesDecryptStream>(new (std::nothrow) CbcDecryptStream(key, iv));
}

std::unique_ptr<AesDecryptStream> AesDecryptStream::Gcm(const AesKey& key, const GcmNonce& nonce,
                                                        std::span<const std::uint8_t> aad, const GcmTag& tag) {
  // Start does not check the AAD length itself, so it is checked before the call.
  if (!detail::WithinLimit(aad.size())) return nullptr;
  auto pieces = detail::GcmDecryptPieces::Start(key, nonce, aad);
  if (pieces == nullptr) return nullptr;
  // If this allocation fails, `pieces` is still released on return.
  return std::unique_ptr<AesDecryptStream>(new (std::nothrow) GcmDecryptStream(std::move(pieces), tag));
}

}  // namespace orvex::crypto
