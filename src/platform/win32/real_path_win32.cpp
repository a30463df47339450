// Resolved paths on Windows: the final path of an open handle (its full path
// where the driver cannot tell).
#include <windows.h>

#include "platform/real_path.h"
#include "platform/win32/final_path.h"
#include "platform/win32/native_path.h"
#include "platform/win32/wide.h"

namespace orvex::platform {

bool GetRealPath(const std::u16string& path, std::u16string& real) {
  if (path.empty()) return false;
  // No access rights: only the name is asked for. Backup semantics open folders too.
  HANDLE handle = CreateFileW(win32::Wide(win32::NativePath(path)), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  real = win32::FinalPathOf(handle, path);
  CloseHandle(handle);
  return !real.empty();
}

}  // namespace orvex::platform
