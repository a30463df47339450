// SHA-256 through OpenSSL's EVP interface.
#include "crypto/sha256.h"

#include <openssl/evp.h>

#include "crypto/openssl_thread.h"

namespace orvex::crypto {

// Computes SHA-256 over data fed in spans, keeping one OpenSSL context for the stream's whole
// life. Usability is tracked by a separate flag, because the context outlives Finish and failures:
// Restart initialises it again instead of allocating another.
struct Sha256Stream::State {
  EVP_MD_CTX* context = nullptr;
  bool ready = false;  // between a successful (re)start and Finish or a failure
  ~State() { EVP_MD_CTX_free(context); }
};

Sha256Stream::Sha256Stream() : state_(std::make_unique<State>()) {
  detail::ReleaseLibraryStateAtThreadExit();
  state_->context = EVP_MD_CTX_new();
  (void)Restart();
}

Sha256Stream::~Sha256Stream() = default;

bool Sha256Stream::Ok() const noexcept { return state_->ready; }

bool Sha256Stream::Restart() noexcept {
  // If the constructor could not allocate the context, each Restart fails here too.
  state_->ready = state_->context != nullptr && EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) == 1;
  return state_->ready;
}

bool Sha256Stream::Update(std::span<const std::uint8_t> data) noexcept {
  if (!Ok()) return false;
  state_->ready = EVP_DigestUpdate(state_->context, data.data(), data.size()) == 1;
  return state_->ready;
}

bool Sha256Stream::Finish(Sha256Digest& digest) noexcept {
  if (!Ok()) return false;
  // Cleared before the outcome is known, so a second Finish fails either way until Restart.
  state_->ready = false;
  unsigned int length = 0;
  return EVP_DigestFinal_ex(state_->context, digest.data(), &length) == 1 && length == digest.size();
}

}  // namespace orvex::crypto
