// Opening a pack (recognition, password, whole-file MAC, index) and decoding
// single entries, all under the archive's one lock.
#include "pack/pack_archive.h"

#include <algorithm>
#include <new>

#include "pack/entry_stream.h"
#include "pack/secure_buffer.h"

namespace orvex::pack {
// Turns a pack file into a table of entries and serves their decoded bytes. Opening runs the
// header, key and index steps in that order, because each uses what the one before left in
// header_, keys_ and fileSize_. Path lookups go through lookup_, which maps a normalized path to a
// position in entries_. Whole reads and streams meet in StartStreamLocked, which picks the cipher
// settings for the pack's version. The private methods expect lock_ to be held already, since a
// std::mutex cannot be taken twice by one thread.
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

// Whatever was open before is closed first, so a failed Open does not fall back to the earlier
// pack.
bool PackArchive::Open(const std::u16string& path, const std::u16string& password, WholeFileCheck wholeFile) {
  const std::lock_guard guard(lock_);
  CloseLocked();
  bool ok = false;
  try {
    ok = OpenLocked(path, password, wholeFile);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) {
    // The failure may come after keys were derived or part of the index was loaded; this drops
    // both.
    CloseLocked();
    return false;
  }
  // Stored last, with release order, so a thread that sees true through IsOpen's acquire load also
  // sees the finished open. Using the other members still takes the lock.
  isOpen_.store(true, std::memory_order_release);
  return true;
}

// The size of `bytes` is the amount demanded. A short read is continued where it stopped: for 160
// bytes, a read of 100 is followed by a request for the remaining 60. Reading nothing means the
// file ended early and counts as failure.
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

// The header's length depends on the version, so a fixed prefix is read first to find the version,
// then the whole header is read again from offset 0.
bool PackArchive::OpenLocked(const std::u16string& path, const std::u16string& password, WholeFileCheck wholeFile) {
  if (!file_.Open(path) || !file_.GetSize(fileSize_)) return false;
  // Kept for streams, which open their own handle on this path later.
  path_ = path;

  std::vector<std::uint8_t> prefix(kPrefixSize);
  if (!ReadExactly(0, prefix)) return false;
  const int version = RecognizeVersion(prefix);
  if (version == 0) return false;
  std::vector<std::uint8_t> headerBytes(HeaderSize(version));
  if (!ReadExactly(0, headerBytes) || !ParseHeader(headerBytes, header_)) return false;
  const std::uint16_t flags = EffectiveFlags(version, header_.flags);

  // Without the encrypted flag the password is ignored and keysReady_ stays false, which LoadIndex
  // and StartStreamLocked take to mean that nothing is to be decrypted.
  if ((flags & kFlagEncrypted) != 0 && !UnlockKeys(password, flags, wholeFile)) return false;
  return LoadIndex(flags);
}

bool PackArchive::UnlockKeys(const std::u16string& password, std::uint16_t flags, WholeFileCheck wholeFile) {
  if (password.empty()) return false;
  const int version = header_.version;
  if (version == 1) {
    if (!DeriveV1Key(password, keys_.encryptionKey)) return false;
  } else if (!DerivePackKeys(password, header_.salt, keys_)) {
    return false;
  }

  // This has to come before LoadIndex, which uses entryCount both as authenticated data and as the
  // number of records. A wrong password already fails here, because the tag does not match.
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
  // Set before the whole-file MAC is checked; if that check fails, Open resets it through
  // CloseLocked.
  keysReady_ = true;

  // The MAC comes last because it reads the entire file, while a wrong password is found above
  // from the header alone.
  return version != 3 || (flags & kFlagFileMac) == 0 || wholeFile == WholeFileCheck::kLeaveToEntries ||
         VerifyFileMac(file_, keys_.macKey, fileSize_);
}

bool PackArchive::LoadIndex(std::uint16_t flags) {
  const int version = header_.version;
  const std::uint64_t indexStart = HeaderSize(version);
  // A pack without an index is valid only if it also claims no entries.
  if (header_.indexSize == 0) return header_.entryCount == 0;
  // Checked against the file before anything is allocated for it.
  if (indexStart + header_.indexSize > fileSize_) return false;

  SecureBuffer stored(header_.indexSize);
  if (!ReadExactly(indexStart, *stored)) return false;

  SecureBuffer decrypted;
  // Points at whichever buffer holds the readable index. Both buffers live until the function
  // returns, so the pointer stays valid through WalkIndex.
  std::vector<std::uint8_t>* plain = &*stored;
  if (keysReady_ && (flags & kFlagIndexEncrypted) != 0) {
    bool ok = false;
    if (version == 2) {
      ok = AesCbcDecrypt(keys_.encryptionKey, header_.indexIv, *stored, *decrypted);
    } else {
      // Index size and entry count are bound to the tag, so changing either in the header makes
      // decryption fail. A writer must store them in this same order.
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
  // Dividing avoids an overflow that multiplying the count could cause. If the smallest record
  // took 50 bytes, a 120-byte index could hold at most 2 entries, and a count of 3 would be
  // refused.
  if (header_.entryCount > plain->size() / smallestRecord) return false;
  if (!WalkIndex(version, *plain, header_.entryCount, entries_)) return false;
  // Unlisted records keep their place in entries_, so positions match Entries(), but no path finds
  // them. When two names normalize to the same key the later one wins: with "A/b" at 0 and "a\b"
  // at 3, the path finds 3, while ReadEntryAt(0) still reads the first.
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

// Hands out a copy because entries_ may be cleared by another thread as soon as the lock is
// released.
bool PackArchive::FindEntry(const std::u16string& path, PackEntry& entry) const {
  const std::lock_guard guard(lock_);
  const auto found = lookup_.find(NormalizeEntryPath(path));
  if (found == lookup_.end()) return false;
  entry = entries_[found->second];
  return true;
}

bool PackArchive::CheckWholeFile() {
  const std::lock_guard guard(lock_);
  // A closed archive has to fail here, before the test below that returns true for packs without a
  // MAC.
  if (!file_.IsOpen()) return false;
  const std::uint16_t flags = EffectiveFlags(header_.version, header_.flags);
  if (header_.version != 3 || (flags & kFlagFileMac) == 0) return true;
  return keysReady_ && VerifyFileMac(file_, keys_.macKey, fileSize_);
}

// The lock covers only the start of the stream. The null file makes the stream open its own
// handle, so later pieces do not disturb the position of file_.
PackArchive::EntryOpen PackArchive::OpenEntry(const std::u16string& path, EntryStream& stream) const {
  const std::lock_guard guard(lock_);
  const auto found = lookup_.find(NormalizeEntryPath(path));
  if (found == lookup_.end()) return EntryOpen::kMissing;
  return StartStreamLocked(entries_[found->second], nullptr, stream) ? EntryOpen::kOpened : EntryOpen::kFailed;
}

PackArchive::EntryOpen PackArchive::OpenEntryAt(std::size_t index, EntryStream& stream) const {
  const std::lock_guard guard(lock_);
  if (index >= entries_.size() || entries_[index].IsUnlisted()) return EntryOpen::kMissing;
  return StartStreamLocked(entries_[index], nullptr, stream) ? EntryOpen::kOpened : EntryOpen::kFailed;
}

// Without keys, `protection` keeps its default of no cipher. Otherwise it receives a copy of the
// key, which is wiped at the latest when `protection` is destroyed.
bool PackArchive::StartStreamLocked(const PackEntry& entry, platform::InputFile* file, EntryStream& stream) const {
  EntryProtection protection;
  if (keysReady_) {
    protection.key = keys_.encryptionKey;
    switch (header_.version) {
      case 1:
        protection.cipher = EntryProtection::Cipher::kCbc;
        // Version 1 has one IV for the whole pack; version 2 below takes one from each entry.
        std::copy(header_.iv.begin(), header_.iv.end(), protection.iv.begin());
        break;
      case 2:
        protection.cipher = EntryProtection::Cipher::kCbc;
        protection.iv = entry.iv;
        break;
      default:
        protection.cipher = EntryProtection::Cipher::kGcm;
        protection.keystream = (EffectiveFlags(3, header_.flags) & kFlagDataKeystream) != 0;
        protection.packNonce = header_.packNonce;
        break;
    }
  }
  return stream.Start(entry, protection, file, path_);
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

bool PackArchive::ReadEntryLocked(const PackEntry& entry, std::vector<std::uint8_t>& out) {
  WipeBytes(out);
  if (!file_.IsOpen()) return false;
  // Through the archive's own handle, under its lock.
  EntryStream stream;
  if (!StartStreamLocked(entry, &file_, stream)) return false;
  // The size hint is bounded by the file's size or by the format's 1 GiB.
  out.reserve(static_cast<std::size_t>(stream.SizeHint()));
  for (;;) {
    std::span<const std::uint8_t> piece;
    // Pieces already appended are unproven until the stream reports its end, so a late failure
    // wipes them all. Success is an empty piece: pieces of 100 and 50 bytes, then an empty one,
    // leave 150 bytes in `out`.
    if (!stream.Next(piece)) {
      WipeBytes(out);
      return false;
    }
    if (piece.empty()) return true;
    out.insert(out.end(), piece.begin(), piece.end());
  }
}

void PackArchive::Close() noexcept {
  const std::lock_guard guard(lock_);
  CloseLocked();
}

// Also runs on an archive that was never opened, as Open calls it first. keysReady_ must be reset
// together with the keys, or later code would treat wiped keys as usable.
void PackArchive::CloseLocked() noexcept {
  isOpen_.store(false, std::memory_order_release);
  file_.Close();
  fileSize_ = 0;
  path_.clear();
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

// The field as the header stores it, not the EffectiveFlags result that the reading code goes by.
std::uint16_t PackArchive::Flags() const {
  const std::lock_guard guard(lock_);
  return header_.flags;
}

}  // namespace orvex::pack
