// Pack-level cryptography over the crypto layer. Every temporary that holds
// key material, password bytes or plaintext is wiped before release.
#include "pack/pack_crypto.h"

#include <algorithm>
#include <new>
#include <optional>

#include "pack/format_constants.h"
#include "pack/pack_format.h"
#include "pack/secure_buffer.h"
#include "platform/file.h"

namespace orvex::pack {
namespace {

// 1 MiB: the whole-file MAC streams through one buffer of this size.
constexpr std::size_t kMacChunkSize = 1048576;
// Two 32-byte keys, the encryption key followed by the MAC key.
constexpr std::size_t kDerivedSize = 64;

}  // namespace

// SecureZero is used because a plain fill just before destruction may be dropped by the compiler
// as a store nobody reads.
void PackKeys::Wipe() noexcept {
  crypto::SecureZero(encryptionKey.data(), encryptionKey.size());
  crypto::SecureZero(macKey.data(), macKey.size());
}

// Returns an ordinary vector, so wiping the password bytes is up to the caller. The derivations
// below write into a SecureBuffer instead.
std::vector<std::uint8_t> PasswordBytes(const std::u16string& password) { return NameBytes(password); }

bool ConstantTimeEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) noexcept {
  if (a.size() != b.size()) return false;
  // Differing bits are gathered with OR and never cleared, so the running time does not show where
  // the first mismatch is. For example, 0x12 against 0x10 leaves 0x02 set to the end. Two empty
  // values compare equal.
  std::uint8_t difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference = static_cast<std::uint8_t>(difference | (a[i] ^ b[i]));
  return difference == 0;
}

bool Sha256(std::span<const std::uint8_t> data, crypto::Sha256Digest& digest) noexcept {
  return crypto::Sha256Once(data, digest);
}

