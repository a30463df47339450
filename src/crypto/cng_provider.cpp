// CNG algorithm providers: per-thread ones and per-call ones.
#include "crypto/cng_provider.h"

#include <cwchar>

namespace orvex::crypto::cng {
namespace {

// Opens `algorithm`, sets its chaining mode when one is given (the value with
// its terminating null) and reads its object length. On failure nothing stays
// open and the result is empty.
ProviderRef OpenProvider(const wchar_t* algorithm, ULONG flags, const wchar_t* chainingMode) noexcept {
  BCRYPT_ALG_HANDLE handle = nullptr;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle, algorithm, nullptr, flags))) return {};
  bool ready = true;
  if (chainingMode != nullptr) {
    // The size is in bytes and wcslen leaves out the terminating null: "ChainingModeGCM" has 15
    // characters, so (15 + 1) * 2 = 32.
    const auto size = static_cast<ULONG>((std::wcslen(chainingMode) + 1) * sizeof(wchar_t));
    ready = BCRYPT_SUCCESS(BCryptSetProperty(handle, BCRYPT_CHAINING_MODE,
                                             reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(chainingMode)), size, 0));
  }
  ULONG length = 0;
  ULONG copied = 0;
  // Skipped when setting the mode failed. The test of `copied` rejects a result that did not fill
  // `length`.
  ready = ready && BCRYPT_SUCCESS(BCryptGetProperty(handle, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&length),
                                                    sizeof(length), &copied, 0)) &&
          copied == sizeof(length);
  if (!ready) {
    // The handle has no owner yet, so it would leak without this call.
    BCryptCloseAlgorithmProvider(handle, 0);
    return {};
  }
  return {handle, length};
}

// Needs no lock around provider_, since the functions below declare their instances thread_local
// and each thread has its own.
class ThreadProvider {
 public:
  ThreadProvider(const wchar_t* algorithm, ULONG flags, const wchar_t* chainingMode) noexcept
      : algorithm_(algorithm), flags_(flags), chainingMode_(chainingMode) {}
  ~ThreadProvider() {
    if (provider_) BCryptCloseAlgorithmProvider(provider_.handle, 0);
  }
  ThreadProvider(const ThreadProvider&) = delete;
  ThreadProvider& operator=(const ThreadProvider&) = delete;

  ProviderRef Get() noexcept {
    // A failed open assigns an empty ProviderRef, so this test is true again at the next call;
    // after a success the stored handle is returned.
    if (!provider_) provider_ = OpenProvider(algorithm_, flags_, chainingMode_);
    return provider_;
  }

 private:
  // The strings are kept by pointer, not copied, so they must outlive this object.
  const wchar_t* algorithm_;
  ULONG flags_;
  const wchar_t* chainingMode_;
  ProviderRef provider_;
};

}  // namespace

BCRYPT_ALG_HANDLE Sha256Provider() noexcept {
  thread_local ThreadProvider provider(BCRYPT_SHA256_ALGORITHM, 0, nullptr);
  // The handle stays owned by this thread's object: a caller must not close it or use it after the
  // thread ends.
  return provider.Get().handle;
}

ProviderRef HmacSha256Provider() noexcept {
  // The HMAC flag is fixed when the provider is opened, so keyed hashing needs its own instance
  // although the algorithm name is the same.
  thread_local ThreadProvider provider(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG, nullptr);
  return provider.Get();
}

ProviderRef AesGcmProvider() noexcept {
  thread_local ThreadProvider provider(BCRYPT_AES_ALGORITHM, 0, BCRYPT_CHAIN_MODE_GCM);
  return provider.Get();
}

ScopedProvider ScopedProvider::AesCbc() noexcept {
  // A failed open still gives an owner, holding an empty ProviderRef. The caller learns of it
  // through Get(), and the destructor then closes nothing.
  return ScopedProvider(OpenProvider(BCRYPT_AES_ALGORITHM, 0, BCRYPT_CHAIN_MODE_CBC));
}

ScopedProvider ScopedProvider::Pbkdf2() noexcept {
  return ScopedProvider(OpenProvider(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG, nullptr));
}

ScopedProvider::ScopedProvider(ScopedProvider&& other) noexcept : provider_(other.provider_) {
  // Without this, both destructors would close the same handle.
  other.provider_ = {};
}

ScopedProvider::~ScopedProvider() {
  if (provider_) BCryptCloseAlgorithmProvider(provider_.handle, 0);
}

}  // namespace orvex::crypto::cng
