// Arithmetic on Windows-style path text ("\" or "/" separators, drive-letter
// roots), the same in both builds; nothing here touches the file system.
#pragma once

#include <string>
#include <string_view>

namespace orvex::text {

// The text before the last separator; a root separator at the start is kept
// ("/x" gives "/"). Empty when there is no separator.
[[nodiscard]] std::u16string ParentFolder(std::u16string_view path);

// The text after the last separator, or all of it.
[[nodiscard]] std::u16string FileNamePart(std::u16string_view path);

// A drive path ("D:" and more) or a network path ("\\...") stands as it is;
// any other path is relative to a folder.
[[nodiscard]] bool IsAbsolutePath(std::u16string_view path);

// `path` itself when absolute, otherwise folder + "\" + path with nothing
// normalised (a path that starts with one "\" gives two in a row).
[[nodiscard]] std::u16string JoinToFolder(std::u16string_view folder, std::u16string_view path);

// Removes trailing separators, except from a root such as "C:\" or "/".
void DropTrailingSeparators(std::u16string& folder);

}  // namespace orvex::text
