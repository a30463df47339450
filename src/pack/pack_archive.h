// One open pack archive (".qpk", versions 1 to 3): validates the header and
// the password, loads the index, and decodes single entries on request, whole
// or as a stream. One exclusive lock per archive serialises its open, reads
// and close; a stream reads through a handle of its own.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "pack/pack_crypto.h"
#include "pack/pack_format.h"
#include "platform/file.h"

namespace orvex::pack {

class EntryStream;

// The lookup key of an entry path: "/" becomes "\", A-Z become a-z, nothing
// else changes (no trimming, no folding of "." or "..", no separator collapsing).
[[nodiscard]] std::u16string NormalizeEntryPath(std::u16string_view path);

class PackArchive {
 public:
  PackArchive() noexcept;
  ~PackArchive();
  PackArchive(const PackArchive&) = delete;
  PackArchive& operator=(const PackArchive&) = delete;

  // Whether a version 3 pack's whole-file MAC is checked on open. Only a pack
  // whose bytes are not all at hand (a partial copy of a pack on a web
  // server) leaves it to each entry's own checks and the caller's digests.
  enum class WholeFileCheck { kCheck, kLeaveToEntries };

  // True if the pack passed every check and its index is loaded. A failure of
  // any kind, running out of memory included, leaves the archive closed.
  [[nodiscard]] bool Open(const std::u16string& path, const std::u16string& password,
                          WholeFileCheck wholeFile = WholeFileCheck::kCheck);

  // True if the entry was found, decoded and its CRC-32 matched. `out` is to
  // be ignored on false. A failed read leaves the archive open.
  [[nodiscard]] bool ReadFile(const std::u16string& path, std::vector<std::uint8_t>& out);

  // Whether a path finds an entry, whether or not it can be read intact.
  [[nodiscard]] bool HasEntry(const std::u16string& path) const;
  // The record that a path finds (a copy); false when none does.
  [[nodiscard]] bool FindEntry(const std::u16string& path, PackEntry& entry) const;

  // The whole-file MAC of a version 3 pack that has one, checked now over
  // every byte of the file; true for packs without one. For a pack opened
  // with kLeaveToEntries whose bytes have all arrived since.
  [[nodiscard]] bool CheckWholeFile();

  enum class EntryOpen { kOpened, kMissing, kFailed };

  // Starts `stream` on the entry that `path` finds, reading through a handle
  // of its own, so that the archive stays free for other reads meanwhile and
  // an entry of any size takes the same memory. kFailed: the stream's
  // GetFailure and Reason tell why.
  [[nodiscard]] EntryOpen OpenEntry(const std::u16string& path, EntryStream& stream) const;
  // The same for the entry at `index` of Entries(); Unlisted entries are kMissing.
  [[nodiscard]] EntryOpen OpenEntryAt(std::size_t index, EntryStream& stream) const;

  // Reads the entry at `index` of Entries(); Unlisted entries are refused.
  [[nodiscard]] bool ReadEntryAt(std::size_t index, std::vector<std::uint8_t>& out);

  // Closes the file, drops the index and wipes keys, IVs and the header copy.
  void Close() noexcept;

  // Whether the file is open. Takes no lock.
  [[nodiscard]] bool IsOpen() const noexcept { return isOpen_.load(std::memory_order_acquire); }

  // Every record in index order, Unlisted ones included (a copy, taken under the lock).
  [[nodiscard]] std::vector<PackEntry> Entries() const;
  [[nodiscard]] int Version() const;
  [[nodiscard]] std::uint16_t Flags() const;

 private:
  [[nodiscard]] bool OpenLocked(const std::u16string& path, const std::u16string& password, WholeFileCheck wholeFile);
  [[nodiscard]] bool UnlockKeys(const std::u16string& password, std::uint16_t flags, WholeFileCheck wholeFile);
  [[nodiscard]] bool LoadIndex(std::uint16_t flags);
  [[nodiscard]] bool ReadEntryLocked(const PackEntry& entry, std::vector<std::uint8_t>& out);
  [[nodiscard]] bool StartStreamLocked(const PackEntry& entry, platform::InputFile* file, EntryStream& stream) const;
  [[nodiscard]] bool ReadExactly(std::uint64_t offset, std::vector<std::uint8_t>& bytes);
  void CloseLocked() noexcept;

  mutable std::mutex lock_;
  platform::InputFile file_;
  std::u16string path_;
  std::uint64_t fileSize_ = 0;
  std::atomic<bool> isOpen_ {false};
  PackHeader header_ {};
  PackKeys keys_ {};
  bool keysReady_ = false;
  std::vector<PackEntry> entries_;
  std::unordered_map<std::u16string, std::size_t> lookup_;
};

}  // namespace orvex::pack
