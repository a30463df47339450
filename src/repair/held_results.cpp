// Holding a verify run's results compactly until its repair.
#include "repair/held_results.h"

#include <algorithm>

namespace orvex::repair {
namespace {

// Only such a result can shrink to a size and a flag, because Replay rebuilds the rest from the
// list entry. An OK result that carries text in reason or whyRead must be held whole, or that text
// would be lost.
bool PlainOk(const verify::FileResult& result) {
  return result.IsOk() && !result.leftUnread && result.reason.empty() && result.whyRead.empty();
}

}  // namespace

void HeldResults::Add(std::size_t index, verify::FileResult&& result) {
  if (passed_.size() <= index) passed_.resize(index + 1);
  if (PlainOk(result)) {
    passed_[index] = {result.size, result.contentRead};
    return;
  }
  // Appending keeps others_ sorted only because entries arrive in list order; the binary search in
  // Replay depends on it.
  others_.emplace_back(index, std::move(result));
}

verify::FileResult HeldResults::Replay(const verify::HashListEntry& entry, std::size_t index) const {
  const auto found = std::lower_bound(others_.begin(), others_.end(), index,
                                      [](const auto& held, std::size_t wanted) { return held.first < wanted; });
  // The search stops at the first held index not below the wanted one: with 3 and 7 held, asking
  // for 5 lands on 7, and this test rejects it.
  if (found != others_.end() && found->first == index) return found->second;
  verify::FileResult result;
  result.relativePath = entry.relativePath;
  result.expectedDigest = entry.digest;
  if (index >= passed_.size()) return result;  // not seen: Not Found, as a list that grew would give
  result.exists = true;
  result.readThrough = true;
  result.match = true;
  // The computed digest was not kept; for an OK entry the listed one stands for it.
  result.actualDigest = entry.digest;
  result.size = passed_[index].size;
  result.contentRead = passed_[index].contentRead;
  return result;
}

std::vector<std::u16string> HeldResults::PathsToRepair() const {
  std::vector<std::u16string> paths;
  for (const auto& [index, result] : others_) {
    if (!result.IsOk() && !result.leftUnread) paths.push_back(result.relativePath);
  }
  return paths;
}

}  // namespace orvex::repair
