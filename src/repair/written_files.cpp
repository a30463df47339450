// An open-addressed table of stable file IDs, probed in turn from the slot
// their hash picks; kept at most three quarters full.
#include "repair/written_files.h"

namespace orvex::repair {
namespace {

constexpr std::size_t kFirstSlots = 1024;

// SlotOf keeps only the low bits, and a multiplication carries only upwards, so the shifts before
// and after it bring the high bits down to where they count.
std::uint64_t Mixed(std::uint64_t value) noexcept {
  value ^= value >> 33;
  value *= 0xff51afd7ed558ccdULL;
  value ^= value >> 33;
  return value;
}

}  // namespace

// Needs a table with at least one free slot: the probe for an absent ID ends only there, and an
// empty table would give a useless mask. Add grows first, and Contains tests for empty.
std::size_t WrittenFiles::SlotOf(const Id& id) const noexcept {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = static_cast<std::size_t>(Mixed(id.low ^ Mixed(id.high ^ Mixed(id.volume)))) & mask;
  while (slots_[slot] != Id {} && slots_[slot] != id) slot = (slot + 1) & mask;
  return slot;
}

void WrittenFiles::Grow() {
  std::vector<Id> old = std::move(slots_);
  slots_.assign(old.empty() ? kFirstSlots : old.size() * 2, Id {});
  // The mask changes with the size, so each ID must be placed afresh.
  for (const Id& id : old) {
    if (id != Id {}) slots_[SlotOf(id)] = id;
  }
}

void WrittenFiles::Add(const platform::FileIdentity& identity) {
  if (!identity.idStable) {
    unstable_.insert(identity);
    return;
  }
  const Id id {identity.volume, identity.idLow, identity.idHigh};
  if (id == Id {}) {
    zeroId_ = true;
    return;
  }
  // Grows before the slot is picked, as growing moves the slots. With 1024 slots the 768th ID
  // still fits (3072 is not above 3072); the 769th doubles the table.
  if ((stable_ + 1) * 4 > slots_.size() * 3) Grow();
  Id& slot = slots_[SlotOf(id)];
  if (slot == id) return;
  slot = id;
  ++stable_;
}

bool WrittenFiles::Contains(const platform::FileIdentity& identity) const {
  if (!identity.idStable) return unstable_.contains(identity);
  const Id id {identity.volume, identity.idLow, identity.idHigh};
  if (id == Id {}) return zeroId_;
  return !slots_.empty() && slots_[SlotOf(id)] == id;
}

}  // namespace orvex::repair
