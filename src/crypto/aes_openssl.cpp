// The AES primitives of the cipher layer through OpenSSL's EVP interface:
// CBC with EVP's padding switched off, GCM over one message.
#include <openssl/evp.h>

#include <algorithm>
#include <new>

#include "crypto/cipher_detail.h"
#include "crypto/openssl_thread.h"

namespace orvex::crypto::detail {
namespace {

struct ContextDeleter {
  // Freeing the context cleanses its key schedule.
  void operator()(EVP_CIPHER_CTX* context) const noexcept { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

// A context for `cipher` (AES-256 CBC or GCM) with `key` and `iv`; null on
// failure. EVP copies the IV into the context and never writes the caller's.
CipherContext NewContext(const EVP_CIPHER* cipher, Direction direction, const AesKey& key,
                         std::span<const std::uint8_t> iv) noexcept {
  ReleaseLibraryStateAtThreadExit();
  CipherContext context(EVP_CIPHER_CTX_new());
  const int enc = direction == Direction::kEncrypt ? 1 : 0;
  if (context == nullptr || EVP_CipherInit_ex(context.get(), cipher, nullptr, nullptr, nullptr, enc) != 1) {
    return nullptr;
  }
  if (EVP_CIPHER_CTX_get_mode(context.get()) == EVP_CIPH_GCM_MODE &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) != 1) {
    return nullptr;
  }
  if (EVP_CipherInit_ex(context.get(), nullptr, nullptr, key.data(), iv.data(), enc) != 1 ||
      EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1) {
    return nullptr;
  }
  return context;
}

// Feeds `in` through the context in pieces (EVP counts in int); a null `out`
// feeds AAD. Every piece comes out whole: neither mode holds bytes back here.
bool UpdateAll(EVP_CIPHER_CTX* context, std::span<const std::uint8_t> in, std::uint8_t* out) noexcept {
  while (!in.empty()) {
    const std::size_t piece = std::min(in.size(), kUpdatePiece);
    int written = 0;
    if (EVP_CipherUpdate(context, out, &written, in.data(), static_cast<int>(piece)) != 1 ||
        static_cast<std::size_t>(written) != piece) {
      return false;
    }
    in = in.subspan(piece);
    if (out != nullptr) out += piece;
  }
  return true;
}

// The final call adds no bytes (CBC without EVP padding, GCM a stream mode);
// for GCM decryption it is where the tag is checked.
bool FinishEmpty(EVP_CIPHER_CTX* context) noexcept {
  std::uint8_t spare[kAesBlockSize];
  int written = 0;
  return EVP_CipherFinal_ex(context, spare, &written) == 1 && written == 0;
}

}  // namespace

bool CbcBlocks(Direction direction, const AesKey& key, const CbcIv& iv, std::span<const std::uint8_t> in,
               std::uint8_t* out) noexcept {
  const CipherContext context = NewContext(EVP_aes_256_cbc(), direction, key, iv);
  return context != nullptr && UpdateAll(context.get(), in, out) && FinishEmpty(context.get());
}

bool GcmMessage(Direction direction, const AesKey& key, const GcmNonce& nonce, std::span<const std::uint8_t> aad,
                std::span<const std::uint8_t> in, std::uint8_t* out, GcmTag& tag) noexcept {
  const CipherContext context = NewContext(EVP_aes_256_gcm(), direction, key, nonce);
  if (context == nullptr || !UpdateAll(context.get(), aad, nullptr) || !UpdateAll(context.get(), in, out)) {
    return false;
  }
  const int tagSize = static_cast<int>(tag.size());
  if (direction == Direction::kEncrypt) {
    return FinishEmpty(context.get()) &&
           EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag.data()) == 1;
  }
  return EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) == 1 &&
         FinishEmpty(context.get());
}

namespace {

class EvpGcmDecryptPieces final : public GcmDecryptPieces {
 public:
  explicit EvpGcmDecryptPieces(CipherContext context) noexcept : context_(std::move(context)) {}
  bool Update(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) override {
    ResetOutput(out, in.size());
    if (UpdateAll(context_.get(), in, out.data())) return true;
    WipeAndClear(out);
    return false;
  }
  bool Finish(const GcmTag& tag, std::vector<std::uint8_t>& out) override {
    WipeAndClear(out);
    GcmTag expected = tag;  // EVP takes a writable tag buffer
    const bool ok =
        EVP_CIPHER_CTX_ctrl(context_.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(expected.size()),
                            expected.data()) == 1 &&
        FinishEmpty(context_.get());
    SecureZero(expected.data(), expected.size());
    return ok;
  }

 private:
  CipherContext context_;
};

}  // namespace

std::unique_ptr<GcmDecryptPieces> GcmDecryptPieces::Start(const AesKey& key, const GcmNonce& nonce,
                                                          std::span<const std::uint8_t> aad) {
  CipherContext context = NewContext(EVP_aes_256_gcm(), Direction::kDecrypt, key, nonce);
  if (context == nullptr || !UpdateAll(context.get(), aad, nullptr)) return nullptr;
  return std::unique_ptr<GcmDecryptPieces>(new (std::nothrow) EvpGcmDecryptPieces(std::move(context)));
}

}  // namespace orvex::crypto::detail
