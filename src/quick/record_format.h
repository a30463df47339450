// The record of a quick check: for each entry of one list, checked below one
// base folder, the stamp its file had when it was last read in full and found
// to match. Kept in the user's cache folder; a record that is damaged, of
// another program version or of another folder or list is refused whole.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/file_stamp.h"
#include "verify/hash_list.h"

namespace orvex::quick {

// Which list entry a record entry speaks for: a key of its path, and one of
// its path, expected digest and the list's read size together. Never 0.
struct EntryKeys {
  std::uint64_t path = 0;
  std::uint64_t line = 0;
  friend bool operator==(const EntryKeys&, const EntryKeys&) = default;
};
[[nodiscard]] EntryKeys KeysOf(const verify::HashListEntry& entry, std::uint64_t readSize);

// One entry's last full read; `keys.path` 0 when none is on record. A fixed
// 72 bytes on disk, so a record of a million files stays some 70 MB.
struct RecordEntry {
  EntryKeys keys;
  platform::FileStamp stamp;
  std::int64_t readAtNs = 0;  // wall clock when that read began
  [[nodiscard]] bool Empty() const noexcept { return keys.path == 0; }
  friend bool operator==(const RecordEntry&, const RecordEntry&) = default;
};
inline constexpr std::size_t kEncodedEntrySize = 72;

// Entries in list order: entry i speaks for list entry i while its keys say so.
struct QuickRecord {
  std::u16string baseFolder;  // real paths, as the system resolves them
  std::u16string listPath;
  std::vector<RecordEntry> entries;
};

// Why a record on disk is not used.
enum class RecordState {
  kUsable,
  kMissing,       // none there (or it cannot be read)
  kDamaged,       // not a record, cut short or changed since it was written
  kOtherVersion,  // written by another version of the program or its format
  kOtherInstall,  // written for another base folder or list
};

// The record as bytes: a header naming the format, the program version, the
// base folder and the list, the entries, and a SHA-256 over all of it.
[[nodiscard]] std::vector<std::uint8_t> EncodeRecord(const QuickRecord& record);

// Reads `bytes` back into `record`, checking every byte; only kUsable fills
// it, and only when the record's folder and list are `baseFolder` and
// `listPath`. Allocates no more than `bytes` can hold.
[[nodiscard]] RecordState ParseRecord(std::span<const std::uint8_t> bytes, const std::u16string& baseFolder,
                                      const std::u16string& listPath, QuickRecord& record);

}  // namespace orvex::quick
