// How many of a list's entries go into each folder, counted as the list is
// checked before a repair run: what lets the run flush a folder once no later
// entry goes into it. One count per folder and nothing per entry: an entry's
// folder is found again from its path as the run takes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "verify/hash_list.h"

namespace orvex::repair {

class FolderEntries {
 public:
  static constexpr std::uint32_t kNoFolder = UINT32_MAX;

  FolderEntries() = default;
  // Every entry of `list`.
  explicit FolderEntries(const verify::HashList& list);

  // One entry more, its path as the list spells it.
  void Add(std::u16string_view relativePath);
  // The number of the folder `relativePath` goes into; kNoFolder for a path
  // that leaves the base folder, or a folder no entry counted went into.
  [[nodiscard]] std::uint32_t FolderOf(std::u16string_view relativePath) const;
  // How many entries were counted, in all and in each folder (by number).
  [[nodiscard]] std::size_t Entries() const noexcept { return entries_; }
  [[nodiscard]] const std::vector<std::uint32_t>& PerFolder() const noexcept { return perFolder_; }

 private:
  std::unordered_map<std::u16string, std::uint32_t> numbers_;  // by the folder's path in comparison form
  std::vector<std::uint32_t> perFolder_;
  std::size_t entries_ = 0;
};

}  // namespace orvex::repair
