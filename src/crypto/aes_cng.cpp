// The AES primitives of the cipher layer through Windows CNG (Windows build).
//
// CBC runs without BCRYPT_BLOCK_PADDING: the shared code pads and checks every
// padding byte itself, because Wine's bcrypt checks only the last one. CNG
// writes the chaining value back into the IV buffer it is given (Wine does
// too), so each call hands it a fresh copy. GCM is one CNG call per message:
// Wine's bcrypt checks the tag on every call and so cannot chain GCM calls,
// which leaves a message given in pieces to be gathered and decrypted at the
// end.
#include <windows.h>
#include <bcrypt.h>

#include "crypto/cipher_detail.h"
#include "crypto/cng_object.h"
#include "crypto/cng_provider.h"

namespace orvex::crypto::detail {

bool CbcBlocks(Direction direction, const AesKey& key, const CbcIv& iv, std::span<const std::uint8_t> in,
               std::uint8_t* out) noexcept {
  const cng::ScopedProvider provider = cng::ScopedProvider::AesCbc();
  cng::SymmetricKey cngKey;
  if (!cngKey.Generate(provider.Get(), key)) return false;
  CbcIv chain = iv;
  const auto size = static_cast<ULONG>(in.size());
  ULONG written = 0;
  const NTSTATUS status =
      direction == Direction::kEncrypt
          ? BCryptEncrypt(cngKey.Get(), const_cast<PUCHAR>(in.data()), size, nullptr, chain.data(),
                          static_cast<ULONG>(chain.size()), out, size, &written, 0)
          : BCryptDecrypt(cngKey.Get(), const_cast<PUCHAR>(in.data()), size, nullptr, chain.data(),
                          static_cast<ULONG>(chain.size()), out, size, &written, 0);
  SecureZero(chain.data(), chain.size());
  return BCRYPT_SUCCESS(status) && written == size;
}

bool GcmMessage(Direction direction, const AesKey& key, const GcmNonce& nonce, std::span<const std::uint8_t> aad,
                std::span<const std::uint8_t> in, std::uint8_t* out, GcmTag& tag) noexcept {
  cng::SymmetricKey cngKey;
  if (!cngKey.Generate(cng::AesGcmProvider(), key)) return false;
  GcmNonce nonceCopy = nonce;  // CNG takes writable pointers; it only reads the nonce
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
  BCRYPT_INIT_AUTH_MODE_INFO(info);
  info.pbNonce = nonceCopy.data();
  info.cbNonce = static_cast<ULONG>(nonceCopy.size());
  info.pbAuthData = aad.empty() ? nullptr : const_cast<PUCHAR>(aad.data());
  info.cbAuthData = static_cast<ULONG>(aad.size());
  info.pbTag = tag.data();
  info.cbTag = static_cast<ULONG>(tag.size());

  // An empty message still gets real buffers.
  std::uint8_t spareIn = 0;
  std::uint8_t spareOut = 0;
  const auto input = const_cast<PUCHAR>(in.empty() ? &spareIn : in.data());
  const PUCHAR output = in.empty() ? &spareOut : out;
  const auto size = static_cast<ULONG>(in.size());
  ULONG written = 0;
  // Decryption fails with STATUS_AUTH_TAG_MISMATCH when the tag is wrong.
  const NTSTATUS status =
      direction == Direction::kEncrypt
          ? BCryptEncrypt(cngKey.Get(), input, size, &info, nullptr, 0, output, size, &written, 0)
          : BCryptDecrypt(cngKey.Get(), input, size, &info, nullptr, 0, output, size, &written, 0);
  SecureZero(nonceCopy.data(), nonceCopy.size());
  return BCRYPT_SUCCESS(status) && written == size;
}

namespace {

class CngGcmDecryptPieces final : public GcmDecryptPieces {
 public:
  CngGcmDecryptPieces(const AesKey& key, const GcmNonce& nonce, std::span<const std::uint8_t> aad)
      : key_(key), nonce_(nonce), aad_(aad.begin(), aad.end()) {}
  ~CngGcmDecryptPieces() override {
    SecureZero(key_.data(), key_.size());
    WipeAndClear(cipher_);
  }
  bool Update(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) override {
    WipeAndClear(out);
    if (in.size() > kMaxInputSize - cipher_.size()) return false;
    cipher_.insert(cipher_.end(), in.begin(), in.end());
    return true;
  }
  bool Finish(const GcmTag& tag, std::vector<std::uint8_t>& out) override {
    ResetOutput(out, cipher_.size());
    GcmTag expected = tag;
    const bool ok = GcmMessage(Direction::kDecrypt, key_, nonce_, aad_, cipher_, out.data(), expected);
    SecureZero(expected.data(), expected.size());
    WipeAndClear(cipher_);
    if (!ok) WipeAndClear(out);
    return ok;
  }

 private:
  AesKey key_;
  GcmNonce nonce_;
  std::vector<std::uint8_t> aad_;
  std::vector<std::uint8_t> cipher_;
};

}  // namespace

std::unique_ptr<GcmDecryptPieces> GcmDecryptPieces::Start(const AesKey& key, const GcmNonce& nonce,
                                                          std::span<const std::uint8_t> aad) {
  return std::make_unique<CngGcmDecryptPieces>(key, nonce, aad);
}

}  // namespace orvex::crypto::detail
