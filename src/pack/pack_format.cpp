// Header recognition, header and record layouts, and the index walk.
#include "pack/pack_format.h"

#include <algorithm>
#include <cstring>

#include "crypto/cipher.h"
#include "pack/format_constants.h"
#include "platform/file.h"

namespace orvex::pack {
namespace {

// Translates between pack bytes and the in-memory PackHeader and PackEntry for versions 1 to 3, in
// both directions. Reading goes from RecognizeVersion through ParseHeader to WalkIndex; writing
// mirrors it with SerializeHeader and AppendRecord, so an offset changed on one side must change
// on the other. A size of 0 from HeaderSize or RecordFixedSize stands for an unsupported version.
// No state is kept between calls, and InspectPackFile is the one function that touches the disk,
// reading no more than the largest header to classify a file.
template <std::size_t N>
void LoadArray(const std::uint8_t* p, std::array<std::uint8_t, N>& out) noexcept {
  std::memcpy(out.data(), p, N);
}

template <std::size_t N>
void StoreArray(std::uint8_t* p, const std::array<std::uint8_t, N>& in) noexcept {
  std::memcpy(p, in.data(), N);
}

// Undoes the mask by XOR before comparing; SerializeHeader applies the same XOR when writing. It
// reads four bytes unchecked, so the caller must have tested the prefix length.
bool MaskedMagicMatches(std::span<const std::uint8_t> prefix, const std::array<std::uint8_t, 4>& mask) noexcept {
  for (std::size_t i = 0; i < 4; ++i) {
    if ((prefix[i] ^ mask[i]) != kMagic[i]) return false;
  }
  return true;
}

}  // namespace

std::uint16_t LoadU16(const std::uint8_t* p) noexcept {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t LoadU32(const std::uint8_t* p) noexcept {
  // The casts come before the shifts because a plain byte promotes to signed int, where 0x80 << 24
  // no longer fits. Bytes 78 56 34 12 load as 0x12345678.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t LoadU64(const std::uint8_t* p) noexcept {
  return static_cast<std::uint64_t>(LoadU32(p)) | (static_cast<std::uint64_t>(LoadU32(p + 4)) << 32);
}
void StoreU16(std::uint8_t* p, std::uint16_t v) noexcept {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void StoreU32(std::uint8_t* p, std::uint32_t v) noexcept {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void StoreU64(std::uint8_t* p, std::uint64_t v) noexcept {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Zeroing the object as raw memory works because its members are plain integers and byte arrays. A
// member that owns memory, such as a string, would be corrupted here. The version becomes 0, the
// unparsed state.
void PackHeader::Wipe() noexcept { crypto::SecureZero(this, sizeof(*this)); }

std::size_t HeaderSize(int version) noexcept {
  switch (version) {
    case 1: return kHeaderSizeV1;
    case 2: return kHeaderSizeV2;
    case 3: return kHeaderSizeV3;
    default: return 0;
  }
}

// Bytes before the name in a record. Version 1 ends with the compression field at 30; version 2
// adds an IV at 32; version 3 has a nonce at 32, a tag at 44 and the flags byte at 60.
std::size_t RecordFixedSize(int version) noexcept {
  switch (version) {
    case 1: return 32;
    case 2: return 48;
    case 3: return 64;
    default: return 0;
  }
}

// The version number is read first and selects which form of the magic must match, so a version 2
// number with an unmasked magic yields 0.
int RecognizeVersion(std::span<const std::uint8_t> prefix) noexcept {
  if (prefix.size() < kPrefixSize) return 0;
  const std::uint16_t version = LoadU16(prefix.data() + 4);
  if (version == 1 && std::equal(kMagic.begin(), kMagic.end(), prefix.begin())) return 1;
  if (version == 2 && MaskedMagicMatches(prefix, MagicMaskV2)) return 2;
  if (version == 3 && MaskedMagicMatches(prefix, MagicMaskV3)) return 3;
  return 0;
}

// Builds the mask of bits this version honours. In version 2, flags 0x0015 give 0x0005 because
// 0x0010 needs version 3; flags 0x0014 give 0 in every version, since Encrypted is missing.
std::uint16_t EffectiveFlags(int version, std::uint16_t flags) noexcept {
  if ((flags & kFlagEncrypted) == 0) return 0;
  std::uint16_t allowed = kFlagEncrypted;
  if (version >= 2) allowed |= kFlagIndexEncrypted;
  if (version == 3) allowed |= kFlagFileMac | kFlagCountsEncrypted | kFlagDataKeystream;
  return static_cast<std::uint16_t>(flags & allowed);
}

// The output is wiped first, so a failed parse leaves version 0 and no values from an earlier
// header. Field contents such as entryCount are not judged here; WalkIndex checks them against the
// real index.
bool ParseHeader(std::span<const std::uint8_t> bytes, PackHeader& header) noexcept {
  header.Wipe();
  const int version = RecognizeVersion(bytes);
  const std::size_t size = HeaderSize(version);
  if (version == 0 || bytes.size() < size) return false;
  const std::uint8_t* p = bytes.data();
  header.version = version;
  header.flags = LoadU16(p + 6);
  // Copies just this version's header; for versions 1 and 2 the rest of raw stays zero from the
  // wipe.
  std::memcpy(header.raw.data(), p, size);
  switch (version) {
    case 1:
    case 2:
      header.entryCount = LoadU32(p + 8);
      LoadArray(p + 12, header.iv);
      LoadArray(p + 28, header.keyCheck);
      header.indexSize = LoadU32(p + 44);
      if (version == 2) {
        LoadArray(p + 48, header.salt);
        LoadArray(p + 64, header.indexIv);
      }
      break;
    case 3:
      header.countsReserved = LoadU32(p + 8);
      header.entryCount = LoadU32(p + 12);
      LoadArray(p + 16, header.salt);
      LoadArray(p + 32, header.keyCheck);
      header.indexSize = LoadU32(p + 48);
      LoadArray(p + 52, header.indexNonce);
      LoadArray(p + 64, header.indexTag);
      LoadArray(p + 80, header.packNonce);
      LoadArray(p + 92, header.fileMac);
      LoadArray(p + 124, header.countsNonce);
      LoadArray(p + 136, header.countsTag);
      break;
    default:
      return false;
  }
  return true;
}

// Writes from the parsed fields, not from raw. Starting from zeros leaves the tail after the last
// field zero, for example bytes 152 to 159 in version 3. An unknown version produces an empty
// vector.
void SerializeHeader(const PackHeader& header, std::vector<std::uint8_t>& out) {
  const std::size_t size = HeaderSize(header.version);
  out.assign(size, 0);
  if (size == 0) return;
  std::uint8_t* p = out.data();
  const std::array<std::uint8_t, 4>* mask = header.version == 2 ? &MagicMaskV2
                                          : header.version == 3 ? &MagicMaskV3
                                                                : nullptr;
  for (std::size_t i = 0; i < 4; ++i) {
    p[i] = static_cast<std::uint8_t>(kMagic[i] ^ (mask ? (*mask)[i] : 0));
  }
  StoreU16(p + 4, static_cast<std::uint16_t>(header.version));
  StoreU16(p + 6, header.flags);
  if (header.version == 3) {
    StoreU32(p + 8, header.countsReserved);
    StoreU32(p + 12, header.entryCount);
    StoreArray(p + 16, header.salt);
    StoreArray(p + 32, header.keyCheck);
    StoreU32(p + 48, header.indexSize);
    StoreArray(p + 52, header.indexNonce);
    StoreArray(p + 64, header.indexTag);
    StoreArray(p + 80, header.packNonce);
    StoreArray(p + 92, header.fileMac);
    StoreArray(p + 124, header.countsNonce);
    StoreArray(p + 136, header.countsTag);
    return;
  }
  StoreU32(p + 8, header.entryCount);
  StoreArray(p + 12, header.iv);
  StoreArray(p + 28, header.keyCheck);
  StoreU32(p + 44, header.indexSize);
  if (header.version == 2) {
    StoreArray(p + 48, header.salt);
    StoreArray(p + 64, header.indexIv);
  }
}

// On failure, entries may still hold the records read before the broken one, so callers must not
// use it unless the result is true.
bool WalkIndex(int version, std::span<const std::uint8_t> plainIndex, std::uint32_t entryCount,
               std::vector<PackEntry>& entries) {
  entries.clear();
  const std::size_t fixed = RecordFixedSize(version);
  if (fixed == 0) return false;
  std::size_t position = 0;
  for (std::uint32_t n = 0; n < entryCount; ++n) {
    // Cannot wrap: position advances only by lengths already checked against what was left, so it
    // never exceeds the index size.
    const std::size_t left = plainIndex.size() - position;
    if (fixed > left) return false;
    const std::uint8_t* p = plainIndex.data() + position;
    const std::uint16_t nameLength = LoadU16(p + 28);
    if (nameLength == 0 || nameLength > kMaxNameLength) return false;
    const std::size_t nameBytes = std::size_t {nameLength} * 2;
    // Compared by subtraction, which is valid because fixed <= left was tested above. With 40
    // bytes left in version 1, 8 remain for the name: 4 units fit, 5 are refused.
    if (nameBytes > left - fixed) return false;

    PackEntry entry;
    entry.dataOffset = LoadU64(p);
    entry.storedSize = LoadU64(p + 8);
    entry.contentSize = LoadU64(p + 16);
    entry.crc32 = LoadU32(p + 24);
    entry.compression = LoadU16(p + 30);
    if (version == 2) LoadArray(p + 32, entry.iv);
    if (version == 3) {
      LoadArray(p + 32, entry.nonce);
      LoadArray(p + 44, entry.tag);
      entry.entryFlags = p[60];
    }
    entry.name.resize(nameLength);
    for (std::size_t i = 0; i < nameLength; ++i) entry.name[i] = static_cast<char16_t>(LoadU16(p + fixed + 2 * i));
    // Records are added one by one, so memory grows with the index actually
    // present, never with the declared entryCount.
    entries.push_back(std::move(entry));
    // A version 3 record with a 5-unit name takes 64 + 10 = 74 bytes; records follow each other
    // without padding.
    position += fixed + nameBytes;
  }
  return true;
}

std::vector<std::uint8_t> NameBytes(std::u16string_view name) {
  std::vector<std::uint8_t> bytes(name.size() * 2);
  for (std::size_t i = 0; i < name.size(); ++i) StoreU16(bytes.data() + 2 * i, name[i]);
  return bytes;
}

// The version must be one RecordFixedSize knows, as the fields are written into the space it
// reserves. The name length is narrowed to 16 bits, so the caller has to enforce kMaxNameLength
// first, as PackWriter::Build does.
void AppendRecord(int version, const PackEntry& entry, std::vector<std::uint8_t>& index) {
  const std::size_t fixed = RecordFixedSize(version);
  const std::size_t start = index.size();
  index.resize(start + fixed, 0);
  std::uint8_t* p = index.data() + start;
  StoreU64(p, entry.dataOffset);
  StoreU64(p + 8, entry.storedSize);
  StoreU64(p + 16, entry.contentSize);
  StoreU32(p + 24, entry.crc32);
  StoreU16(p + 28, static_cast<std::uint16_t>(entry.name.size()));
  StoreU16(p + 30, entry.compression);
  if (version == 2) StoreArray(p + 32, entry.iv);
  if (version == 3) {
    StoreArray(p + 32, entry.nonce);
    StoreArray(p + 44, entry.tag);
    p[60] = entry.entryFlags;
  }
  // The insert below may reallocate the index and invalidate p, so the fixed fields have to be
  // complete by now.
  const std::vector<std::uint8_t> name = NameBytes(entry.name);
  index.insert(index.end(), name.begin(), name.end());
}

PackFileKind InspectPackFile(const std::u16string& path) {
  platform::InputFile file;
  if (!file.Open(path)) return PackFileKind::kUnreadable;
  std::vector<std::uint8_t> header(kMaxHeaderSize);
  std::size_t got = 0, filled = 0;
  // A read may return fewer bytes than asked, hence the loop. End of file and a read error both
  // end it, and the file is then judged by the bytes obtained.
  while (filled < header.size() && file.Read(header.data() + filled, header.size() - filled, got) && got > 0) {
    filled += got;
  }
  header.resize(filled);
  const int version = RecognizeVersion(header);
  if (version == 0) return PackFileKind::kNotAPack;
  PackHeader parsed;
  // Magic and version matched but the header is cut short: a 50-byte version 2 file ends here,
  // while one under 6 bytes was already reported as kNotAPack.
  if (!ParseHeader(header, parsed)) return PackFileKind::kTruncated;
  return (EffectiveFlags(version, parsed.flags) & kFlagEncrypted) != 0 ? PackFileKind::kEncrypted
                                                                       : PackFileKind::kPlain;
}

}  // namespace orvex::pack
