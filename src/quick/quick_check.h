// One quick check of a list: its record read from the user's cache folder,
// the gate that answers trusted entries without reading them and records
// every full read that matched, and the record written back after the run.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "quick/folder_stamps.h"
#include "quick/record_format.h"
#include "quick/trust.h"
#include "verify/hash_list.h"
#include "verify/ordered_run.h"

namespace orvex::quick {

// Where the record of `list` checked below `base` lives (both real paths):
// one file per pair in the program's cache folder. False when the
// environment names no cache folder.
[[nodiscard]] bool RecordPathFor(const std::u16string& realBase, const std::u16string& realList,
                                 std::u16string& recordPath);

// "[Quick] 16,090 files unchanged since their last full read, 16 read".
[[nodiscard]] std::u16string QuickCountLine(std::size_t trusted, std::size_t read);

class QuickCheck {
 public:
  // Reads the record of the list of `entryCount` entries (with its
  // `readSize`, as in HashList) read from `listPath` and checked below
  // `baseFolder`. A record that cannot be used leaves every file to be read
  // (RecordUse tells why); nothing here fails.
  QuickCheck(std::size_t entryCount, std::uint64_t readSize, const std::u16string& baseFolder,
             const std::u16string& listPath, TrustPolicy policy);
  QuickCheck(const QuickCheck&) = delete;
  QuickCheck& operator=(const QuickCheck&) = delete;

  [[nodiscard]] RecordState RecordUse() const noexcept { return state_; }
  // For the run's options; lives as long as this object.
  [[nodiscard]] verify::EntryGate Gate();
  [[nodiscard]] std::size_t TrustedCount() const noexcept { return trusted_.load(); }
  [[nodiscard]] std::size_t ReadCount() const noexcept { return read_.load(); }
  // Writes the record of this run in one step, after the run, unless it is
  // the one read. False when there is no place for it or it cannot be
  // written; `why` then says so.
  [[nodiscard]] bool Save(std::u16string* why = nullptr);

 private:
  [[nodiscard]] verify::FileResult Check(const verify::HashListEntry& entry, std::size_t index,
                                         const verify::EntryRead& read);

  std::uint64_t readSize_;
  const std::u16string& baseFolder_;
  TrustPolicy policy_;
  std::u16string recordPath_;  // empty: the record has no place
  QuickRecord record_;         // one entry per list entry, updated as the run goes
  RecordState state_ = RecordState::kMissing;
  FolderStamps stamps_;
  std::atomic<std::size_t> trusted_ {0};
  std::atomic<std::size_t> read_ {0};
  std::atomic<bool> changed_ {false};  // the record differs from the one on disk
};

}  // namespace orvex::quick
