// Folder services: recursive listing and creation. Paths are Windows-style
// UTF-16 text, as everywhere in the core.
#pragma once

#include <string>
#include <vector>

namespace orvex::platform {

// Every regular file below `root`, as paths relative to it with "\" between
// folders, sorted by code unit. Symbolic links and other special files are
// skipped. False when `root` is no readable folder or a sub-folder cannot be read.
[[nodiscard]] bool ListFolderRecursive(const std::u16string& root, std::vector<std::u16string>& relativeFiles);

// Creates the folder and every missing parent. True when it exists afterwards.
[[nodiscard]] bool CreateFolders(const std::u16string& path);

}  // namespace orvex::platform
