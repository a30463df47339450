// Hand-made encrypted packs, built from the crypto layer's primitives and the
// documented layout, without the pack writer or the pack's own crypto code.
#include <algorithm>

#include "crypto/cipher.h"
#include "crypto/sha256.h"
#include "pack_bytes.h"

namespace orvex::pack::test {
namespace {

// Builds encrypted packs of versions 1 to 3 whose IVs and nonces come from fixed seeds, so equal
// arguments give equal bytes. Entries are encrypted first, because their stored sizes decide the
// offsets in the index; the index is completed next and, if asked for, encrypted; the header
// follows, and a file MAC comes last since it covers everything. Versions 2 and 3 take keys made
// beforehand by DeriveDocumentedKeys, while version 1 hashes the password itself. The flags are
// written as given and switch the optional layers, but entry data is encrypted whatever they say.
std::array<std::uint8_t, 16> Fill16(std::uint8_t seed) {
  std::array<std::uint8_t, 16> a {};
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint8_t>(seed + 7 * i);
  return a;
}

// Steps wrap modulo 256: seed 0x80 gives 0x80, 0x8D and so on up to 0x0F. Different seeds differ
// in every byte.
std::array<std::uint8_t, 12> Fill12(std::uint8_t seed) {
  std::array<std::uint8_t, 12> a {};
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint8_t>(seed + 13 * i);
  return a;
}

// Returns an empty vector if encryption fails. Callers rely on padding that adds 1 to 16 bytes, so
// 16 bytes of input become 32.
Bytes Cbc(const std::array<std::uint8_t, 32>& key, const std::array<std::uint8_t, 16>& iv, const Bytes& plain) {
  Bytes out;
  if (!crypto::AesCbcEncrypt(key, iv, plain, out)) out.clear();
  return out;
}

// The ciphertext is as long as `plain` and the tag comes back separately, for the caller to place
// in a record or header. An empty result can mean failure or just empty input.
Bytes Gcm(const std::array<std::uint8_t, 32>& key, const std::array<std::uint8_t, 12>& nonce, const Bytes& aad,
          const Bytes& plain, std::array<std::uint8_t, 16>& tag) {
  Bytes out;
  if (!crypto::AesGcmEncrypt(key, nonce, aad, plain, out, tag)) out.clear();
  return out;
}

}  // namespace

// The first 32 derived bytes become the encryption key and the last 32 the MAC key. Both stay zero
// if the derivation fails.
DerivedKeys DeriveDocumentedKeys(const std::u16string& password, const std::array<std::uint8_t, 16>& salt) {
  Bytes material = Utf16Le(password);
  material.insert(material.end(), kDocPepper.begin(), kDocPepper.end());
  std::array<std::uint8_t, 64> derived {};
  DerivedKeys keys;
  if (crypto::Pbkdf2HmacSha256(material, salt, 500000, derived)) {
    std::copy(derived.begin(), derived.begin() + 32, keys.encryptionKey.begin());
    std::copy(derived.begin() + 32, derived.end(), keys.macKey.begin());
  }
  return keys;
}

void ReferenceKeystream(const std::array<std::uint8_t, 32>& key, const std::array<std::uint8_t, 12>& nonce,
                        Bytes& data) {
  // The counter starts at 0 and is hashed as four little-endian bytes. For 100 bytes of data four
  // blocks are computed and the last gives only 4 bytes; empty data needs none. Being an XOR, a
  // second run with the same key and nonce restores the data.
  for (std::size_t block = 0; block * 32 < data.size(); ++block) {
    Bytes input(key.begin(), key.end());
    input.insert(input.end(), nonce.begin(), nonce.end());
    PutU32(input, static_cast<std::uint32_t>(block));
    crypto::Sha256Digest s {};
    if (!crypto::Sha256Once(input, s)) return;
    for (std::size_t i = 0; i < 32 && block * 32 + i < data.size(); ++i) data[block * 32 + i] ^= s[i];
  }
}

// `salt` is only copied into the header, so it must be the one `keys` were derived from if the
// pack is to open with a password.
Bytes BuildEncryptedPack(int version, std::uint16_t flags, const DerivedKeys& keys,
                         const std::array<std::uint8_t, 16>& salt, const std::vector<CipherEntry>& entries) {
  const auto& key = keys.encryptionKey;
  const bool indexEncrypted = (flags & 0x0004) != 0;
  const bool v3 = version == 3;
  const std::size_t headerSize = HeaderSizeOf(version);

  // Stored entry bytes and their records (data offsets patched in below).
  std::vector<Bytes> stored;
  Bytes index;
  std::vector<std::size_t> recordStarts;
  for (std::size_t n = 0; n < entries.size(); ++n) {
    const CipherEntry& e = entries[n];
    const Bytes name = Utf16Le(e.name);
    std::array<std::uint8_t, 16> iv = Fill16(static_cast<std::uint8_t>(0x40 + n));
    // GCM needs a fresh nonce for each message under one key. Seeds from 0x80 up stay clear of the
    // header's 0x01 to 0x03 for the first 129 entries.
    std::array<std::uint8_t, 12> nonce = Fill12(static_cast<std::uint8_t>(0x80 + n));
    std::array<std::uint8_t, 16> tag {};
    Bytes layer = e.content;
    // The keystream goes on before GCM, so the tag covers the masked bytes, while size and CRC
    // below describe the plain content. Its nonce must equal packNonce, the one stored in the
    // header.
    if (v3 && (flags & 0x0080) != 0) ReferenceKeystream(key, Fill12(0x01), layer);
    // In version 3 the UTF-16LE name is authenticated with the data, so a record whose name is
    // changed no longer matches its tag.
    stored.push_back(v3 ? Gcm(key, nonce, name, layer, tag) : Cbc(key, iv, layer));

    recordStarts.push_back(index.size());
    PutU64(index, 0);
    // A negative delta wraps modulo 2^64 and so subtracts: 32 with a delta of -1 is recorded as
    // 31. The bytes and the later offsets keep the true size.
    PutU64(index, stored.back().size() + static_cast<std::uint64_t>(static_cast<std::int64_t>(e.storedSizeDelta)));
    PutU64(index, e.content.size());
    PutU32(index, BitwiseCrc32(e.content));
    PutU16(index, static_cast<std::uint16_t>(e.name.size()));
    PutU16(index, 0);
    if (v3) {
      PutArray(index, nonce);
      PutArray(index, tag);
      PutU8(index, e.entryFlags);
      index.resize(index.size() + 3, 0);
    } else {
      PutArray(index, iv);
    }
    index.insert(index.end(), name.begin(), name.end());
  }

  const std::uint32_t count = static_cast<std::uint32_t>(entries.size());
  // CBC padding always adds at least one byte, so an index of 96 or 100 bytes is stored as 112;
  // GCM keeps the length. The data offsets depend on this stored size.
  const std::size_t storedIndexSize = !indexEncrypted ? index.size() : v3 ? index.size() : (index.size() / 16 + 1) * 16;
  std::uint64_t offset = headerSize + storedIndexSize;
  for (std::size_t n = 0; n < entries.size(); ++n) {
    // Offsets have to be patched while the index is still plain; the copy encrypted below must
    // already contain them.
    PatchU64(index, recordStarts[n], offset);
    offset += stored[n].size();
  }

  const std::array<std::uint8_t, 16> checkIv = Fill16(0x10);
  const std::array<std::uint8_t, 16> indexIv = Fill16(0x20);
  const std::array<std::uint8_t, 12> packNonce = Fill12(0x01);
  const std::array<std::uint8_t, 12> indexNonce = Fill12(0x02);
  const std::array<std::uint8_t, 12> countsNonce = Fill12(0x03);
  std::array<std::uint8_t, 16> indexTag {};
  Bytes storedIndex = index;
  if (indexEncrypted) {
    if (v3) {
      // Binds the header's index size and entry count to the index tag, in this order, so changing
      // either breaks authentication.
      Bytes aad;
      PutU32(aad, static_cast<std::uint32_t>(storedIndexSize));
      PutU32(aad, count);
      storedIndex = Gcm(key, indexNonce, aad, index, indexTag);
    } else {
      storedIndex = Cbc(key, indexIv, index);
    }
  }

  const auto magic = MagicFor(version);
  Bytes out(magic.begin(), magic.end());
  PutU16(out, static_cast<std::uint16_t>(version));
  PutU16(out, flags);
  if (v3) {
    Bytes counts;
    PutU32(counts, 0xC0FFEEu);
    PutU32(counts, count);
    std::array<std::uint8_t, 16> countsTag {};
    // GCM keeps the pair at 8 bytes, so the header layout is the same with or without this flag.
    // Without it the counts stay readable and their tag is zero.
    if ((flags & 0x0020) != 0) counts = Gcm(key, countsNonce, {}, counts, countsTag);
    out.insert(out.end(), counts.begin(), counts.end());
    PutArray(out, salt);
    std::array<std::uint8_t, 16> keyCheck {};
    // Only the tag over 16 zero bytes is kept, as the key check; the ciphertext is dropped.
    Gcm(key, packNonce, {}, Bytes(16, 0), keyCheck);
    PutArray(out, keyCheck);
    PutU32(out, static_cast<std::uint32_t>(storedIndexSize));
    PutArray(out, indexNonce);
    PutArray(out, indexTag);
    PutArray(out, packNonce);
    out.resize(out.size() + 32, 0);  // fileMac, filled in last
    PutArray(out, countsNonce);
    PutArray(out, countsTag);
    out.resize(160, 0xA5);           // reserved
  } else {
    PutU32(out, count);
    PutArray(out, checkIv);
    const Bytes check = Cbc(key, checkIv, Bytes(16, 0));
    // Keeps the first cipher block and drops the padding block.
    out.insert(out.end(), check.begin(), check.begin() + 16);
    PutU32(out, static_cast<std::uint32_t>(storedIndexSize));
    PutArray(out, salt);
    PutArray(out, indexIv);
    out.resize(96, 0x5A);
  }
  out.insert(out.end(), storedIndex.begin(), storedIndex.end());
  for (const Bytes& s : stored) out.insert(out.end(), s.begin(), s.end());

  if (v3 && (flags & 0x0010) != 0) {
    crypto::HmacSha256Stream mac(keys.macKey);
    crypto::Sha256Digest value {};
    // The MAC is taken over the whole pack while its own field is still zero, then written at 92,
    // the sum of the fields before it: 8 + 8 + 16 + 16 + 4 + 12 + 16 + 12.
    if (mac.Update(out) && mac.Finish(value)) std::copy(value.begin(), value.end(), out.begin() + 92);
  }
  return out;
}

Bytes BuildEncryptedV1(const std::u16string& password, std::uint16_t flags, const std::vector<CipherEntry>& entries) {
  crypto::Sha256Digest digest {};
  if (!crypto::Sha256Once(Utf16Le(password), digest)) return {};
  const std::array<std::uint8_t, 32> key = digest;
  const std::array<std::uint8_t, 16> iv = Fill16(0x77);
  Bytes index;
  std::vector<Bytes> stored;
  std::uint64_t indexSize = 0;
  for (const CipherEntry& e : entries) indexSize += 32 + e.name.size() * 2;
  // The version 1 index is never encrypted here, so its length is known up front: one entry named
  // "a" puts the data at 64 + 32 + 2 = 98.
  std::uint64_t offset = 64 + indexSize;
  for (const CipherEntry& e : entries) {
    stored.push_back(Cbc(key, iv, e.content));
    PutU64(index, offset);
    PutU64(index, stored.back().size() + static_cast<std::uint64_t>(static_cast<std::int64_t>(e.storedSizeDelta)));
    PutU64(index, e.content.size());
    PutU32(index, BitwiseCrc32(e.content));
    PutU16(index, static_cast<std::uint16_t>(e.name.size()));
    PutU16(index, 0);
    const Bytes name = Utf16Le(e.name);
    index.insert(index.end(), name.begin(), name.end());
    offset += stored.back().size();
  }
  const auto magic = MagicFor(1);
  Bytes out(magic.begin(), magic.end());
  PutU16(out, 1);
  PutU16(out, flags);
  PutU32(out, static_cast<std::uint32_t>(entries.size()));
  PutArray(out, iv);
  // The key check uses the same IV as the entries, and the header has room for just this one.
  const Bytes check = Cbc(key, iv, Bytes(16, 0));
  out.insert(out.end(), check.begin(), check.begin() + 16);
  PutU32(out, static_cast<std::uint32_t>(index.size()));
  out.resize(64, 0x99);
  out.insert(out.end(), index.begin(), index.end());
  for (const Bytes& s : stored) out.insert(out.end(), s.begin(), s.end());
  return out;
}

}  // namespace orvex::pack::test
