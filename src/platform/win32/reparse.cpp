// Telling links from the other reparse points.
#include "platform/win32/reparse.h"

#include "platform/win32/native_path.h"
#include "platform/win32/wide.h"

namespace orvex::platform::win32 {

DWORD LinkMarkedAttributesOf(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO info {};
  // Asks for attributes and tag in one call on the handle, so both describe the same object even
  // if the path is renamed meanwhile.
  if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info) == 0) {
    return INVALID_FILE_ATTRIBUTES;
  }
  return LinkMarkedAttributes(info.FileAttributes, info.ReparseTag);
}

bool IsLinkAt(const std::u16string& path) {
  if (path.empty()) return false;
  HANDLE handle = CreateFileW(Wide(NativePath(path)), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  // False also covers a path that is absent or cannot be opened, so it does not prove that a plain
  // file is there.
  if (handle == INVALID_HANDLE_VALUE) return false;
  const DWORD attributes = LinkMarkedAttributesOf(handle);
  CloseHandle(handle);
  // The mark was already cleared for reparse points that are not links, so testing the attribute
  // alone is enough.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace orvex::platform::win32
