// The files a repair run wrote, found again by identity: a later entry that
// names one of them (in another spelling, or through a link) is checked, not
// written again. A run that puts back a whole install writes every listed
// file, so each takes little room: a file with a stable ID is 24 bytes in one
// open-addressed table, with no object of its own (32 to 64 bytes a file
// with the table's free room); one without (some Windows drives and shares)
// is kept with its resolved path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/file.h"

namespace orvex::repair {

class WrittenFiles {
 public:
  void Add(const platform::FileIdentity& identity);
  [[nodiscard]] bool Contains(const platform::FileIdentity& identity) const;
  [[nodiscard]] bool Empty() const noexcept { return stable_ == 0 && !zeroId_ && unstable_.empty(); }

 private:
  struct Id {
    std::uint64_t volume = 0;
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    [[nodiscard]] bool operator==(const Id&) const = default;
  };
  // The slot that holds `id`, or the free one where it would go.
  [[nodiscard]] std::size_t SlotOf(const Id& id) const noexcept;
  void Grow();

  std::vector<Id> slots_;  // a power of two of them; an all-zero one is free
  std::size_t stable_ = 0;  // slots taken
  bool zeroId_ = false;     // the all-zero ID, which no slot can hold
  std::unordered_set<platform::FileIdentity, platform::FileIdentityHash> unstable_;
};

}  // namespace orvex::repair
