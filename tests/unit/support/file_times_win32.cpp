// File times at 100-nanosecond precision on Windows.
#include <windows.h>

#include "support/file_times.h"

namespace orvex::test {
namespace {

// Reads and sets file times as 64-bit counts of 100 nanoseconds. Ticks joins the two 32-bit halves
// of a FILETIME and Split takes them apart again, so a value read from one file can be put on
// another without rounding.
std::int64_t Ticks(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

FILETIME Split(std::int64_t ticks) {
  const auto value = static_cast<std::uint64_t>(ticks);
  return {static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

// Shares reading, writing and deleting, so that other handles open on the file with those rights
// do not make this fail.
HANDLE Open(const std::filesystem::path& path, DWORD access) {
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

}  // namespace

FileTimes GetFileTimes(const std::filesystem::path& path) {
  HANDLE file = Open(path, FILE_READ_ATTRIBUTES);
  FILETIME accessed {};
  FILETIME modified {};
  const bool ok = file != INVALID_HANDLE_VALUE && GetFileTime(file, nullptr, &accessed, &modified);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  // Zero for both times when the file could not be opened or queried.
  return ok ? FileTimes {Ticks(accessed), Ticks(modified)} : FileTimes {};
}

void SetFileTimes(const std::filesystem::path& path, const FileTimes& times) {
  HANDLE file = Open(path, FILE_WRITE_ATTRIBUTES);
  if (file == INVALID_HANDLE_VALUE) return;
  const FILETIME accessed = Split(times.accessed);
  const FILETIME modified = Split(times.modified);
  // The null pointer leaves the creation time as it is.
  SetFileTime(file, nullptr, &accessed, &modified);
  CloseHandle(file);
}

}  // namespace orvex::test
