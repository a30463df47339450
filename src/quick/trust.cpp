// The trust decision and its reasons' texts.
#include "quick/trust.h"

namespace orvex::quick {
namespace {

// A 64-bit mix (the finaliser of SplitMix64): spreads neighbouring inputs
// over the whole range.
std::uint64_t Mix(std::uint64_t value) noexcept {
  // Each step can be undone, so different inputs stay different. DueAgeNs uses only the top 16
  // bits, which read times close together would otherwise share.
  value ^= value >> 30;
  value *= 0xbf58476d1ce4e5b9ULL;
  value ^= value >> 27;
  value *= 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}

}  // namespace

std::int64_t DueAgeNs(const RecordEntry& recorded, std::int64_t fullEveryDays) noexcept {
  // The product fits 64 bits up to 106,751 days; callers must stay within that.
  const std::int64_t interval = fullEveryDays * kNsPerDay;
  const std::uint64_t draw = Mix(recorded.keys.line ^ static_cast<std::uint64_t>(recorded.readAtNs));
  // A fraction of the half interval in 1/65536 steps: no overflow for any
  // interval the option takes.
  const std::int64_t half = interval / 2;
  // The top 16 bits give 0 to 65535 steps. For 30 days, half is 15 days: a draw of 0 gives 15
  // days, 32768 gives 22.5, and 65535 just under 30. The same entry and read time always give the
  // same age, so asking again does not move the due date.
  return half + static_cast<std::int64_t>(draw >> 48) * (half / 65536);
}

// Each test can only refuse trust, and the first that fails names the reason, so the order matters
// for the message when several things changed at once.
ReadReason DecideRead(const RecordEntry* recorded, const EntryKeys& keys, const platform::FileStamp* now,
                      std::int64_t nowNs, const TrustPolicy& policy) noexcept {
  if (policy.fullEveryDays <= 0) return ReadReason::kAlwaysRead;
  // Entries are matched by position. A line inserted at the top of a list shifts the later ones,
  // whose path keys then differ: those files are read once and recorded in their new slots.
  if (recorded == nullptr || recorded->Empty() || recorded->keys.path != keys.path) return ReadReason::kNoRecord;
  if (recorded->keys.line != keys.line) return ReadReason::kDigestChanged;
  if (now == nullptr) return ReadReason::kNoStamp;
  const platform::FileStamp& then = recorded->stamp;
  // Catches a file replaced by another with the same size and times.
  if (now->volume != then.volume || now->idLow != then.idLow || now->idHigh != then.idHigh) {
    return ReadReason::kOtherFile;
  }
  if (now->size != then.size) return ReadReason::kSizeChanged;
  if (now->modifiedNs != then.modifiedNs) return ReadReason::kModified;
  if (now->changedNs != then.changedNs) return ReadReason::kChanged;
  // Written in the tick of the read, or after it began (a time set ahead too).
  const std::int64_t settled = recorded->readAtNs - kRacyWindowNs;
  // With a read begun at second 100, a time of 98 or later is refused and 97.9 passes. Both times
  // must be older than the window.
  if (then.modifiedNs >= settled || then.changedNs >= settled) return ReadReason::kRacy;
  // A clock set back makes the age unknown: read rather than guess.
  const std::int64_t age = nowNs - recorded->readAtNs;
  if (age < 0 || age >= DueAgeNs(*recorded, policy.fullEveryDays)) return ReadReason::kDue;
  return ReadReason::kTrusted;
}

std::u16string_view ReadReasonText(ReadReason reason) noexcept {
  switch (reason) {
    case ReadReason::kTrusted: return u"unchanged since its last full read";
    case ReadReason::kNoRecord: return u"no full read of it is on record";
    case ReadReason::kRecordDamaged: return u"the record of earlier reads is damaged";
    case ReadReason::kRecordOtherVersion: return u"the record of earlier reads is of another program version";
    case ReadReason::kRecordOtherInstall: return u"the record of earlier reads is of another folder or list";
    case ReadReason::kDigestChanged: return u"the list expects another digest than at its last full read";
    case ReadReason::kNoStamp: return u"it is no regular file that can be looked up";
    case ReadReason::kOtherFile: return u"another file stands at its path";
    case ReadReason::kSizeChanged: return u"its size changed";
    case ReadReason::kModified: return u"its modification time changed";
    case ReadReason::kChanged: return u"its change time changed";
    // The 2 seconds are kRacyWindowNs spelled out: change both together.
    case ReadReason::kRacy: return u"it was written within 2 seconds of its last full read";
    case ReadReason::kDue: return u"its last full read is due for renewal (--full-every)";
    case ReadReason::kAlwaysRead: return u"--full-every 0 reads every file";
  }
  // Reached only by a value outside the enumerators.
  return u"";
}

ReadReason ReasonForRecord(RecordState state) noexcept {
  switch (state) {
    case RecordState::kUsable:
    // For a usable record this is only a starting value, which QuickCheck::Check replaces with
    // DecideRead's answer.
    case RecordState::kMissing: return ReadReason::kNoRecord;
    case RecordState::kDamaged: return ReadReason::kRecordDamaged;
    case RecordState::kOtherVersion: return ReadReason::kRecordOtherVersion;
    case RecordState::kOtherInstall: return ReadReason::kRecordOtherInstall;
  }
  return ReadReason::kNoRecord;
}

}  // namespace orvex::quick
