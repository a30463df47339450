// SHA-256 through Windows CNG (bcrypt), Windows build.
#include "crypto/sha256.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

#include "crypto/cng_provider.h"

namespace orvex::crypto {

// Computes SHA-256 over data fed in spans through a CNG hash handle. The handle is the whole
// state: non-null means usable, and an error or Finish destroys it. Restart, which the constructor
// also uses, replaces it with a new one, so a failed or finished stream can be used again.
struct Sha256Stream::State {
  BCRYPT_HASH_HANDLE hash = nullptr;
  void Reset() {
    if (hash != nullptr) BCryptDestroyHash(hash);
    hash = nullptr;
  }
  ~State() { Reset(); }
};

Sha256Stream::Sha256Stream() : state_(std::make_unique<State>()) { (void)Restart(); }

bool Sha256Stream::Restart() noexcept {
  state_->Reset();
  BCRYPT_ALG_HANDLE provider = cng::Sha256Provider();
  if (provider == nullptr) return false;
  // A null object buffer lets CNG allocate the hash object itself.
  if (!BCRYPT_SUCCESS(BCryptCreateHash(provider, &state_->hash, nullptr, 0, nullptr, 0, 0))) {
    // Keeps a failed creation from leaving a value that Ok() would accept and Reset would destroy.
    state_->hash = nullptr;
  }
  return Ok();
}

Sha256Stream::~Sha256Stream() = default;

bool Sha256Stream::Ok() const noexcept { return state_->hash != nullptr; }

bool Sha256Stream::Update(std::span<const std::uint8_t> data) noexcept {
  if (!Ok()) return false;
  // BCryptHashData takes a ULONG length: feed very large spans in pieces.
  constexpr std::size_t kMaxPiece = 1u << 30;
  while (!data.empty()) {
    // Each piece fits a ULONG: 2.5 GiB goes in as 1 GiB, 1 GiB and 0.5 GiB.
    const std::size_t piece = std::min(data.size(), kMaxPiece);
    if (!BCRYPT_SUCCESS(BCryptHashData(state_->hash, const_cast<PUCHAR>(data.data()),
                                       static_cast<ULONG>(piece), 0))) {
      // Later calls now fail until Restart, so no digest of partial data can come out.
      state_->Reset();
      return false;
    }
    data = data.subspan(piece);
  }
  return true;
}

bool Sha256Stream::Finish(Sha256Digest& digest) noexcept {
  if (!Ok()) return false;
  const bool done = BCRYPT_SUCCESS(
      BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0));
  state_->Reset();
  return done;
}

}  // namespace orvex::crypto
