// What the directory watch tells between two looks at a folder.
#pragma once

#include <string>
#include <vector>

#include "platform/folder.h"

namespace orvex::tools {

// One look at a folder: its files sorted by name, as ListFolderFileStamps
// gives them.
using FileTimeSnapshot = std::vector<platform::FolderFileStamp>;

// "[Watch] Added: NAME", "[Watch] Removed: NAME" and "[Watch] Modified: NAME"
// (last-write time or size differ) for every file that differs between the
// two looks, sorted by name. Names are matched exactly, code unit by code unit.
[[nodiscard]] std::vector<std::u16string> SnapshotChangeLines(const FileTimeSnapshot& before,
                                                              const FileTimeSnapshot& after);

}  // namespace orvex::tools
