// Hand-made packs and frames for the reader's tests.
#include "pack_bytes.h"

#include <algorithm>

namespace orvex::pack::test {

// Builds unencrypted packs and raw-block Zstandard frames in memory, as byte vectors grown by
// little-endian appends. BuildPlainPack fills the index and the data side by side, since a record
// holds the absolute offset of its bytes, and then joins header, index and data. Optional fields
// replace just the number written, so a pack can misstate its own layout while its bytes stay in
// place. The per-version size and magic helpers also serve the encrypted builders, and the table
// here is appended to the password when their keys are derived.
const std::array<std::uint8_t, 48> kDocPepper {
    0x00, 0xA0, 0x14, 0x58, 0xF0, 0x36, 0xA3, 0x20, 0x06, 0x25, 0xA7, 0x4C, 0x30, 0x76, 0x0C, 0xA0,
    0x37, 0x9B, 0x04, 0x17, 0x9D, 0x92, 0x40, 0x6E, 0xAC, 0x6C, 0xD0, 0x00, 0xF3, 0x0A, 0x42, 0x9F,
    0x26, 0xFE, 0x2D, 0x83, 0xBA, 0xC8, 0xDA, 0xA0, 0x88, 0x10, 0x61, 0x1C, 0xAE, 0x09, 0xBE, 0x82};

void PutU8(Bytes& b, std::uint8_t v) { b.push_back(v); }
void PutU16(Bytes& b, std::uint16_t v) {
  for (int i = 0; i < 2; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU64(Bytes& b, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutBytes(Bytes& b, const std::uint8_t* data, std::size_t size) { b.insert(b.end(), data, data + size); }
// Patches overwrite in place and never grow the vector, so the whole field must already exist at
// `at`.
void PatchU16(Bytes& b, std::size_t at, std::uint16_t v) {
  for (std::size_t i = 0; i < 2; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PatchU32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PatchU64(Bytes& b, std::size_t at, std::uint64_t v) {
  for (std::size_t i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Works per UTF-16 code unit, so a surrogate pair takes four bytes; no byte order mark or
// terminator is added.
Bytes Utf16Le(const std::u16string& s) {
  Bytes b;
  for (const char16_t c : s) PutU16(b, static_cast<std::uint16_t>(c));
  return b;
}

Bytes Ascii(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::array<std::uint8_t, 4> MagicFor(int version) {
  std::array<std::uint8_t, 4> magic {'Q', 'P', 'C', 'K'};
  for (std::size_t i = 0; i < 4; ++i) {
    if (version == 2) magic[i] ^= kDocMaskV2[i];
    if (version == 3) magic[i] ^= kDocMaskV3[i];
  }
  return magic;
}

std::size_t HeaderSizeOf(int version) { return version == 1 ? 64 : version == 2 ? 96 : 160; }
std::size_t FixedRecordSizeOf(int version) { return version == 1 ? 32 : version == 2 ? 48 : 64; }

// Reflected CRC: 0 - (crc & 1) is all ones when the low bit is set, which applies the polynomial
// without a branch. Empty input gives 0.
std::uint32_t BitwiseCrc32(const Bytes& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t byte : data) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

Bytes BuildPlainPack(const RawPack& pack) {
  const int v = pack.version;
  Bytes index;
  std::size_t indexLength = 0;
  for (const RawEntry& e : pack.entries) indexLength += FixedRecordSizeOf(v) + e.name.size() * 2;
  indexLength += pack.indexTrailer.size();
  // Data offsets count from the start of the pack, so the index length must be known before the
  // first record is written. A version 1 pack with one entry named "z" puts its data at 64 + 32 +
  // 2 = 98.
  std::uint64_t dataOffset = HeaderSizeOf(v) + indexLength;
  Bytes data;
  for (const RawEntry& e : pack.entries) {
    PutU64(index, e.dataOffset.value_or(dataOffset));
    PutU64(index, e.storedSize.value_or(e.stored.size()));
    // Size and CRC default to those of the stored bytes, which fits uncompressed entries; a
    // compressed one has to pass the values of its content.
    PutU64(index, e.contentSize.value_or(e.stored.size()));
    PutU32(index, e.crc.value_or(BitwiseCrc32(e.stored)));
    PutU16(index, e.nameLength.value_or(static_cast<std::uint16_t>(e.name.size())));
    PutU16(index, e.compression);
    if (v == 2) index.resize(index.size() + 16, 0x11);  // iv: ignored without Encrypted
    if (v == 3) {
      index.resize(index.size() + 12 + 16, 0x22);         // nonce, tag
      PutU8(index, e.entryFlags);
      index.resize(index.size() + 3, 0);
    }
    const Bytes name = Utf16Le(e.name);
    index.insert(index.end(), name.begin(), name.end());
    data.insert(data.end(), e.stored.begin(), e.stored.end());
    dataOffset += e.stored.size();
  }
  index.insert(index.end(), pack.indexTrailer.begin(), pack.indexTrailer.end());

  const auto magic = MagicFor(v);
  Bytes out(magic.begin(), magic.end());
  PutU16(out, static_cast<std::uint16_t>(v));
  PutU16(out, pack.flags);
  const std::uint32_t count = pack.entryCount.value_or(static_cast<std::uint32_t>(pack.entries.size()));
  const std::uint32_t indexSize = pack.indexSize.value_or(static_cast<std::uint32_t>(index.size()));
  if (v == 3) {
    PutU32(out, 0x5EED5EEDu);  // countsReserved
    PutU32(out, count);
    // resize takes the total length, not an amount to add: 16 bytes are written so far, so this
    // fills 32 and leaves indexSize at offset 48.
    out.resize(48, 0x33);      // salt, keyCheck
    PutU32(out, indexSize);
    out.resize(160, 0x44);     // nonces, tags, fileMac, reserved
  } else {
    PutU32(out, count);
    out.resize(44, 0x55);      // iv, keyCheck
    PutU32(out, indexSize);
    out.resize(HeaderSizeOf(v), 0x66);
  }
  out.insert(out.end(), index.begin(), index.end());
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes ZstdRawFrame(const Bytes& content, bool recordSize, std::optional<std::uint64_t> declared) {
  Bytes f {0x28, 0xB5, 0x2F, 0xFD};
  if (recordSize) {
    PutU8(f, 0xE0);  // 8-byte content size, single segment, no checksum, no dictionary
    PutU64(f, declared.value_or(content.size()));
  } else {
    PutU8(f, 0x00);  // no content size, window descriptor follows
    PutU8(f, 0x38);  // window 128 KiB
  }
  constexpr std::size_t kBlock = 128 * 1024;
  std::size_t done = 0;
  // The loop runs at least once, so empty content still gets a final block of size 0 to end the
  // frame.
  do {
    const std::size_t take = std::min(kBlock, content.size() - done);
    const bool last = done + take == content.size();
    // Bit 0 marks the last block, bits 1 and 2 hold type 0 (raw), and the size starts at bit 3. A
    // last block of 37856 bytes gives 0x49F01, written as 01 9F 04.
    const std::uint32_t header = (last ? 1u : 0u) | (0u << 1) | (static_cast<std::uint32_t>(take) << 3);
    PutU8(f, static_cast<std::uint8_t>(header));
    PutU8(f, static_cast<std::uint8_t>(header >> 8));
    PutU8(f, static_cast<std::uint8_t>(header >> 16));
    f.insert(f.end(), content.begin() + static_cast<std::ptrdiff_t>(done),
             content.begin() + static_cast<std::ptrdiff_t>(done + take));
    done += take;
  } while (done < content.size());
  return f;
}

}  // namespace orvex::pack::test
