// Entries counted by folder, the folder named in the form the file system
// compares names in.
#include "repair/folder_entries.h"

#include <optional>
#include <span>

#include "platform/file.h"
#include "repair/path_check.h"

namespace orvex::repair {
namespace {

// The folder of `relativePath` with "." and ".." taken out, in comparison
// form; nothing for a path that leaves the base folder.
std::optional<std::u16string> FolderKey(std::u16string_view relativePath) {
  const std::vector<std::u16string> parts = NormalizedParts(relativePath);
  if (parts.empty()) return std::nullopt;
  std::u16string folder;
  for (const std::u16string& part : std::span<const std::u16string>(parts).first(parts.size() - 1)) {
    folder += (folder.empty() ? u"" : u"\\") + part;
  }
  return platform::NameComparisonKey(folder);
}

}  // namespace

FolderEntries::FolderEntries(const verify::HashList& list) {
  for (const verify::HashListEntry& entry : list.entries) Add(entry.relativePath);
}

void FolderEntries::Add(std::u16string_view relativePath) {
  ++entries_;
  std::optional<std::u16string> key = FolderKey(relativePath);
  if (!key) return;
  const auto [at, added] = numbers_.try_emplace(std::move(*key), static_cast<std::uint32_t>(perFolder_.size()));
  if (added) perFolder_.push_back(0);
  ++perFolder_[at->second];
}

std::uint32_t FolderEntries::FolderOf(std::u16string_view relativePath) const {
  const std::optional<std::u16string> key = FolderKey(relativePath);
  if (!key) return kNoFolder;
  const auto at = numbers_.find(*key);
  return at == numbers_.end() ? kNoFolder : at->second;
}

}  // namespace orvex::repair
