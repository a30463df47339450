// Atomic whole-file replacement on Windows: write a sibling temporary file,
// flush it, then MoveFileExW it over the target.
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/file_write.h"
#include "platform/win32/wide.h"

namespace orvex::platform {
namespace {

bool WriteAll(HANDLE file, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t left = bytes.size() - done;
    const DWORD request = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD wrote = 0;
    if (!WriteFile(file, bytes.data() + done, request, &wrote, nullptr) || wrote == 0) return false;
    done += wrote;
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::u16string& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(win32::Wide(path));
  // MoveFileExW would replace a read-only file's name; opening it for writing
  // would not, and neither does this.
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return false;
  }

  static std::atomic<unsigned> counter {0};
  std::u16string temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    const std::string tag = ".tmp" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
    temp = path + std::u16string(tag.begin(), tag.end());
    file = CreateFileW(win32::Wide(temp), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (file == INVALID_HANDLE_VALUE) return false;

  bool ok = WriteAll(file, bytes) && FlushFileBuffers(file) != 0;
  if (!CloseHandle(file)) ok = false;
  if (ok && attributes != INVALID_FILE_ATTRIBUTES) {
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if ((attributes & kKept) != 0) SetFileAttributesW(win32::Wide(temp), attributes & kKept);
  }
  if (ok) {
    ok = MoveFileExW(win32::Wide(temp), win32::Wide(path),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!ok) {
    DeleteFileW(win32::Wide(temp));
    return false;
  }
  return true;
}

}  // namespace orvex::platform
