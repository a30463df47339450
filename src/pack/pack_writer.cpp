// Pack writer: layers each entry (compression, keystream, encryption), lays
// out header, index and data, then seals the index, the counts block and the
// whole-file MAC as the flags ask.
#include "pack/pack_writer.h"

#include <algorithm>
#include <new>
#include <set>

#include "compress/zstd_codec.h"
#include "crypto/cipher.h"
#include "pack/crc32.h"
#include "pack/pack_crypto.h"
#include "pack/pack_format.h"
#include "pack/secure_buffer.h"

namespace orvex::pack {
namespace {

// Draws random values of one size and refuses to hand out the same one twice.
template <std::size_t N>
class UniqueRandom {
 public:
  // Redraws on a repeat, up to 8 times. False means either that the random source failed or that
  // every draw was a duplicate; callers treat both as a failed build.
  [[nodiscard]] bool Next(std::array<std::uint8_t, N>& value) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      if (!crypto::RandomBytes(value)) return false;
      if (used_.insert(value).second) return true;
    }
    return false;
  }

 private:
  std::set<std::array<std::uint8_t, N>> used_;
};

// Keeps an entry's record next to its stored bytes, because dataOffset can be filled in only once
// the sizes of all names, and so of the index, are known.
struct LaidOutEntry {
  PackEntry record;
  std::vector<std::uint8_t> stored;
};

}  // namespace

PackWriter::PackWriter(const PackWriteOptions& options) : options_(options) {}

PackWriter::~PackWriter() {
  crypto::SecureZero(options_.password.data(), options_.password.size() * sizeof(char16_t));
  for (auto& entry : entries_) WipeBytes(entry.content);
}

// Accepts the entry unchecked; name, size and version rules are applied in Build.
void PackWriter::Add(PackWriteEntry entry) { entries_.push_back(std::move(entry)); }

// Returns false so that a failing step can record its message and leave Build in one statement.
bool PackWriter::Fail(std::string message) {
  error_ = std::move(message);
  return false;
}

