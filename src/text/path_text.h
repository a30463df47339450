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

// A drive path with its root separator ("C:\..."), a network path
// ("\\server\...") or a device path ("\\?\...", "\\.\..."): one that no
// current folder or current drive changes.
[[nodiscard]] bool IsFullPath(std::u16string_view path);

// A device path ("\\?\..." or "\\.\..."), which Windows hands on unchanged.
[[nodiscard]] bool IsDevicePath(std::u16string_view path);

// Whether a part other than "." and ".." ends in a dot or a blank. Windows
// drops those from normal paths but keeps them in extended ones, so such a
// name means one file to one program and another (or none) to the next.
[[nodiscard]] bool HasPartWindowsTrims(std::u16string_view path);

// Full paths of this many characters or more are handed to the Windows file
// functions in their extended form: MAX_PATH (260) less the 12 characters that
// creating a folder keeps free for an 8.3 file name.
inline constexpr std::size_t kExtendedPathThreshold = 248;

// The extended-length form ("\\?\C:\..." or "\\?\UNC\server\share\...") of a
// drive or network path of kExtendedPathThreshold characters or more, which
// no Windows path limit applies to. The prefix turns off Windows' own
// clean-up of the path, so it is done here first, as GetFullPathNameW does it:
// "/" becomes "\", empty and "." parts are dropped, ".." takes back one part
// but never the drive or the share, a part followed by a separator loses one
// trailing dot, the last part (with no separator after it) loses every
// trailing dot and blank, and no separator is left at the end. Any other path (shorter, relative,
// or already a "\\?\" or "\\.\" path) is returned as it stands.
[[nodiscard]] std::u16string ExtendedLengthPath(std::u16string_view path);

}  // namespace orvex::text
