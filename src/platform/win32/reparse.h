// Which reparse points are links. Only the ones that stand for another name
// (symbolic links, junctions, mount points) are; cloud placeholders,
// deduplicated files and the like carry the reparse attribute too, and are
// the file or folder they look like.
#pragma once

#include <windows.h>

#include <string>

namespace orvex::platform::win32 {

// `attributes` and `tag` as a folder listing gives them (the tag counts only
// with FILE_ATTRIBUTE_REPARSE_POINT).
[[nodiscard]] constexpr bool IsLinkReparse(DWORD attributes, DWORD tag) noexcept {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(tag) != 0;
}

// `attributes` with the reparse mark kept only where it marks a link: what
// the writer and the listings go by.
[[nodiscard]] constexpr DWORD LinkMarkedAttributes(DWORD attributes, DWORD tag) noexcept {
  return IsLinkReparse(attributes, tag) ? attributes : attributes & ~DWORD {FILE_ATTRIBUTE_REPARSE_POINT};
}

// LinkMarkedAttributes of an open file or folder (opened without following
// a link); INVALID_FILE_ATTRIBUTES with the system's error set when unknown.
[[nodiscard]] DWORD LinkMarkedAttributesOf(HANDLE handle);

// Whether the path's last name is such a link itself, not followed.
[[nodiscard]] bool IsLinkAt(const std::u16string& path);

}  // namespace orvex::platform::win32
