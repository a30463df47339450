// The quick check's one decision: may a listed file count as OK without being
// read? Only when nothing about it can have changed since it was last read in
// full and found to match, and that read is recent enough. A pure function,
// proved by a table.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file_stamp.h"
#include "quick/record_format.h"

namespace orvex::quick {

// Why a file is read; kTrusted: it is not.
enum class ReadReason {
  kTrusted,
  kNoRecord,          // no record of earlier reads, or none for this entry
  kRecordDamaged,     // the record is refused (RecordState)
  kRecordOtherVersion,
  kRecordOtherInstall,
  kDigestChanged,     // the list now expects another digest (or read size)
  kNoStamp,           // the file's identity cannot be read (missing, no file)
  kOtherFile,         // another file (or volume) stands at the path
  kSizeChanged,
  kModified,          // its modification time differs
  kChanged,           // its change time differs
  kRacy,              // written within the racy window of its last read
  kDue,               // its last full read is as old as the full-read interval allows
  kAlwaysRead,        // a full-read interval of 0
};

// A write this close before a read began may share the file system's clock
// tick with the read, so the stamp cannot tell it apart; such a file is read
// again (the next read settles it).
inline constexpr std::int64_t kRacyWindowNs = 2'000'000'000;
inline constexpr std::int64_t kNsPerDay = 86'400'000'000'000;

struct TrustPolicy {
  // Every file is read in full again at the latest this long after its last
  // full read; 0 reads every file every time.
  std::int64_t fullEveryDays = 30;
};

// The decision for one entry: `recorded` is the record's entry for it (null
// when the record holds none), `keys` the list entry's keys, `now` the file's
// stamp (null when it cannot be had), `nowNs` the wall clock.
//
// The full reads are spread: each read's own due age lies between half the
// interval and the whole of it, drawn from the entry and the time of that
// read, so files read together fall due on different runs.
[[nodiscard]] ReadReason DecideRead(const RecordEntry* recorded, const EntryKeys& keys,
                                    const platform::FileStamp* now, std::int64_t nowNs,
                                    const TrustPolicy& policy) noexcept;

// The age at which a file read at `readAtNs` falls due, within [interval/2, interval].
[[nodiscard]] std::int64_t DueAgeNs(const RecordEntry& recorded, std::int64_t fullEveryDays) noexcept;

// Why a file was read, for the console's --verbose: "its size changed".
[[nodiscard]] std::u16string_view ReadReasonText(ReadReason reason) noexcept;

// The reason every file is read when the record is refused as `state`.
[[nodiscard]] ReadReason ReasonForRecord(RecordState state) noexcept;

}  // namespace orvex::quick
