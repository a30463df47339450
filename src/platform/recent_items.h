// A map of at most a set number of items that makes room by letting go of
// the one used least recently, for handles held open between uses.
#pragma once

#include <algorithm>
#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace orvex::platform {

template <typename Key, typename Value>
class RecentItems {
 public:
  explicit RecentItems(std::size_t most) : most_(std::max<std::size_t>(most, 1)) {}

  // The item of `key`, now the one used most recently; nullptr when none.
  // The pointer stays good until the item is let go of.
  [[nodiscard]] Value* Find(const Key& key) {
    const auto found = items_.find(key);
    if (found == items_.end()) return nullptr;
    uses_.splice(uses_.begin(), uses_, found->second.use);
    return &found->second.value;
  }

  // Keeps `value` as the item of `key`, the one used most recently, letting
  // go of the least recently used one when there would be too many.
  void Put(const Key& key, Value value) {
    if (Value* kept = Find(key)) {
      *kept = std::move(value);
      return;
    }
    if (items_.size() >= most_) {
      items_.erase(items_.find(*uses_.back()));
      uses_.pop_back();
    }
    const auto added = items_.emplace(key, Item {std::move(value), {}}).first;
    uses_.push_front(&added->first);
    added->second.use = uses_.begin();
  }

  void Erase(const Key& key) {
    const auto found = items_.find(key);
    if (found == items_.end()) return;
    uses_.erase(found->second.use);
    items_.erase(found);
  }

 private:
  struct Item {
    Value value;
    typename std::list<const Key*>::iterator use;
  };
  std::size_t most_;
  std::unordered_map<Key, Item> items_;  // a node's key stays where it is while the item is kept
  std::list<const Key*> uses_;           // the items' keys, the one used most recently first
};

}  // namespace orvex::platform
