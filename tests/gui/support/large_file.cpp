// Sparse large files for the window tests.
#include "support/large_file.h"

#include <windows.h>

namespace orvex::gui_test {

// Creates or empties the file, then moves its end to `size` without writing a byte. The handle is
// closed on success and failure alike; a failed resize returns false.
bool WriteLargeFile(const std::u16string& path, std::int64_t size) {
  HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER end {};
  end.QuadPart = size;
  const bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  return ok;
}

}  // namespace orvex::gui_test
