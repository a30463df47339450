// Resolved paths on Windows: the final path of an open handle.
#include <windows.h>

#include "platform/real_path.h"
#include "platform/win32/native_path.h"
#include "platform/win32/wide.h"

namespace orvex::platform {

bool GetRealPath(const std::u16string& path, std::u16string& real) {
  if (path.empty()) return false;
  // No access rights: only the name is asked for. Backup semantics open folders too.
  HANDLE handle = CreateFileW(win32::Wide(win32::NativePath(path)), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  std::wstring buffer(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
  if (length >= buffer.size()) {
    buffer.assign(length + 1, L'\0');
    length = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
  }
  CloseHandle(handle);
  if (length == 0 || length >= buffer.size()) return false;
  real = win32::FromWide(std::wstring_view(buffer.data(), length));
  return true;
}

}  // namespace orvex::platform
