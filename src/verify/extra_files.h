// Files present below the base folder that the hashed list does not name.
#pragma once

#include <string>
#include <vector>

#include "verify/hash_list.h"

namespace orvex::verify {

// Every regular file at any depth below `baseFolder` that no entry of `list`
// names, as relative paths with "\" between folders, sorted by code unit.
// Entries are matched as the verify run opens them: "/" and "\" alike, "."
// and repeated separators ignored, ".." taken back, and letter case as the
// platform's file systems treat it; an entry with a drive or network path
// names no file below the base. The file at `listPath` is never reported,
// whatever spelling names it. False when the base or a folder below it cannot
// be read; `extra` is then empty.
[[nodiscard]] bool FindExtraFiles(const HashList& list, const std::u16string& baseFolder,
                                  const std::u16string& listPath, std::vector<std::u16string>& extra);

}  // namespace orvex::verify
