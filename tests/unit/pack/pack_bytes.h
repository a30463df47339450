// Packs assembled byte by byte from the format's layout tables, written apart
// from the pack writer so that writer and reader cannot share a
// misunderstanding; also hand-made Zstandard frames (raw blocks).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvex::pack::test {

using Bytes = std::vector<std::uint8_t>;

// The format constants as documented in docs/pack-format.md, repeated here as
// literals so that a change of the program's values shows up.
inline constexpr std::array<std::uint8_t, 4> kDocMaskV2 {0x5A, 0xC3, 0x96, 0x3E};
inline constexpr std::array<std::uint8_t, 4> kDocMaskV3 {0xA7, 0x1D, 0x4B, 0xE2};
extern const std::array<std::uint8_t, 48> kDocPepper;

// Little-endian appends and patches.
void PutU8(Bytes& b, std::uint8_t v);
void PutU16(Bytes& b, std::uint16_t v);
void PutU32(Bytes& b, std::uint32_t v);
void PutU64(Bytes& b, std::uint64_t v);
void PutBytes(Bytes& b, const std::uint8_t* data, std::size_t size);
template <std::size_t N>
void PutArray(Bytes& b, const std::array<std::uint8_t, N>& a) { PutBytes(b, a.data(), N); }
void PatchU16(Bytes& b, std::size_t at, std::uint16_t v);
void PatchU32(Bytes& b, std::size_t at, std::uint32_t v);
void PatchU64(Bytes& b, std::size_t at, std::uint64_t v);
Bytes Utf16Le(const std::u16string& s);
Bytes Ascii(const std::string& s);

// The 6-byte prefix and the magic of a version (mask applied for 2 and 3).
std::array<std::uint8_t, 4> MagicFor(int version);

// One record of an unencrypted hand-made pack.
struct RawEntry {
  std::u16string name;
  Bytes stored;                                 // the bytes at dataOffset
  std::optional<std::uint64_t> contentSize;     // default: stored.size()
  std::optional<std::uint32_t> crc;             // default: CRC-32 of stored
  std::optional<std::uint64_t> storedSize;      // default: stored.size()
  std::optional<std::uint64_t> dataOffset;      // default: where the bytes are placed
  std::optional<std::uint16_t> nameLength;      // default: name.size()
  std::uint16_t compression = 0;
  std::uint8_t entryFlags = 0;                  // version 3 only
};

struct RawPack {
  int version = 1;
  std::uint16_t flags = 0;
  std::vector<RawEntry> entries;
  std::optional<std::uint32_t> entryCount;  // default: entries.size()
  std::optional<std::uint32_t> indexSize;   // default: the real index length
  Bytes indexTrailer;                       // extra bytes after the last record
};

// Header, plain index, data, in this order.
Bytes BuildPlainPack(const RawPack& pack);

// The offsets a hand-made pack uses.
std::size_t HeaderSizeOf(int version);
std::size_t FixedRecordSizeOf(int version);

// One Zstandard frame of raw blocks; with the content size in the header
// (optionally a false one) or without it.
Bytes ZstdRawFrame(const Bytes& content, bool recordSize = true, std::optional<std::uint64_t> declared = {});

// Independent CRC-32 (bitwise, no table).
std::uint32_t BitwiseCrc32(const Bytes& data);

}  // namespace orvex::pack::test

namespace orvex::pack::test {

// Keys derived the documented way: PBKDF2-HMAC-SHA256(password UTF-16LE ||
// pepper, salt, 500000, 64). Slow: derive once per test binary.
struct DerivedKeys {
  std::array<std::uint8_t, 32> encryptionKey {};
  std::array<std::uint8_t, 32> macKey {};
};
DerivedKeys DeriveDocumentedKeys(const std::u16string& password, const std::array<std::uint8_t, 16>& salt);

// SHA-256(key || nonce || counter) blocks, computed here without the reader.
void ReferenceKeystream(const std::array<std::uint8_t, 32>& key, const std::array<std::uint8_t, 12>& nonce,
                        Bytes& data);

struct CipherEntry {
  std::u16string name;
  Bytes content;
  std::uint8_t entryFlags = 0;
  int storedSizeDelta = 0;  // added to the record's storedSize (to break it)
};

// An encrypted version 2 or 3 pack made with the given keys and salt
// (entries stored uncompressed; CBC in version 2, GCM in version 3).
Bytes BuildEncryptedPack(int version, std::uint16_t flags, const DerivedKeys& keys,
                         const std::array<std::uint8_t, 16>& salt, const std::vector<CipherEntry>& entries);

// An encrypted version 1 pack: key SHA-256 of the password, one IV for all.
Bytes BuildEncryptedV1(const std::u16string& password, std::uint16_t flags, const std::vector<CipherEntry>& entries);

}  // namespace orvex::pack::test
