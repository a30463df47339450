// Threads that used the crypto layer leave none of libcrypto's memory behind
// once they end. The library's allocations are counted from the start of the
// program (its allocator can be replaced only before its first allocation),
// which is why this test has a binary of its own.
#include <gtest/gtest.h>
#include <openssl/crypto.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "crypto/cipher.h"
#include "crypto/sha256.h"

namespace orvex::crypto {
namespace {

std::atomic<long> liveBlocks {0};

void* CountedAllocate(std::size_t size, const char*, int) {
  void* block = std::malloc(size);
  if (block != nullptr) ++liveBlocks;
  return block;
}

void CountedFree(void* block, const char*, int) {
  if (block == nullptr) return;
  --liveBlocks;
  std::free(block);
}

void* CountedReallocate(void* block, std::size_t size, const char* file, int line) {
  if (block == nullptr) return CountedAllocate(size, file, line);
  if (size == 0) {
    CountedFree(block, file, line);
    return nullptr;
  }
  return std::realloc(block, size);
}

const bool allocatorCounted = CRYPTO_set_mem_functions(CountedAllocate, CountedReallocate, CountedFree) == 1;

// Every entry point that keeps per-thread state in the library.
void UseEveryOperation() {
  const std::uint8_t data[] = {1, 2, 3};
  Sha256Digest digest {};
  EXPECT_TRUE(Sha256Once(data, digest));
  HmacSha256Stream hmac(data);
  EXPECT_TRUE(hmac.Update(data) && hmac.Finish(digest));
  std::uint8_t derived[32];
  EXPECT_TRUE(Pbkdf2HmacSha256(data, data, 2, derived));
  std::vector<std::uint8_t> cipher;
  GcmTag tag {};
  EXPECT_TRUE(AesGcmEncrypt(AesKey {}, GcmNonce {}, data, data, cipher, tag));
  EXPECT_TRUE(AesCbcEncrypt(AesKey {}, CbcIv {}, data, cipher));
  EXPECT_TRUE(RandomBytes(derived));
  // A failing call leaves an error in the thread's queue.
  std::vector<std::uint8_t> plain;
  EXPECT_FALSE(AesGcmDecrypt(AesKey {}, GcmNonce {}, data, cipher, GcmTag {}, plain));
}

TEST(CryptoThreads, EndedThreadsLeaveNoLibraryMemory) {
  ASSERT_TRUE(allocatorCounted) << "libcrypto allocated before the test could count";
  // The first use sets up the library's shared state, kept for the process.
  std::thread(UseEveryOperation).join();
  const long shared = liveBlocks;
  for (int i = 0; i < 4; ++i) std::thread(UseEveryOperation).join();
  EXPECT_EQ(liveBlocks, shared);
}

}  // namespace
}  // namespace orvex::crypto
