// Final paths of open handles, and the full path where a driver gives none.
#include "platform/win32/final_path.h"

#include <atomic>

#include "platform/win32/native_path.h"
#include "platform/win32/wide.h"

namespace orvex::platform::win32 {
namespace {

std::atomic<bool> finalPathsFail {false};

// The length written, or the size needed (with the terminator) when the
// buffer is too small, or 0.
DWORD AskFinalPath(HANDLE handle, std::wstring& buffer) {
  if (finalPathsFail.load()) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return 0;
  }
  return GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
}

std::u16string FullPathOf(const std::u16string& path) {
  const std::u16string native = NativePath(path);
  const DWORD needed = GetFullPathNameW(Wide(native), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::wstring buffer(needed, L'\0');
  const DWORD length = GetFullPathNameW(Wide(native), needed, buffer.data(), nullptr);
  if (length == 0 || length >= needed) return {};
  std::u16string full = FromWide(std::wstring_view(buffer.data(), length));
  // In the final path's own form, so that the two compare alike.
  if (full.rfind(u"\\\\?\\", 0) == 0) return full;
  if (full.rfind(u"\\\\", 0) == 0) return u"\\\\?\\UNC\\" + full.substr(2);
  return u"\\\\?\\" + full;
}

}  // namespace

std::u16string FinalPathOf(HANDLE handle, const std::u16string& openedBy) {
  std::wstring buffer(MAX_PATH, L'\0');
  DWORD length = AskFinalPath(handle, buffer);
  if (length >= buffer.size()) {
    buffer.assign(length + 1, L'\0');
    length = AskFinalPath(handle, buffer);
  }
  if (length != 0 && length < buffer.size()) return FromWide(std::wstring_view(buffer.data(), length));
  return FullPathOf(openedBy);
}

void test_seam::SetFinalPathsFail(bool fail) { finalPathsFail.store(fail); }

}  // namespace orvex::platform::win32
