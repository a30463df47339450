// The pack's cryptographic operations as thin functions over src/crypto:
// password bytes and keys, key checks, whole-file MAC, counts/index/entry
// decryption helpers and the keystream layer. None throws; key material and
// intermediate copies are wiped before release.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "crypto/cipher.h"
#include "crypto/sha256.h"

namespace orvex::platform {
class InputFile;
}

namespace orvex::pack {

// 500000 in every pack library but the fuzz targets' (see pbkdf2_iterations.cpp).
extern const std::uint32_t kPbkdf2Iterations;
inline constexpr std::size_t kSaltSize = 16;
inline constexpr std::size_t kKeyCheckSize = 16;
using Salt = std::array<std::uint8_t, kSaltSize>;
using KeyCheck = std::array<std::uint8_t, kKeyCheckSize>;

// EncryptionKey and MacKey of one open pack; wiped when destroyed or Wipe()d.
struct PackKeys {
  crypto::AesKey encryptionKey {};
  crypto::AesKey macKey {};  // version 3 only

  PackKeys() = default;
  ~PackKeys() { Wipe(); }
  PackKeys(const PackKeys&) = delete;
  PackKeys& operator=(const PackKeys&) = delete;
  void Wipe() noexcept;
};

// The password as UTF-16LE code units, low byte first, no terminator.
[[nodiscard]] std::vector<std::uint8_t> PasswordBytes(const std::u16string& password);

[[nodiscard]] bool Sha256(std::span<const std::uint8_t> data, crypto::Sha256Digest& digest) noexcept;

// HMAC-SHA256 over the concatenation of `pieces`.
[[nodiscard]] bool HmacSha256(std::span<const std::uint8_t> key,
                              std::span<const std::span<const std::uint8_t>> pieces,
                              crypto::Sha256Digest& mac) noexcept;

// Version 1: EncryptionKey = SHA-256 of the password bytes.
[[nodiscard]] bool DeriveV1Key(const std::u16string& password, crypto::AesKey& key) noexcept;

// Versions 2 and 3: PBKDF2-HMAC-SHA256(password bytes || PasswordPepper, salt,
// 500000 iterations, 64 bytes) split into EncryptionKey and MacKey.
[[nodiscard]] bool DerivePackKeys(const std::u16string& password, const Salt& salt, PackKeys& keys) noexcept;

[[nodiscard]] bool AesCbcEncrypt(const crypto::AesKey& key, const crypto::CbcIv& iv,
                                 std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& cipher) noexcept;
[[nodiscard]] bool AesCbcDecrypt(const crypto::AesKey& key, const crypto::CbcIv& iv,
                                 std::span<const std::uint8_t> cipher, std::vector<std::uint8_t>& plain) noexcept;
[[nodiscard]] bool AesGcmEncrypt(const crypto::AesKey& key, const crypto::GcmNonce& nonce,
                                 std::span<const std::uint8_t> aad, std::span<const std::uint8_t> plain,
                                 std::vector<std::uint8_t>& cipher, crypto::GcmTag& tag) noexcept;
// On failure `plain` is wiped and emptied.
[[nodiscard]] bool AesGcmDecrypt(const crypto::AesKey& key, const crypto::GcmNonce& nonce,
                                 std::span<const std::uint8_t> aad, std::span<const std::uint8_t> cipher,
                                 const crypto::GcmTag& tag, std::vector<std::uint8_t>& plain) noexcept;

// XORs data with SHA-256(key || nonce || counter u32 LE) blocks of 32 bytes,
// the counter starting at 0 for the entry's first byte; `offset` is the
// position of data[0] in the entry, so an entry may be handled in pieces. Its
// own inverse. False when a block cannot be computed; the data is then partly
// changed and must be discarded.
[[nodiscard]] bool KeystreamXor(const crypto::AesKey& key, const crypto::GcmNonce& nonce,
                                std::span<std::uint8_t> data, std::uint64_t offset = 0) noexcept;

// The key-check values a writer stores and a reader compares against.
[[nodiscard]] bool MakeKeyCheckCbc(const crypto::AesKey& key, const crypto::CbcIv& iv, KeyCheck& check) noexcept;
[[nodiscard]] bool MakeKeyCheckGcm(const crypto::AesKey& key, const crypto::GcmNonce& packNonce,
                                   KeyCheck& check) noexcept;
// Constant-time comparisons with the stored keyCheck.
[[nodiscard]] bool CheckKeyCbc(const crypto::AesKey& key, const crypto::CbcIv& iv, const KeyCheck& keyCheck) noexcept;
[[nodiscard]] bool CheckKeyGcm(const crypto::AesKey& key, const crypto::GcmNonce& packNonce,
                               const KeyCheck& keyCheck) noexcept;

// Streams the file through HMAC-SHA256 under MacKey in 1 MiB chunks with the
// fileMac field (offsets 92..123) taken as zeros, compares with the stored
// field in constant time and leaves the file positioned at offset 160.
[[nodiscard]] bool VerifyFileMac(platform::InputFile& file, const crypto::AesKey& macKey,
                                 std::uint64_t fileSize) noexcept;

// Compares two equally long values without an early exit.
[[nodiscard]] bool ConstantTimeEqual(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) noexcept;

}  // namespace orvex::pack
