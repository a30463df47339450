// Folder services: listing (one level or recursive) and creation. Paths are Windows-style
// UTF-16 text, as everywhere in the core.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvex::platform {

// Every regular file below `root`, as paths relative to it with "\" between
// folders, sorted by code unit. Symbolic links and other special files are
// skipped. False when `root` is no readable folder or a sub-folder cannot be read.
[[nodiscard]] bool ListFolderRecursive(const std::u16string& root, std::vector<std::u16string>& relativeFiles);

// The names of the regular files directly in `folder`, sorted by code unit;
// sub-folders are not entered, so one that cannot be read does not matter.
// False when `folder` is no readable folder.
[[nodiscard]] bool ListFolderFiles(const std::u16string& folder, std::vector<std::u16string>& names);

// One entry of a folder as a watch sees it.
struct FolderFileStamp {
  std::u16string name;
  std::uint64_t lastWrite = 0;  // 100-nanosecond intervals since 1601-01-01, UTC
  std::uint64_t size = 0;
  friend bool operator==(const FolderFileStamp&, const FolderFileStamp&) = default;
};

// Every entry directly in `folder` that is not a folder (hidden, system and
// linked files too), with its last-write time and size, sorted by name code
// unit. False when `folder` cannot be listed; `files` is then empty.
[[nodiscard]] bool ListFolderFileStamps(const std::u16string& folder, std::vector<FolderFileStamp>& files);

// Creates the folder and every missing parent. True when it exists afterwards.
[[nodiscard]] bool CreateFolders(const std::u16string& path);

}  // namespace orvex::platform
