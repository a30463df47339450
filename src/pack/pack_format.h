// Byte layouts of the pack archive: header recognition and parsing, the index
// walk, the record layout and the writer's serialisation of both. No I/O and
// no cryptography here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvex::pack {

// PackFlags bits that have a meaning; all others are ignored.
inline constexpr std::uint16_t kFlagEncrypted = 0x0001;
inline constexpr std::uint16_t kFlagIndexEncrypted = 0x0004;  // versions 2, 3
inline constexpr std::uint16_t kFlagFileMac = 0x0010;         // version 3
inline constexpr std::uint16_t kFlagCountsEncrypted = 0x0020; // version 3
inline constexpr std::uint16_t kFlagDataKeystream = 0x0080;   // version 3

// EntryFlags (version 3 records).
inline constexpr std::uint8_t kEntryUnlisted = 0x01;

inline constexpr std::size_t kHeaderSizeV1 = 64;
inline constexpr std::size_t kHeaderSizeV2 = 96;
inline constexpr std::size_t kHeaderSizeV3 = 160;
inline constexpr std::size_t kMaxHeaderSize = kHeaderSizeV3;
inline constexpr std::size_t kPrefixSize = 6;  // magic and version, read to recognise

inline constexpr std::size_t kFileMacOffset = 92;  // version 3
inline constexpr std::size_t kFileMacSize = 32;
inline constexpr std::size_t kCountsOffset = 8;    // version 3 counts block, 8 bytes
inline constexpr std::size_t kCountsSize = 8;

inline constexpr std::uint16_t kMaxNameLength = 4096;             // UTF-16 code units
inline constexpr std::uint64_t kMaxContentSize = 1073741824;      // 1 GiB, compressed entries
inline constexpr std::uint64_t kMaxStoredSize = 0xFFFFFFFFu;      // one 32-bit read request

// The header of any version, parsed. Fields a version lacks stay zero.
struct PackHeader {
  int version = 0;                 // 0: not parsed
  std::uint16_t flags = 0;
  std::uint32_t countsReserved = 0;  // version 3
  std::uint32_t entryCount = 0;
  std::uint32_t indexSize = 0;
  std::array<std::uint8_t, 16> iv {};        // version 1 iv, version 2 checkIv
  std::array<std::uint8_t, 16> keyCheck {};
  std::array<std::uint8_t, 16> salt {};      // versions 2, 3
  std::array<std::uint8_t, 16> indexIv {};   // version 2
  std::array<std::uint8_t, 12> indexNonce {};  // version 3 from here on
  std::array<std::uint8_t, 16> indexTag {};
  std::array<std::uint8_t, 12> packNonce {};
  std::array<std::uint8_t, 32> fileMac {};
  std::array<std::uint8_t, 12> countsNonce {};
  std::array<std::uint8_t, 16> countsTag {};
  // The header as read (version 3 keeps all 160 bytes; the counts block is
  // replaced by its plain form once decrypted).
  std::array<std::uint8_t, kMaxHeaderSize> raw {};

  // Overwrites every field with zeros.
  void Wipe() noexcept;
};

// One index record as loaded; fields in record order.
struct PackEntry {
  std::u16string name;  // exactly as stored (the AAD of a version 3 entry)
  std::uint64_t dataOffset = 0;
  std::uint64_t storedSize = 0;
  std::uint64_t contentSize = 0;
  std::uint32_t crc32 = 0;
  std::uint16_t compression = 0;          // 0 stored, otherwise one Zstandard frame
  std::array<std::uint8_t, 16> iv {};     // version 2 record IV, zeros otherwise
  std::array<std::uint8_t, 12> nonce {};  // version 3 record nonce, zeros otherwise
  std::array<std::uint8_t, 16> tag {};    // version 3 record tag, zeros otherwise
  std::uint8_t entryFlags = 0;            // version 3 record flags, 0 otherwise

  [[nodiscard]] bool IsUnlisted() const noexcept { return (entryFlags & kEntryUnlisted) != 0; }
};

[[nodiscard]] std::size_t HeaderSize(int version) noexcept;        // 0 for an unknown version
[[nodiscard]] std::size_t RecordFixedSize(int version) noexcept;   // 32, 48, 64; 0 if unknown

// The version that the first 6 bytes announce (magic and version must agree),
// or 0 when they are no pack.
[[nodiscard]] int RecognizeVersion(std::span<const std::uint8_t> prefix) noexcept;

// Parses a header of the recognised version; `bytes` holds at least HeaderSize(version).
[[nodiscard]] bool ParseHeader(std::span<const std::uint8_t> bytes, PackHeader& header) noexcept;

// The flags that take effect in this version: every bit but Encrypted needs
// Encrypted; IndexEncrypted needs version 2 or 3, the others version 3.
[[nodiscard]] std::uint16_t EffectiveFlags(int version, std::uint16_t flags) noexcept;

// What a file's header tells before it is opened, so that a password is asked
// for only when the pack is encrypted.
enum class PackFileKind { kUnreadable, kNotAPack, kTruncated, kPlain, kEncrypted };
[[nodiscard]] PackFileKind InspectPackFile(const std::u16string& path);

// Walks `entryCount` records of the plain index. Fails on any broken bound or
// a nameLength outside 1..4096; bytes after the last record are ignored.
// Never reserves memory from entryCount alone. May throw std::bad_alloc.
[[nodiscard]] bool WalkIndex(int version, std::span<const std::uint8_t> plainIndex, std::uint32_t entryCount,
                             std::vector<PackEntry>& entries);

// Writer side: the header bytes (HeaderSize(version) of them) and one record
// appended to an index. Reserved fields are written as zeros.
void SerializeHeader(const PackHeader& header, std::vector<std::uint8_t>& out);
void AppendRecord(int version, const PackEntry& entry, std::vector<std::uint8_t>& index);

// The name as stored: UTF-16LE code units, no terminator.
[[nodiscard]] std::vector<std::uint8_t> NameBytes(std::u16string_view name);

// Little-endian helpers shared by reader, writer and tests.
[[nodiscard]] std::uint16_t LoadU16(const std::uint8_t* p) noexcept;
[[nodiscard]] std::uint32_t LoadU32(const std::uint8_t* p) noexcept;
[[nodiscard]] std::uint64_t LoadU64(const std::uint8_t* p) noexcept;
void StoreU16(std::uint8_t* p, std::uint16_t v) noexcept;
void StoreU32(std::uint8_t* p, std::uint32_t v) noexcept;
void StoreU64(std::uint8_t* p, std::uint64_t v) noexcept;

}  // namespace orvex::pack
