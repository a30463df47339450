// HMAC-SHA256 and PBKDF2-HMAC-SHA256 through OpenSSL 3's EVP_MAC and EVP_KDF
// interfaces.
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include "crypto/cipher.h"
#include "crypto/cipher_detail.h"
#include "crypto/openssl_thread.h"

namespace orvex::crypto {
namespace {

// Computes HMAC-SHA256 over data fed in spans, and PBKDF2 keys in a single call, through OpenSSL's
// fetched algorithms. DerivePbkdf2 does the derivation, while Pbkdf2HmacSha256 checks the
// arguments before it and wipes the output after a failure. The HMAC stream keeps one context
// pointer, which is non-null only while the stream is keyed and usable; the constructor sets it,
// Update feeds it, and Finish or an error frees it. Both the derivation and the stream's
// constructor arrange the thread's clean-up before they fetch anything.
bool DerivePbkdf2(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                  std::uint32_t iterations, std::span<std::uint8_t> derived) noexcept {
  detail::ReleaseLibraryStateAtThreadExit();
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "PBKDF2", nullptr);
  if (kdf == nullptr) return false;
  EVP_KDF_CTX* context = EVP_KDF_CTX_new(kdf);
  EVP_KDF_free(kdf);  // the context holds its own reference
  if (context == nullptr) return false;

  // OpenSSL copies both inputs (and cleanses its copies); it only reads them.
  static std::uint8_t noSalt = 0;
  // Must stay alive until EVP_KDF_derive returns, as the parameters below hold pointers into it.
  const auto secret = detail::NonEmptyHmacKey(password);
  char digestName[] = "SHA256";
  std::uint64_t count = iterations;
  // 1: plain PKCS #5, without the SP 800-132 minimums (14-byte keys, 16-byte
  // salts, 1000 iterations) that a FIPS provider would otherwise enforce.
  int pkcs5 = 1;
  // Each entry stores an address, not a value, so digestName, count and pkcs5 have to outlive the
  // derivation as well. An empty salt is passed as a non-null pointer with length 0. The size 0
  // given with the digest name makes OpenSSL measure the string itself, and the end entry stops
  // its scan of the array.
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, const_cast<std::uint8_t*>(secret.data()),
                                        secret.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT,
                                        salt.empty() ? &noSalt : const_cast<std::uint8_t*>(salt.data()),
                                        salt.size()),
      OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_ITER, &count),
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digestName, 0),
      OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &pkcs5),
      OSSL_PARAM_construct_end(),
  };
  // The result is kept so that the context is freed on both outcomes.
  const bool done = EVP_KDF_derive(context, derived.data(), derived.size(), params) == 1;
  EVP_KDF_CTX_free(context);
  return done;
}

}  // namespace

struct HmacSha256Stream::State {
  EVP_MAC_CTX* context = nullptr;
  // Freeing the context cleanses the keyed HMAC state.
  void Reset() noexcept {
    // Freeing null does nothing, so Reset may run on a stream that never got a context, or twice.
    EVP_MAC_CTX_free(context);
    context = nullptr;
  }
  ~State() { Reset(); }
};

HmacSha256Stream::HmacSha256Stream(std::span<const std::uint8_t> key) : state_(std::make_unique<State>()) {
  detail::ReleaseLibraryStateAtThreadExit();
  // This and the returns below leave the context null, which callers see as Ok() being false.
  if (!detail::WithinLimit(key.size())) return;
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  if (mac == nullptr) return;
  state_->context = EVP_MAC_CTX_new(mac);
  EVP_MAC_free(mac);  // the context holds its own reference
  if (state_->context == nullptr) return;

  const auto secret = detail::NonEmptyHmacKey(key);
  char digestName[] = "SHA256";
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
      OSSL_PARAM_construct_end(),
  };
  // A context without a key must not survive, since Ok() looks only at the pointer.
  if (EVP_MAC_init(state_->context, secret.data(), secret.size(), params) != 1) state_->Reset();
}

HmacSha256Stream::~HmacSha256Stream() = default;

bool HmacSha256Stream::Ok() const noexcept { return state_->context != nullptr; }

bool HmacSha256Stream::Update(std::span<const std::uint8_t> data) noexcept {
  if (!Ok()) return false;
  // An empty span succeeds without a call, as its data pointer may be null.
  if (!data.empty() && EVP_MAC_update(state_->context, data.data(), data.size()) != 1) {
    state_->Reset();
    return false;
  }
  return true;
}

bool HmacSha256Stream::Finish(Sha256Digest& mac) noexcept {
  if (!Ok()) return false;
  std::size_t length = 0;
  // The MAC counts only if exactly mac.size() bytes, 32, were written.
  const bool done =
      EVP_MAC_final(state_->context, mac.data(), &length, mac.size()) == 1 && length == mac.size();
  state_->Reset();
  if (!done) SecureZero(mac.data(), mac.size());
  return done;
}

bool Pbkdf2HmacSha256(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                      std::uint32_t iterations, std::span<std::uint8_t> derived) noexcept {
  // The derivation runs only after the arguments pass, thanks to the short-circuit.
  const bool done = detail::Pbkdf2ArgumentsValid(password.size(), salt.size(), iterations, derived.size()) &&
                    DerivePbkdf2(password, salt, iterations, derived);
  if (!done) SecureZero(derived.data(), derived.size());
  return done;
}

}  // namespace orvex::crypto
