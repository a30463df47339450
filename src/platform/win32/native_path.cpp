// Long-path conversion for the Win32 file functions.
#include "platform/win32/native_path.h"

#include <windows.h>

#include "platform/win32/wide.h"
#include "text/path_text.h"

namespace orvex::platform::win32 {
namespace {

// The full path Windows itself would make of a relative one; empty on failure.
std::u16string FullPath(const std::u16string& path) {
  std::u16string full(MAX_PATH, u'\0');
  for (int attempt = 0; attempt < 3; ++attempt) {
    const DWORD needed = GetFullPathNameW(Wide(path), static_cast<DWORD>(full.size()),
                                          reinterpret_cast<wchar_t*>(full.data()), nullptr);
    if (needed == 0) return {};
    if (needed < full.size()) {
      full.resize(needed);
      return full;
    }
    full.assign(needed, u'\0');  // the size asked for includes the terminator
  }
  return {};
}

}  // namespace

std::u16string NativePath(const std::u16string& path) {
  if (text::IsFullPath(path)) return text::ExtendedLengthPath(path);
  if (path.empty()) return path;
  const std::u16string full = FullPath(path);
  return full.size() >= text::kExtendedPathThreshold ? text::ExtendedLengthPath(full) : path;
}

}  // namespace orvex::platform::win32
