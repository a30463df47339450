// Opening a pack (recognition, password, whole-file MAC, index) and decoding
// single entries, all under the archive's one lock.
#include "pack/pack_archive.h"

#include <algorithm>
#include <new>

#include "compress/zstd_codec.h"
#include "pack/crc32.h"
#include "pack/secure_buffer.h"

namespace orvex::pack {
namespace {

// A Zstandard block yields at most 128 KiB and takes at least 4 bytes (an RLE
// block), so no frame expands more than 32768-fold. A declared content size
// beyond that is refused before anything is allocated for it.
constexpr std::uint64_t kMaxExpansion = 32768;

}  // namespace

std::u16string NormalizeEntryPath(std::u16string_view path) {
  std::u16string key(path);
  for (char16_t& c : key) {
    if (c == u'/') c = u'\\';
    else if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return key;
}

PackArchive::PackArchive() noexcept = default;

PackArchive::~PackArchive() {
  const std::lock_guard guard(lock_);
  CloseLocked();
}

bool PackArchive::Open(const std::u16string& path, const std::u16string& password) {
  const std::lock_guard guard(lock_);
  CloseLocked();
  bool ok = false;
  try {
    ok = OpenLocked(path, password);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    CloseLocked();
    return false;
  }
  isOpen_.store(true, std::memory_order_release);
  return true;
}

bool PackArchive::ReadExactly(std::uint64_t offset, std::vector<std::uint8_t>& bytes) {
  if (!file_.Seek(offset)) return false;
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    std::size_t got = 0;
    if (!file_.Read(bytes.data() + filled, bytes.size() - filled, got) || got == 0) return false;
    filled += got;
  }
  return true;
}

bool PackArchive::OpenLocked(const std::u16string& path, const std::u16string& password) {
  if (!file_.Open(path) || !file_.GetSize(fileSize_)) return false;

  std::vector<std::uint8_t> prefix(kPrefixSize);
  if (!ReadExactly(0, prefix)) return false;
  const int version = RecognizeVersion(prefix);
  if (version == 0) return false;
  std::vector<std::uint8_t> headerBytes(HeaderSize(version));
  if (!ReadExactly(0, headerBytes) || !ParseHeader(headerBytes, header_)) return false;
  const std::uint16_t flags = EffectiveFlags(version, header_.flags);

  if ((flags & kFlagEncrypted) != 0 && !UnlockKeys(password, flags)) return false;
  return LoadIndex(flags);
}

bool PackArchive::UnlockKeys(const std::u16string& password, std::uint16_t flags) {
  if (password.empty()) return false;
  const int version = header_.version;
  if (version == 1) {
    if (!DeriveV1Key(password, keys_.encryptionKey)) return false;
  } else if (!DerivePackKeys(password, header_.salt, keys_)) {
    return false;
  }

  if (version == 3 && (flags & kFlagCountsEncrypted) != 0) {
    SecureBuffer counts;
    const std::span<const std::uint8_t> stored(header_.raw.data() + kCountsOffset, kCountsSize);
    if (!AesGcmDecrypt(keys_.encryptionKey, header_.countsNonce, {}, stored, header_.countsTag, *counts) ||
        counts->size() != kCountsSize) {
      return false;
    }
    std::copy(counts->begin(), counts->end(), header_.raw.begin() + kCountsOffset);
    header_.countsReserved = LoadU32(counts->data());
    header_.entryCount = LoadU32(counts->data() + 4);
  }

  const bool checked = version == 3 ? CheckKeyGcm(keys_.encryptionKey, header_.packNonce, header_.keyCheck)
                                    : CheckKeyCbc(keys_.encryptionKey, header_.iv, header_.keyCheck);
  if (!checked) return false;
  keysReady_ = true;

  return version != 3 || (flags & kFlagFileMac) == 0 || VerifyFileMac(file_, keys_.macKey, fileSize_);
}

bool PackArchive::LoadIndex(std::uint16_t flags) {
  const int version = header_.version;
  const std::uint64_t indexStart = HeaderSize(version);
  if (header_.indexSize == 0) return header_.entryCount == 0;
  // Checked against the file before anything is allocated for it.
  if (indexStart + header_.indexSize > fileSize_) return false;

  SecureBuffer stored(header_.indexSize);
  if (!ReadExactly(indexStart, *stored)) return false;

  SecureBuffer decrypted;
  std::vector<std::uint8_t>* plain = &*stored;
  if (keysReady_ && (flags & kFlagIndexEncrypted) != 0) {
    bool ok = false;
    if (version == 2) {
      ok = AesCbcDecrypt(keys_.encryptionKey, header_.indexIv, *stored, *decrypted);
    } else {
      std::array<std::uint8_t, 8> aad {};
      StoreU32(aad.data(), header_.indexSize);
      StoreU32(aad.data() + 4, header_.entryCount);
      ok = AesGcmDecrypt(keys_.encryptionKey, header_.indexNonce, aad, *stored, header_.indexTag, *decrypted);
    }
    if (!ok) return false;
    plain = &*decrypted;
  }

  // Each record takes at least its fixed part and one name unit.
  const std::size_t smallestRecord = RecordFixedSize(version) + 2;
  if (header_.entryCount > plain->size() / smallestRecord) return false;
  if (!WalkIndex(version, *plain, header_.entryCount, entries_)) return false;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i].IsUnlisted()) lookup_[NormalizeEntryPath(entries_[i].name)] = i;
  }
  return true;
}

