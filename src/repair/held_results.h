// A verify run's results held until its repair can start, when the repair
// must first learn what is broken (to plan a download): every result that is
// not a plain OK is kept whole; of an OK one only what cannot be read again
// from the list (its size, whether it was read), a few bytes per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "verify/entry_verify.h"
#include "verify/hash_list.h"

namespace orvex::repair {

class HeldResults {
 public:
  // The result of the list's entry `index`; entries come in list order.
  void Add(std::size_t index, verify::FileResult&& result);
  // The result held for `index`, its path and digest taken from `entry`
  // (the same entry, read again from the list).
  [[nodiscard]] verify::FileResult Replay(const verify::HashListEntry& entry, std::size_t index) const;
  // The paths of the entries that need repair (neither OK nor left unread).
  [[nodiscard]] std::vector<std::u16string> PathsToRepair() const;

 private:
  struct Passed {
    std::uint64_t size = 0;
    bool contentRead = true;
  };
  std::vector<Passed> passed_;                                  // by index; unused where `others_` holds it
  std::vector<std::pair<std::size_t, verify::FileResult>> others_;  // by index, ascending
};

}  // namespace orvex::repair
