// Per-thread CNG algorithm providers.
#include "crypto/cng_provider.h"

namespace orvex::crypto::cng {
namespace {

class ThreadProvider {
 public:
  ThreadProvider(const wchar_t* algorithm, ULONG flags) : algorithm_(algorithm), flags_(flags) {}
  ~ThreadProvider() {
    if (handle_ != nullptr) BCryptCloseAlgorithmProvider(handle_, 0);
  }
  ThreadProvider(const ThreadProvider&) = delete;
  ThreadProvider& operator=(const ThreadProvider&) = delete;

  BCRYPT_ALG_HANDLE Get() noexcept {
    if (handle_ == nullptr &&
        !BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle_, algorithm_, nullptr, flags_))) {
      handle_ = nullptr;
    }
    return handle_;
  }

 private:
  const wchar_t* algorithm_;
  ULONG flags_;
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

}  // namespace

BCRYPT_ALG_HANDLE Sha256Provider() noexcept {
  thread_local ThreadProvider provider(BCRYPT_SHA256_ALGORITHM, 0);
  return provider.Get();
}

}  // namespace orvex::crypto::cng
