// The quick check's record kept per (base folder, list) and its gate.
#include "quick/quick_check.h"

#include "crypto/sha256.h"
#include "platform/file.h"
#include "platform/file_write.h"
#include "platform/folder.h"
#include "platform/real_path.h"
#include "quick/test_seam.h"
#include "text/path_text.h"
#include "verify/hex.h"

namespace orvex::quick {
namespace {

// Decides for each entry of a hash list whether its file must be read or may pass on the strength
// of an earlier matching read. The constructor loads the record for this base folder and list. The
// gate then sends each entry through Check, which asks DecideRead and either answers from the
// record or runs the read and refreshes the entry's slot. Save writes the slots back when
// something changed. Threads share the counters, the changed flag and the folder stamps, but each
// slot belongs to one list index, so slots need no lock.
std::int64_t (*clockForTests)() = nullptr;

std::int64_t Now() { return clockForTests != nullptr ? clockForTests() : platform::WallClockNanoseconds(); }

// The header's texts are bounded; a record longer than its entries can make
// it is refused unread rather than loaded whole.
constexpr std::uint64_t kHeaderAllowance = 256 * 1024;

// Reached only after DecideRead compared the entry's path and line keys with the record, so the
// list's digest is the one the recorded read matched. It therefore fills both digest fields though
// nothing was hashed now; contentRead = false tells such a result from a real read.
verify::FileResult TrustedResult(const verify::HashListEntry& entry, const platform::FileStamp& stamp) {
  verify::FileResult result;
  result.relativePath = entry.relativePath;
  result.exists = result.match = result.readThrough = true;
  result.expectedDigest = entry.digest;
  result.actualDigest = entry.digest;
  result.size = stamp.size;
  result.contentRead = false;
  return result;
}

// "16,090".
std::u16string Grouped(std::size_t value) {
  std::u16string digits;
  for (const char c : std::to_string(value)) digits += static_cast<char16_t>(c);
  // Works from the right so that earlier positions stay valid: 1234567 becomes 1234,567 at
  // position 4, then 1,234,567 at position 1. Three digits or fewer get no comma.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, u",");
  return digits;
}

}  // namespace

std::u16string QuickCountLine(std::size_t trusted, std::size_t read) {
  return u"[Quick] " + Grouped(trusted) +
         (trusted == 1 ? u" file unchanged since its last full read, " : u" files unchanged since their last full read, ") +
         Grouped(read) + u" read";
}

// A plain pointer without a lock: set it before any thread runs a check.
void test_seam::SetClock(std::int64_t (*clock)()) { clockForTests = clock; }

bool RecordPathFor(const std::u16string& realBase, const std::u16string& realList, std::u16string& recordPath) {
  std::u16string folder;
  if (!platform::GetProgramCacheFolder(folder)) return false;
  // The null between the two paths keeps pairs apart: "ab" with "c" and "a" with "bc" would
  // otherwise hash alike and share one record file.
  const std::u16string pair = realBase + u'\0' + realList;
  crypto::Sha256Digest digest {};
  if (!crypto::Sha256Once({reinterpret_cast<const std::uint8_t*>(pair.data()), pair.size() * sizeof(char16_t)},
                          digest)) {
    return false;
  }
  recordPath = folder + u"\\quick-" + verify::LowerHex(std::span(digest).first(16)) + u".rec";
  return true;
}

// `baseFolder` is kept by reference, so the caller's string must outlive this object.
QuickCheck::QuickCheck(std::size_t entryCount, std::uint64_t readSize, const std::u16string& baseFolder,
                       const std::u16string& listPath, TrustPolicy policy)
    : readSize_(readSize), baseFolder_(baseFolder), policy_(policy) {
  // When a step of this chain fails, recordPath_ stays empty and state_ stays kMissing: every file
  // is then read, and Save reports that there is no place for the record.
  if (platform::GetRealPath(baseFolder, record_.baseFolder) && platform::GetRealPath(listPath, record_.listPath) &&
      RecordPathFor(record_.baseFolder, record_.listPath, recordPath_)) {
    platform::FileAttributes attributes;
    std::vector<std::uint8_t> bytes;
    if (!platform::GetAttributes(recordPath_, attributes)) {
      state_ = RecordState::kMissing;
    } else if (attributes.size > entryCount * kEncodedEntrySize + kHeaderAllowance) {
      state_ = RecordState::kDamaged;
    } else if (!platform::ReadWholeFile(recordPath_, bytes)) {
      state_ = RecordState::kMissing;
    } else {
      QuickRecord read;
      state_ = ParseRecord(bytes, record_.baseFolder, record_.listPath, read);
      // Only the entries are taken over: ParseRecord has already matched the folder and list
      // against the paths held in record_.
      if (state_ == RecordState::kUsable) record_.entries = std::move(read.entries);
    }
  }
  if (state_ != RecordState::kUsable || record_.entries.size() != entryCount) changed_ = true;
  // Fits the slots to the list: with 5 recorded entries and 7 listed, slots 5 and 6 start empty
  // and their files are read; surplus slots are dropped.
  record_.entries.resize(entryCount);
}

verify::EntryGate QuickCheck::Gate() {
  return [this](const verify::HashListEntry& entry, std::size_t index, const verify::EntryRead& read) {
    return Check(entry, index, read);
  };
}

verify::FileResult QuickCheck::Check(const verify::HashListEntry& entry, std::size_t index,
                                     const verify::EntryRead& read) {
  // A list that grew since it was counted has no record slot for its tail.
  if (index >= record_.entries.size()) {
    read_.fetch_add(1, std::memory_order_relaxed);
    verify::FileResult result = read();
    result.whyRead = ReadReasonText(ReadReason::kNoRecord);
    return result;
  }
  const EntryKeys keys = KeysOf(entry, readSize_);
  const std::u16string path = text::JoinToFolder(baseFolder_, entry.relativePath);
  // Every slot is this entry's alone: threads never share one.
  RecordEntry& slot = record_.entries[index];
  platform::FileStamp stamp;
  ReadReason reason = ReasonForRecord(state_);
  // Stamps are looked up only for a usable record. For other states the reason is already set, and
  // ReasonForRecord never gives kTrusted, so the file is read.
  if (state_ == RecordState::kUsable) {
    const bool stamped = stamps_.Find(path, stamp);
    reason = DecideRead(&slot, keys, stamped ? &stamp : nullptr, Now(), policy_);
  }
  if (reason == ReadReason::kTrusted) {
    trusted_.fetch_add(1, std::memory_order_relaxed);
    return TrustedResult(entry, stamp);
  }
  read_.fetch_add(1, std::memory_order_relaxed);
  const std::int64_t readAt = Now();
  verify::FileResult result = read();
  result.whyRead = ReadReasonText(reason);
  // The stamp after the read: a write while it went on has a time after
  // `readAt`, which the racy rule refuses next time.
  platform::FileStamp after;
  RecordEntry now;
  // A read that failed or did not match leaves `now` empty, which wipes the slot: an earlier good
  // read must not vouch for the file next time. The stamp is asked of the file itself, since a
  // kept folder listing can be older than this read.
  if (result.IsOk() && platform::GetFileStamp(path, after)) now = {keys, after, readAt};
  // An empty slot that stays empty is no change, so a file that keeps failing does not by itself
  // cause a rewrite.
  if (now != slot) {
    slot = now;
    changed_.store(true, std::memory_order_relaxed);
  }
  return result;
}

// Encodes record_ without a lock, so call it only when no thread is in Check any more.
bool QuickCheck::Save(std::u16string* why) {
  // A run that trusted every file it could leaves the record as it found it.
  if (!changed_.load()) return true;
  if (recordPath_.empty()) {
    if (why != nullptr) *why = u"no cache folder is known (set XDG_CACHE_HOME or HOME, or LOCALAPPDATA on Windows)";
    return false;
  }
  if (!platform::CreateFolders(text::ParentFolder(recordPath_))) {
    if (why != nullptr) *why = u"cannot make the folder " + text::ParentFolder(recordPath_);
    return false;
  }
  return platform::WriteFileAtomically(recordPath_, EncodeRecord(record_), why);
}

}  // namespace orvex::quick
