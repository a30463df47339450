// Per-thread clean-up of libcrypto's state through a thread-local object.
#include "crypto/openssl_thread.h"

#include <openssl/crypto.h>

namespace orvex::crypto::detail {
namespace {

struct ThreadStateRelease {
  ThreadStateRelease() = default;
  ThreadStateRelease(const ThreadStateRelease&) = delete;
  ThreadStateRelease& operator=(const ThreadStateRelease&) = delete;
  ~ThreadStateRelease() { OPENSSL_thread_stop(); }
};

}  // namespace

void ReleaseLibraryStateAtThreadExit() noexcept {
  // Constructed at a thread's first call, destroyed as the thread ends.
  thread_local ThreadStateRelease release;
  (void)release;
}

}  // namespace orvex::crypto::detail
