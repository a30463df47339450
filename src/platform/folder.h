// Folder services: listing (one level or recursive) and creation. Paths are Windows-style
// UTF-16 text, as everywhere in the core.
#pragma once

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

// Creates the folder and every missing parent. True when it exists afterwards.
[[nodiscard]] bool CreateFolders(const std::u16string& path);

// Removes the folder when it is empty; false when it is not, or is no folder.
[[nodiscard]] bool RemoveEmptyFolder(const std::u16string& path);

}  // namespace orvex::platform