bool PackArchive::ReadFile(const std::u16string& path, std::vector<std::uint8_t>& out) {
  const std::lock_guard guard(lock_);
  try {
    const auto found = lookup_.find(NormalizeEntryPath(path));
    if (found == lookup_.end()) return false;
    return ReadEntryLocked(entries_[found->second], out);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool PackArchive::HasEntry(const std::u16string& path) const {
  const std::lock_guard guard(lock_);
  return lookup_.contains(NormalizeEntryPath(path));
}

bool PackArchive::FindPlainEntry(const std::u16string& path, PackEntry& entry) const {
  const std::lock_guard guard(lock_);
  const auto found = lookup_.find(NormalizeEntryPath(path));
  if (found == lookup_.end() || keysReady_ || entries_[found->second].compression != 0) return false;
  entry = entries_[found->second];
  return true;
}

bool PackArchive::ReadEntryAt(std::size_t index, std::vector<std::uint8_t>& out) {
  const std::lock_guard guard(lock_);
  if (index >= entries_.size() || entries_[index].IsUnlisted()) return false;
  try {
    return ReadEntryLocked(entries_[index], out);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool PackArchive::DecryptEntry(const PackEntry& entry, std::vector<std::uint8_t>& work) {
  SecureBuffer plain;
  bool ok = false;
  switch (header_.version) {
    case 1: ok = AesCbcDecrypt(keys_.encryptionKey, header_.iv, work, *plain); break;
    case 2: ok = AesCbcDecrypt(keys_.encryptionKey, entry.iv, work, *plain); break;
    case 3: {
      const std::vector<std::uint8_t> aad = NameBytes(entry.name);
      ok = AesGcmDecrypt(keys_.encryptionKey, entry.nonce, aad, work, entry.tag, *plain);
      if (ok && (EffectiveFlags(3, header_.flags) & kFlagDataKeystream) != 0) {
        ok = KeystreamXor(keys_.encryptionKey, header_.packNonce, *plain);
      }
      break;
    }
    default: break;
  }
  if (!ok) return false;
  // The ciphertext goes (wiped by the caller's buffer); the plaintext becomes the work buffer.
  work.swap(*plain);
  return true;
}

bool PackArchive::ReadEntryLocked(const PackEntry& entry, std::vector<std::uint8_t>& out) {
  if (!file_.IsOpen()) return false;
  // One 32-bit read request per entry: 4 GiB or more is outside the format.
  if (entry.storedSize > kMaxStoredSize) return false;
  if (entry.dataOffset > fileSize_ || entry.storedSize > fileSize_ - entry.dataOffset) return false;

  SecureBuffer work(static_cast<std::size_t>(entry.storedSize));
  if (!ReadExactly(entry.dataOffset, *work)) return false;
  if (keysReady_ && !DecryptEntry(entry, *work)) return false;

  if (entry.compression != 0) {
    std::uint64_t frameSize = 0;
    if (entry.contentSize > kMaxContentSize || entry.contentSize / kMaxExpansion > work->size()) return false;
    if (compress::GetFrameContentSize(*work, frameSize) != compress::FrameSize::kKnown ||
        frameSize != entry.contentSize) {
      return false;
    }
    WipeBytes(out);
    out.resize(static_cast<std::size_t>(entry.contentSize));
    std::size_t written = 0;
    if (!compress::Decompress(*work, out, written) || written != out.size()) {
      WipeBytes(out);
      return false;
    }
  } else {
    WipeBytes(out);
    out.swap(*work);
  }
  return Crc32(out) == entry.crc32;
}

void PackArchive::Close() noexcept {
  const std::lock_guard guard(lock_);
  CloseLocked();
}

void PackArchive::CloseLocked() noexcept {
  isOpen_.store(false, std::memory_order_release);
  file_.Close();
  fileSize_ = 0;
  entries_.clear();
  lookup_.clear();
  keys_.Wipe();
  keysReady_ = false;
  header_.Wipe();
}

std::vector<PackEntry> PackArchive::Entries() const {
  const std::lock_guard guard(lock_);
  return entries_;
}

int PackArchive::Version() const {
  const std::lock_guard guard(lock_);
  return header_.version;
}

std::uint16_t PackArchive::Flags() const {
  const std::lock_guard guard(lock_);
  return header_.flags;
}

}  // namespace orvex::pack
