// CNG key and hash objects in memory that is wiped after use.
#include "crypto/cng_object.h"

namespace orvex::crypto::cng {

// Both owners take the same path: drop any earlier object, allocate memory of the size the
// provider reported, and let CNG build the new object inside it. An owner can therefore be used
// again, and a failed call leaves it empty.
bool SymmetricKey::Generate(ProviderRef provider, std::span<const std::uint8_t> secret) noexcept {
  Reset();
  if (!provider || !detail::WithinLimit(secret.size()) || !object_.Allocate(provider.objectLength)) return false;
  if (!BCRYPT_SUCCESS(BCryptGenerateSymmetricKey(provider.handle, &handle_, object_.Data(),
                                                 static_cast<ULONG>(object_.Size()),
                                                 const_cast<PUCHAR>(secret.data()),
                                                 static_cast<ULONG>(secret.size()), 0))) {
    // Cleared before Reset, which would otherwise try to destroy a handle from a call that failed.
    handle_ = nullptr;
    Reset();
    return false;
  }
  return true;
}

void SymmetricKey::Reset() noexcept {
  // The key lives in object_'s memory, so it is destroyed while that memory is still allocated.
  if (handle_ != nullptr) BCryptDestroyKey(handle_);
  handle_ = nullptr;
  object_.Release();
}

bool Hash::Create(ProviderRef provider, std::span<const std::uint8_t> secret) noexcept {
  Reset();
  // The limit also keeps the cast of the secret's size to the 32-bit ULONG exact.
  if (!provider || !detail::WithinLimit(secret.size()) || !object_.Allocate(provider.objectLength)) return false;
  if (!BCRYPT_SUCCESS(BCryptCreateHash(provider.handle, &handle_, object_.Data(), static_cast<ULONG>(object_.Size()),
                                       const_cast<PUCHAR>(secret.data()), static_cast<ULONG>(secret.size()), 0))) {
    handle_ = nullptr;
    Reset();
    return false;
  }
  return true;
}

void Hash::Reset() noexcept {
  if (handle_ != nullptr) BCryptDestroyHash(handle_);
  handle_ = nullptr;
  object_.Release();
}

}  // namespace orvex::crypto::cng
