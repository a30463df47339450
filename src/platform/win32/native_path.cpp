// Long-path conversion for the Win32 file functions.
#include "platform/win32/native_path.h"

#include <windows.h>

#include "platform/win32/wide.h"
#include "text/path_text.h"

namespace orvex::platform::win32 {
namespace {

// The full path Windows itself makes of `path`, cleaned up; empty on failure.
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
  if (path.empty() || text::IsDevicePath(path)) return path;
  if (text::IsFullPath(path) && path.size() < text::kExtendedPathThreshold) return path;
  // Windows' own clean-up first (trailing dots and blanks included), since the
  // prefix turns it off: a long path names the same file as a short one.
  const std::u16string full = FullPath(path);
  if (full.empty()) return path;
  return full.size() >= text::kExtendedPathThreshold ? text::ExtendedLengthPath(full) : full;
}

}  // namespace orvex::platform::win32
