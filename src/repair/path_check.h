// Whether a listed path may be written: repair never writes outside the base
// folder, whatever the list or the source holds.
#pragma once

#include <string>
#include <string_view>

namespace orvex::repair {

// By the path's text alone: false for an empty path, a drive or network path,
// ":" anywhere (a drive or a stream), a control character, a part that names a
// Windows device, a part other than "." and ".." that ends in a dot or a blank
// (Windows drops those, so "... " could become ".." and "data." another
// folder's name), and a ".." that climbs above the folder. Checked the same way in every build.
[[nodiscard]] bool StaysInFolder(std::u16string_view relativePath);

// Whether the deepest part of `target` that exists (the file, or the nearest
// folder above it) really lies inside `baseFolder` once links are followed.
// False when that cannot be told; true when the base folder does not exist yet.
[[nodiscard]] bool ResolvesInsideFolder(const std::u16string& baseFolder, const std::u16string& target);

}  // namespace orvex::repair
