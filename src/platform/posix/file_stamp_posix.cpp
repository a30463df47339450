// File stamps, the wall clock and the cache folder on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <memory>

#include "platform/environment.h"
#include "platform/file_stamp.h"
#include "platform/folder.h"
#include "platform/posix/path_posix.h"

namespace orvex::platform {
namespace {

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + static_cast<std::int64_t>(time.tv_nsec);
}

struct DirCloser {
  void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};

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

// Each file is still asked by itself, but by its name in the open folder:
// the system walks the folder's path once rather than once per file.
bool GetFolderFileStamps(const std::u16string& folder, std::vector<NamedFileStamp>& stamps) {
  stamps.clear();
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(posix::ToNativePath(folder).c_str()));
  if (!dir) return false;
  const int fd = ::dirfd(dir.get());
  while (const dirent* item = ::readdir(dir.get())) {
    struct stat info {};
    // Links stand for other files: left to be asked one by one.
    if (::fstatat(fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    stamps.push_back({*FileNameFromBytes(item->d_name), StampOf(info)});
  }
  return true;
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
