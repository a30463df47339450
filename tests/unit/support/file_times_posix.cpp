// File times at nanosecond precision on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>

#include "support/file_times.h"

namespace orvex::test {
namespace {

// Carries file times as one count of nanoseconds, joined from the seconds and nanoseconds of stat
// and split again for utimensat.
constexpr std::int64_t kBillion = 1'000'000'000;

// For example, 1500000000 becomes 1 second and 500000000 nanoseconds.
timespec Split(std::int64_t ns) { return {static_cast<time_t>(ns / kBillion), static_cast<long>(ns % kBillion)}; }

}  // namespace

FileTimes GetFileTimes(const std::filesystem::path& path) {
  struct stat info {};
  // A file that cannot be queried yields zero for both times.
  if (::stat(path.c_str(), &info) != 0) return {};
  return {info.st_atim.tv_sec * kBillion + info.st_atim.tv_nsec, info.st_mtim.tv_sec * kBillion + info.st_mtim.tv_nsec};
}

void SetFileTimes(const std::filesystem::path& path, const FileTimes& times) {
  const timespec both[2] = {Split(times.accessed), Split(times.modified)};
  (void)::utimensat(AT_FDCWD, path.c_str(), both, 0);
}

}  // namespace orvex::test