// Piece boundaries do not enter the MAC: "ab" then "c" gives the same result as "a" then "bc".
// Allocation failures are caught here because an exception leaving a noexcept function would end
// the process.
bool HmacSha256(std::span<const std::uint8_t> key, std::span<const std::span<const std::uint8_t>> pieces,
                crypto::Sha256Digest& mac) noexcept {
  try {
    crypto::HmacSha256Stream stream(key);
    if (!stream.Ok()) return false;
    for (const auto piece : pieces) {
      if (!stream.Update(piece)) return false;
    }
    return stream.Finish(mac);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool DeriveV1Key(const std::u16string& password, crypto::AesKey& key) noexcept {
  try {
    // Two bytes per code unit, low byte first: "Ab" becomes 41 00 62 00.
    SecureBuffer bytes(password.size() * 2);
    for (std::size_t i = 0; i < password.size(); ++i) StoreU16(bytes->data() + 2 * i, password[i]);
    crypto::Sha256Digest digest {};
    const bool ok = Sha256(*bytes, digest);
    // The key is written even when hashing failed, so a caller has to go by the result and not by
    // the key's contents.
    std::copy(digest.begin(), digest.end(), key.begin());
    crypto::SecureZero(digest.data(), digest.size());
    return ok;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool DerivePackKeys(const std::u16string& password, const Salt& salt, PackKeys& keys) noexcept {
  try {
    // P = password bytes || PasswordPepper; the pepper exists only inside P.
    const std::size_t passwordSize = password.size() * 2;
    // Sized in full at once, so the buffer does not grow and leave a stray copy of the password
    // behind. An 8-unit password takes bytes 0 to 15 and the pepper bytes 16 to 63.
    SecureBuffer material(passwordSize + kPepperSize);
    std::uint8_t* p = material->data();
    for (std::size_t i = 0; i < password.size(); ++i) StoreU16(p + 2 * i, password[i]);
    for (std::size_t i = 0; i < kPepperSize; ++i) {
      p[passwordSize + i] = static_cast<std::uint8_t>(kPepperTables[0][i] ^ kPepperTables[1][i] ^
                                                      kPepperTables[2][i] ^ kPepperTables[3][i]);
    }
    std::array<std::uint8_t, kDerivedSize> derived {};
    const bool ok = crypto::Pbkdf2HmacSha256(*material, salt, kPbkdf2Iterations, derived);
    // The split is part of the format: bytes 0 to 31 encrypt, bytes 32 to 63 authenticate the
    // file. Swapping them would make existing packs unreadable.
    std::copy(derived.begin(), derived.begin() + 32, keys.encryptionKey.begin());
    std::copy(derived.begin() + 32, derived.end(), keys.macKey.begin());
    crypto::SecureZero(derived.data(), derived.size());
    if (!ok) keys.Wipe();
    return ok;
  } catch (const std::bad_alloc&) {
    // Wiped here too, so that a failed derivation does not leave earlier keys in place.
    keys.Wipe();
    return false;
  }
}

// A failed encryption and a lack of memory both fall through to the same cleanup, so neither
// leaves partial output. The other three cipher wrappers work the same way.
bool AesCbcEncrypt(const crypto::AesKey& key, const crypto::CbcIv& iv, std::span<const std::uint8_t> plain,
                   std::vector<std::uint8_t>& cipher) noexcept {
  try {
    if (crypto::AesCbcEncrypt(key, iv, plain, cipher)) return true;
  } catch (const std::bad_alloc&) {
  }
  WipeBytes(cipher);
  return false;
}

// CBC has no tag, so true does not prove that the plaintext is what was written. Callers need
// checks of their own, such as the record count in LoadIndex or an entry's CRC-32.
bool AesCbcDecrypt(const crypto::AesKey& key, const crypto::CbcIv& iv, std::span<const std::uint8_t> cipher,
                   std::vector<std::uint8_t>& plain) noexcept {
  try {
    if (crypto::AesCbcDecrypt(key, iv, cipher, plain)) return true;
  } catch (const std::bad_alloc&) {
  }
  WipeBytes(plain);
  return false;
}

// One nonce must not serve two different messages under the same key, as GCM loses its protection
// then; choosing a fresh one is up to the caller.
bool AesGcmEncrypt(const crypto::AesKey& key, const crypto::GcmNonce& nonce, std::span<const std::uint8_t> aad,
                   std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& cipher,
                   crypto::GcmTag& tag) noexcept {
  try {
    if (crypto::AesGcmEncrypt(key, nonce, aad, plain, cipher, tag)) return true;
  } catch (const std::bad_alloc&) {
  }
  WipeBytes(cipher);
  return false;
}

bool AesGcmDecrypt(const crypto::AesKey& key, const crypto::GcmNonce& nonce, std::span<const std::uint8_t> aad,
                   std::span<const std::uint8_t> cipher, const crypto::GcmTag& tag,
                   std::vector<std::uint8_t>& plain) noexcept {
  try {
    if (crypto::AesGcmDecrypt(key, nonce, aad, cipher, tag, plain)) return true;
  } catch (const std::bad_alloc&) {
  }
  WipeBytes(plain);
  return false;
}

bool KeystreamXor(const crypto::AesKey& key, const crypto::GcmNonce& nonce, std::span<std::uint8_t> data,
                  std::uint64_t offset) noexcept {
  if (data.empty()) return true;
  constexpr std::size_t kBlock = crypto::kSha256Size;
  // The counter field is 32 bits wide; entries stay below 4 GiB so it never wraps.
  if (offset > kMaxStoredSize || data.size() > kMaxStoredSize - offset) return false;
  // Layout of the hashed block: key in bytes 0 to 31, nonce in 32 to 43, counter in 44 to 47. Only
  // the counter changes between blocks.
  std::array<std::uint8_t, 48> input {};
  crypto::Sha256Digest block {};
  std::copy(key.begin(), key.end(), input.begin());
  std::copy(nonce.begin(), nonce.end(), input.begin() + 32);
  bool ok = true;
  // Held in an optional so that a failed construction can be caught and still reach the wipes at
  // the end, since `input` already contains the key.
  std::optional<crypto::Sha256Stream> hash;
  try {
    hash.emplace();
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  // Finds the block and the place in it where `offset` falls. Offset 70 gives counter 2 and within
  // 6, so the first round uses the last 26 bytes of block 2, and the next starts at byte 0 of
  // block 3.
  std::uint64_t counter = offset / kBlock;
  std::size_t within = static_cast<std::size_t>(offset % kBlock);
  for (std::size_t done = 0; ok && done < data.size(); ++counter, within = 0) {
    StoreU32(input.data() + 44, static_cast<std::uint32_t>(counter));
    // One stream restarted per block: a new one each time costs more than the hashing.
    if (!hash->Restart() || !hash->Update(input) || !hash->Finish(block)) {
      // Leaves the loop instead of returning, so the key copy and the last keystream block are
      // still wiped.
      ok = false;
      break;
    }
    const std::size_t take = std::min(kBlock - within, data.size() - done);
    for (std::size_t i = 0; i < take; ++i) data[done + i] ^= block[within + i];
    done += take;
  }
  crypto::SecureZero(input.data(), input.size());
  crypto::SecureZero(block.data(), block.size());
  return ok;
}

// Encrypts one block of zeros and keeps the first 16 bytes. As CBC XORs the IV into the first
// block, this is the AES encryption of the IV itself. The size test guards the copy, and `check`
// is untouched on failure.
bool MakeKeyCheckCbc(const crypto::AesKey& key, const crypto::CbcIv& iv, KeyCheck& check) noexcept {
  const std::array<std::uint8_t, 16> zeros {};
  std::vector<std::uint8_t> cipher;
  const bool ok = AesCbcEncrypt(key, iv, zeros, cipher) && cipher.size() >= check.size();
  if (ok) std::copy(cipher.begin(), cipher.begin() + 16, check.begin());
  WipeBytes(cipher);
  return ok;
}

// Only the tag over 16 zero bytes is kept; the ciphertext is discarded. This uses up packNonce for
// AES-GCM under this key, so no other message may be encrypted with that pair.
bool MakeKeyCheckGcm(const crypto::AesKey& key, const crypto::GcmNonce& packNonce, KeyCheck& check) noexcept {
  const std::array<std::uint8_t, 16> zeros {};
  std::vector<std::uint8_t> cipher;
  crypto::GcmTag tag {};
  const bool ok = AesGcmEncrypt(key, packNonce, {}, zeros, cipher, tag);
  if (ok) check = tag;
  WipeBytes(cipher);
  crypto::SecureZero(tag.data(), tag.size());
  return ok;
}

bool CheckKeyCbc(const crypto::AesKey& key, const crypto::CbcIv& iv, const KeyCheck& keyCheck) noexcept {
  KeyCheck computed {};
  const bool ok = MakeKeyCheckCbc(key, iv, computed) && ConstantTimeEqual(computed, keyCheck);
  crypto::SecureZero(computed.data(), computed.size());
  return ok;
}

// A match shows that the encryption key is right. It says nothing about the MAC key or the rest of
// the file, which VerifyFileMac covers.
bool CheckKeyGcm(const crypto::AesKey& key, const crypto::GcmNonce& packNonce, const KeyCheck& keyCheck) noexcept {
  KeyCheck computed {};
  const bool ok = MakeKeyCheckGcm(key, packNonce, computed) && ConstantTimeEqual(computed, keyCheck);
  crypto::SecureZero(computed.data(), computed.size());
  return ok;
}

bool VerifyFileMac(platform::InputFile& file, const crypto::AesKey& macKey, std::uint64_t fileSize) noexcept {
  // A file shorter than the version 3 header cannot hold the complete MAC field.
  if (fileSize == 0 || fileSize < kHeaderSizeV3) return false;
  try {
    crypto::HmacSha256Stream stream(macKey);
    if (!stream.Ok() || !file.Seek(0)) return false;
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kMacChunkSize)));
    std::array<std::uint8_t, kFileMacSize> stored {};
    std::uint64_t offset = 0;
    while (offset < fileSize) {
      // A file of 2500000 bytes is taken as two chunks of 1048576 and a last one of 402848.
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize - offset, kMacChunkSize));
      std::size_t filled = 0;
      // The chunk is filled completely before use, so a short read cannot split the stored MAC
      // field between two rounds. A file that ends before fileSize fails.
      while (filled < want) {
        std::size_t got = 0;
        if (!file.Read(chunk.data() + filled, want - filled, got) || got == 0) return false;
        filled += got;
      }
      // Take the stored field out of the chunk that holds it (always the first:
      // the chunk size exceeds the header) and feed zeros in its place.
      if (offset < kFileMacOffset + kFileMacSize && offset + want > kFileMacOffset) {
        // The field must be copied out before it is zeroed. A MAC cannot cover its own value, so
        // zeros stand in its place while it is computed.
        std::copy_n(chunk.begin() + static_cast<std::ptrdiff_t>(kFileMacOffset - offset), kFileMacSize,
                    stored.begin());
        std::fill_n(chunk.begin() + static_cast<std::ptrdiff_t>(kFileMacOffset - offset), kFileMacSize, 0);
      }
      // Limited to `want`, because behind a shorter last chunk the buffer still holds bytes of the
      // previous one.
      if (!stream.Update(std::span(chunk.data(), want))) return false;
      offset += want;
    }
    crypto::Sha256Digest mac {};
    const bool ok = stream.Finish(mac) && ConstantTimeEqual(mac, stored);
    crypto::SecureZero(mac.data(), mac.size());
    // Moves to the end of the header, where the index begins; if that seek fails, the result is
    // false even though the MAC matched.
    return ok && file.Seek(kHeaderSizeV3);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace orvex::pack
