// The AES operations of cipher.h over the library's primitives, and the
// library-independent helpers: limits, PKCS#7 padding, wiped buffers.
#include <new>

#include "crypto/cipher.h"
#include "crypto/cipher_detail.h"

namespace orvex::crypto {
namespace detail {

// Every AES call here empties its output first, checks the lengths, sizes the output and only then
// passes raw memory to CbcBlocks or GcmMessage, so a refused call leaves nothing from an earlier
// one. CBC encryption builds the padded text in a WipedBuffer before the primitive runs, while CBC
// decryption runs the primitive first and then judges the padding in the output. GCM needs no
// padding, and its tag passes through a local copy. No state is kept between calls.
bool Pbkdf2ArgumentsValid(std::size_t passwordSize, std::size_t saltSize, std::uint32_t iterations,
                          std::size_t derivedSize) noexcept {
  return iterations >= 1 && derivedSize >= 1 && WithinLimit(passwordSize) && WithinLimit(saltSize) &&
         WithinLimit(derivedSize);
}

std::span<const std::uint8_t> NonEmptyHmacKey(std::span<const std::uint8_t> key) noexcept {
  // Static storage, because the returned span still points at this byte after the function has
  // returned.
  static constexpr std::uint8_t kZeroByte[1] = {0};
  return key.empty() ? std::span<const std::uint8_t>(kZeroByte) : key;
}

WipedBuffer::~WipedBuffer() { Release(); }

void WipedBuffer::Release() noexcept {
  // The wipe needs both the pointer and size_, so it comes before either is reset. On an empty
  // buffer the whole call does nothing.
  if (bytes_ != nullptr) SecureZero(bytes_.get(), size_);
  bytes_.reset();
  size_ = 0;
}

bool WipedBuffer::Allocate(std::size_t size) noexcept {
  Release();
  // Size 0 succeeds with a null Data(), so a null pointer alone does not mean failure.
  if (size == 0) return true;
  // Value-initialised: zeros until written.
  bytes_.reset(new (std::nothrow) std::uint8_t[size]());
  if (bytes_ == nullptr) return false;
  // Set only once the memory exists, so a failed allocation never leaves a size over a null
  // pointer.
  size_ = size;
  return true;
}

bool Pkcs7Pad(std::span<const std::uint8_t> plain, WipedBuffer& padded) noexcept {
  // The limit itself is refused because padding adds at least one byte. The longest text taken,
  // 0xFFFFFFEF bytes, gets 1 byte and lands exactly on 0xFFFFFFF0.
  if (plain.size() >= kMaxInputSize) return false;
  // 20 bytes get 16 - 4 = 12 more, 32 in all. 16 bytes get a whole extra block, so there is a
  // padding length to read back even when the text already fills its blocks.
  const std::size_t padding = kAesBlockSize - plain.size() % kAesBlockSize;
  if (!padded.Allocate(plain.size() + padding)) return false;
  std::uint8_t* out = padded.Data();
  for (std::size_t i = 0; i < plain.size(); ++i) out[i] = plain[i];
  for (std::size_t i = plain.size(); i < padded.Size(); ++i) out[i] = static_cast<std::uint8_t>(padding);
  return true;
}

std::size_t Pkcs7PaddingLength(std::span<const std::uint8_t> decrypted) noexcept {
  if (decrypted.empty() || decrypted.size() % kAesBlockSize != 0) return 0;
  const std::uint32_t padding = decrypted.back();
  // Faults are gathered in `bad` with bitwise operators instead of early returns, so the loop runs
  // all 16 rounds wherever a wrong byte lies.
  std::uint32_t bad = static_cast<std::uint32_t>(padding == 0) | static_cast<std::uint32_t>(padding > kAesBlockSize);
  for (std::uint32_t i = 0; i < kAesBlockSize; ++i) {
    // i counts back from the last byte; i - padding wraps (top bit set)
    // exactly when that byte lies inside the padding.
    const std::uint32_t inside = 0u - ((i - padding) >> 31);
    // With padding 3, i = 0, 1 and 2 give an all-ones mask and those bytes must equal 3; from i =
    // 3 on the mask is 0 and the plaintext byte is ignored.
    bad |= inside & (decrypted[decrypted.size() - 1 - i] ^ padding);
  }
  return bad == 0 ? padding : 0;
}

void WipeAndClear(std::vector<std::uint8_t>& bytes) noexcept {
  // Must precede clear(), which sets the size to 0 but leaves the old bytes in the vector's
  // capacity.
  if (!bytes.empty()) SecureZero(bytes.data(), bytes.size());
  bytes.clear();
}

void ResetOutput(std::vector<std::uint8_t>& bytes, std::size_t size) {
  WipeAndClear(bytes);
  // Growing may free the old block, which has been wiped by now. Unlike WipedBuffer::Allocate,
  // this throws when memory is short.
  bytes.resize(size);
}

}  // namespace detail

bool AesCbcEncrypt(const AesKey& key, const CbcIv& iv, std::span<const std::uint8_t> plain,
                   std::vector<std::uint8_t>& cipher) {
  detail::WipeAndClear(cipher);
  detail::WipedBuffer padded;
  if (!detail::Pkcs7Pad(plain, padded)) return false;
  detail::ResetOutput(cipher, padded.Size());
  if (!detail::CbcBlocks(detail::Direction::kEncrypt, key, iv, padded.Span(), cipher.data())) {
    detail::WipeAndClear(cipher);
    return false;
  }
  return true;
}

bool AesCbcDecrypt(const AesKey& key, const CbcIv& iv, std::span<const std::uint8_t> cipher,
                   std::vector<std::uint8_t>& plain) {
  detail::WipeAndClear(plain);
  // CbcBlocks relies on a non-empty whole number of blocks, so the length is settled before it
  // runs.
  if (cipher.empty() || cipher.size() % kAesBlockSize != 0 || !detail::WithinLimit(cipher.size())) return false;
  detail::ResetOutput(plain, cipher.size());
  const bool decrypted = detail::CbcBlocks(detail::Direction::kDecrypt, key, iv, cipher, plain.data());
  // Valid padding is at least 1, so 0 can stand for a failed decryption as well as wrong padding,
  // and both take the same exit.
  const std::size_t padding = decrypted ? detail::Pkcs7PaddingLength(plain) : 0;
  if (padding == 0) {
    detail::WipeAndClear(plain);
    return false;
  }
  // Shrinking only lowers the size, so the padding is wiped while still in range. For 32 decrypted
  // bytes with padding 12, bytes 20 to 31 are zeroed and 20 remain.
  SecureZero(plain.data() + plain.size() - padding, padding);
  plain.resize(plain.size() - padding);
  return true;
}

bool AesGcmEncrypt(const AesKey& key, const GcmNonce& nonce, std::span<const std::uint8_t> aad,
                   std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& cipher, GcmTag& tag) {
  detail::WipeAndClear(cipher);
  // Zeroed before the length checks, so a refused call also returns a zero tag.
  tag.fill(0);
  if (!detail::WithinLimit(plain.size()) || !detail::WithinLimit(aad.size())) return false;
  detail::ResetOutput(cipher, plain.size());
  // The primitive writes here, and the caller's tag is set only after the whole encryption has
  // succeeded.
  GcmTag computed {};
  const bool done = detail::GcmMessage(detail::Direction::kEncrypt, key, nonce, aad, plain, cipher.data(), computed);
  if (done) {
    tag = computed;
  } else {
    detail::WipeAndClear(cipher);
  }
  SecureZero(computed.data(), computed.size());
  return done;
}

bool AesGcmDecrypt(const AesKey& key, const GcmNonce& nonce, std::span<const std::uint8_t> aad,
                   std::span<const std::uint8_t> cipher, const GcmTag& tag, std::vector<std::uint8_t>& plain) {
  detail::WipeAndClear(plain);
  if (!detail::WithinLimit(cipher.size()) || !detail::WithinLimit(aad.size())) return false;
  // An empty ciphertext is accepted: no plaintext comes out, but the tag over the AAD is still
  // checked.
  detail::ResetOutput(plain, cipher.size());
  GcmTag expected = tag;  // EVP takes a writable tag buffer
  const bool done = detail::GcmMessage(detail::Direction::kDecrypt, key, nonce, aad, cipher, plain.data(), expected);
  SecureZero(expected.data(), expected.size());
  // No partial or unauthenticated plaintext leaves.
  if (!done) detail::WipeAndClear(plain);
  return done;
}

}  // namespace orvex::crypto