// The order of steps is fixed by dependencies: keys, then stored bytes, then index size, then
// offsets, then the sealed index and counts, then the header, and the MAC last. The caller should
// use pack only when the result is true.
bool PackWriter::Build(std::vector<std::uint8_t>& pack) {
  try {
    pack.clear();
    error_.clear();
    const int version = options_.version;
    if (HeaderSize(version) == 0) return Fail("unknown pack version");
    // The header keeps the flags as given, while every decision below uses the effective ones.
    // Version 3 with 0x0010 alone writes that bit but adds no MAC.
    const std::uint16_t effective = EffectiveFlags(version, options_.flags);
    const bool encrypted = (effective & kFlagEncrypted) != 0;
    if (encrypted && options_.password.empty()) return Fail("an encrypted pack needs a password");
    if (entries_.size() > 0xFFFFFFFFu) return Fail("too many entries");

    PackHeader header;
    header.version = version;
    header.flags = options_.flags;
    header.entryCount = static_cast<std::uint32_t>(entries_.size());

    PackKeys keys;
    // Each pool spans the whole pack, so an entry's IV or nonce also differs from those drawn for
    // the header, index and counts under the same key.
    UniqueRandom<16> ivs;
    UniqueRandom<12> nonces;
    if (encrypted) {
      if (version == 1) {
        if (!crypto::RandomBytes(header.iv) || !DeriveV1Key(options_.password, keys.encryptionKey) ||
            !MakeKeyCheckCbc(keys.encryptionKey, header.iv, header.keyCheck)) {
          return Fail("key set-up failed");
        }
      } else {
        if (!crypto::RandomBytes(header.salt) || !DerivePackKeys(options_.password, header.salt, keys)) {
          return Fail("key derivation failed");
        }
        const bool checked =
            version == 2 ? ivs.Next(header.iv) && ivs.Next(header.indexIv) &&
                               MakeKeyCheckCbc(keys.encryptionKey, header.iv, header.keyCheck)
                         : nonces.Next(header.packNonce) &&
                               MakeKeyCheckGcm(keys.encryptionKey, header.packNonce, header.keyCheck);
        if (!checked) return Fail("key set-up failed");
      }
    }

    // Each entry's stored bytes, and the plain index size that fixes where data starts.
    std::vector<LaidOutEntry> laid(entries_.size());
    std::size_t plainIndexSize = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const PackWriteEntry& source = entries_[i];
      LaidOutEntry& out = laid[i];
      if (source.name.empty() || source.name.size() > kMaxNameLength) {
        return Fail("entry name must have 1 to 4096 UTF-16 units");
      }
      if (source.unlisted && version != 3) return Fail("Unlisted entries need version 3");
      if (source.compress && source.content.size() > kMaxContentSize) {
        return Fail("a compressed entry may hold at most 1 GiB");
      }
      out.record.name = source.name;
      // Checksum and size describe the original content, before compression and encryption, so a
      // reader can compare them only after undoing both.
      out.record.crc32 = Crc32(source.content);
      out.record.contentSize = source.content.size();
      out.record.entryFlags = source.unlisted ? kEntryUnlisted : 0;

      // Lives for one iteration, so the compressed or copied plaintext is wiped before the next
      // entry, also on an early return.
      SecureBuffer layer;
      if (source.compress) {
        out.record.compression = 1;
        if (!compress::Compress(source.content, source.compressionLevel, *layer)) {
          return Fail("compression failed (is the Zstandard library available?)");
        }
      } else {
        *layer = source.content;
      }
      if (encrypted) {
        // The keystream is XORed in after compression and beneath the encryption, so a reader must
        // decrypt, apply it again, and then decompress.
        if ((effective & kFlagDataKeystream) != 0 &&
            !KeystreamXor(keys.encryptionKey, header.packNonce, *layer)) {
          return Fail("keystream failed");
        }
        bool ok = false;
        if (version == 1) {
          ok = AesCbcEncrypt(keys.encryptionKey, header.iv, *layer, out.stored);
        } else if (version == 2) {
          ok = ivs.Next(out.record.iv) && AesCbcEncrypt(keys.encryptionKey, out.record.iv, *layer, out.stored);
        } else {
          // The name goes in as additional authenticated data, in the same bytes AppendRecord
          // stores. Renaming a record afterwards makes its tag check fail.
          ok = nonces.Next(out.record.nonce) &&
               AesGcmEncrypt(keys.encryptionKey, out.record.nonce, NameBytes(source.name), *layer, out.stored,
                             out.record.tag);
        }
        if (!ok) return Fail("encryption failed");
      } else {
        out.stored.swap(*layer);
      }
      // Checked after encryption, so CBC padding counts towards the limit.
      if (out.stored.size() > kMaxStoredSize) return Fail("an entry must stay below 4 GiB stored");
      out.record.storedSize = out.stored.size();
      plainIndexSize += RecordFixedSize(version) + source.name.size() * 2;
    }

    const bool indexEncrypted = (effective & kFlagIndexEncrypted) != 0;
    // CBC pads to the next whole block (always at least one byte); GCM adds nothing.
    const std::size_t storedIndexSize =
        indexEncrypted && version == 2 ? (plainIndexSize / 16 + 1) * 16 : plainIndexSize;
    if (storedIndexSize > 0xFFFFFFFFu) return Fail("index too large");
    header.indexSize = static_cast<std::uint32_t>(storedIndexSize);

    SecureBuffer plainIndex;
    // Offsets count from the start of the file. In version 1, two entries with 1-unit names need a
    // 68-byte index, so data starts at 64 + 68 = 132; if the first stores 10 bytes, the second
    // starts at 142.
    std::uint64_t offset = HeaderSize(version) + storedIndexSize;
    for (LaidOutEntry& entry : laid) {
      entry.record.dataOffset = offset;
      offset += entry.record.storedSize;
      AppendRecord(version, entry.record, *plainIndex);
    }

    std::vector<std::uint8_t> storedIndex;
    if (indexEncrypted) {
      bool ok = false;
      if (version == 2) {
        ok = AesCbcEncrypt(keys.encryptionKey, header.indexIv, *plainIndex, storedIndex);
      } else {
        // Ties the index tag to the header's indexSize and entryCount, so both must have their
        // final values before this point.
        std::array<std::uint8_t, 8> aad {};
        StoreU32(aad.data(), header.indexSize);
        StoreU32(aad.data() + 4, header.entryCount);
        ok = nonces.Next(header.indexNonce) &&
             AesGcmEncrypt(keys.encryptionKey, header.indexNonce, aad, *plainIndex, storedIndex, header.indexTag);
      }
      // The records already contain offsets based on the predicted size; an index of another
      // length would shift the data away from them.
      if (!ok || storedIndex.size() != storedIndexSize) return Fail("index encryption failed");
    } else {
      storedIndex = *plainIndex;
    }

    std::vector<std::uint8_t> countsCipher;
    if ((effective & kFlagCountsEncrypted) != 0) {
      // Same layout as header bytes 8 to 15, so the ciphertext can replace them one for one.
      std::array<std::uint8_t, kCountsSize> counts {};
      StoreU32(counts.data(), header.countsReserved);
      StoreU32(counts.data() + 4, header.entryCount);
      if (!nonces.Next(header.countsNonce) ||
          !AesGcmEncrypt(keys.encryptionKey, header.countsNonce, {}, counts, countsCipher, header.countsTag) ||
          countsCipher.size() != kCountsSize) {
        return Fail("counts encryption failed");
      }
    }

    // Must follow the sealing steps, which fill in the nonces and tags the header carries. The
    // plain counts it writes are then overwritten by their ciphertext.
    SerializeHeader(header, pack);
    if (!countsCipher.empty()) std::copy(countsCipher.begin(), countsCipher.end(), pack.begin() + kCountsOffset);
    // After the layout loop, offset equals the size of the finished pack.
    pack.reserve(static_cast<std::size_t>(offset));
    pack.insert(pack.end(), storedIndex.begin(), storedIndex.end());
    for (const LaidOutEntry& entry : laid) pack.insert(pack.end(), entry.stored.begin(), entry.stored.end());

    // Comes last because later changes to the pack would invalidate it. It therefore covers the
    // counts in encrypted form, and a verifier must zero bytes 92 to 123 before recomputing.
    if ((effective & kFlagFileMac) != 0) {
      // The MAC covers the whole file with its own field still zero.
      crypto::Sha256Digest mac {};
      const std::span<const std::uint8_t> whole[] = {pack};
      if (!HmacSha256(keys.macKey, whole, mac)) return Fail("file MAC failed");
      std::copy(mac.begin(), mac.end(), pack.begin() + kFileMacOffset);
    }
    header.Wipe();
    return true;
  } catch (const std::bad_alloc&) {
    // Drops a partly assembled pack, since memory can also run out while the pieces are being
    // joined.
    pack.clear();
    return Fail("out of memory");
  }
}

}  // namespace orvex::pack
