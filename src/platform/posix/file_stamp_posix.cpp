// File stamps, the wall clock and the cache folder on POSIX systems.
#include <sys/stat.h>
#include <time.h>

#include "platform/environment.h"
#include "platform/file_stamp.h"
#include "platform/posix/path_posix.h"

namespace orvex::platform {
namespace {

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + static_cast<std::int64_t>(time.tv_nsec);
}

FileStamp StampOf(const struct stat& info) {
  FileStamp stamp;
  stamp.volume = static_cast<std::uint64_t>(info.st_dev);
  stamp.idLow = static_cast<std::uint64_t>(info.st_ino);
  stamp.idHigh = 0;
  stamp.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  stamp.modifiedNs = Nanoseconds(info.st_mtim);
  stamp.changedNs = Nanoseconds(info.st_ctim);
  return stamp;
}

}  // namespace

bool GetFileStamp(const std::u16string& path, FileStamp& stamp) {
  struct stat info {};
  if (path.empty() || ::stat(posix::ToNativePath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  stamp = StampOf(info);
  return true;
}

// A listing here would still ask each file by itself, one thread after
// another; asked file by file, the hashing threads ask side by side.
bool GetFolderFileStamps(const std::u16string&, std::vector<NamedFileStamp>& stamps) {
  stamps.clear();
  return false;
}

std::int64_t WallClockNanoseconds() noexcept {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(now);
}

bool GetProgramCacheFolder(std::u16string& folder) {
  // A relative XDG_CACHE_HOME is to be ignored, as the base directory rules say.
  if (GetEnvironmentText(u"XDG_CACHE_HOME", folder) && !folder.empty() && folder.front() == u'/') {
    folder += u"/orvex";
    return true;
  }
  std::u16string home;
  if (!GetEnvironmentText(u"HOME", home) || home.empty() || home.front() != u'/') return false;
  folder = home + u"/.cache/orvex";
  return true;
}

}  // namespace orvex::platform
