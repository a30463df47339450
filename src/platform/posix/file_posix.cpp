// File services on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file.h"
#include "platform/real_path.h"
#include "platform/posix/path_posix.h"
#include "platform/system_error.h"

namespace orvex::platform {

// Follows links, so a link to a folder reports a folder; on failure `attributes` is left as it
// was.
bool GetAttributes(const std::u16string& path, FileAttributes& attributes) {
  struct stat info {};
  if (path.empty() || ::stat(posix::ToNativePath(path).c_str(), &info) != 0) return false;
  attributes.isDirectory = S_ISDIR(info.st_mode);
  attributes.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  return true;
}

bool IsLink(const std::u16string& path) {
  struct stat info {};
  // lstat looks at the link itself, so a link whose destination is gone still counts.
  return !path.empty() && ::lstat(posix::ToNativePath(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool GetPermissionBits(const std::u16string& path, std::uint32_t& bits) {
  struct stat info {};
  if (path.empty() || ::stat(posix::ToNativePath(path).c_str(), &info) != 0) return false;
  // Drops the file type and the set-ID and sticky bits: a mode of 0104755 gives 0755.
  bits = static_cast<std::uint32_t>(info.st_mode & 0777);
  return true;
}

bool GetFileIdentity(const std::u16string& path, FileIdentity& identity) {
  struct stat info {};
  if (path.empty() || ::stat(posix::ToNativePath(path).c_str(), &info) != 0) return false;
  identity = {};
  identity.volume = static_cast<std::uint64_t>(info.st_dev);
  identity.idLow = static_cast<std::uint64_t>(info.st_ino);
  // An inode number of 0 cannot tell files apart, so the resolved path is stored instead. If that
  // cannot be had either, finalPath stays empty and the call still succeeds, so callers must check
  // idStable.
  identity.idStable = info.st_ino != 0;
  if (!identity.idStable && !GetRealPath(path, identity.finalPath)) identity.finalPath.clear();
  return true;
}

bool IsShortNameOfAnother(const std::u16string&) { return false; }

// Names compare exactly as spelled: "A" and "a" get different keys.
std::u16string NameComparisonKey(std::u16string_view name) { return std::u16string(name); }

bool InputFile::Open(const std::u16string& path) {
  // One object can open file after file: the earlier descriptor is released and the earlier
  // failure cleared before anything can fail.
  Close();
  failure_ = 0;
  notAFile_ = NotAFile::kNone;
  if (path.empty()) return Failed(ENOENT);
  // Non-blocking open: a named pipe must not stall the caller until a writer
  // appears. Only regular files are accepted; folders, pipes and devices are
  // not. The flag may stay: it has no effect on regular files.
  const int fd = ::open(posix::ToNativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Failed(LastSystemError());
  // Zeroed so that a failed fstat leaves st_mode at 0, which the last return below tells apart
  // from a file of some other type.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    // Taken before close, which may change errno.
    const std::uint32_t code = LastSystemError();
    ::close(fd);
    if (S_ISDIR(info.st_mode)) return Failed(0, NotAFile::kFolder);
    if (S_ISFIFO(info.st_mode)) return Failed(0, NotAFile::kPipe);
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return Failed(0, NotAFile::kDevice);
    return Failed(code, info.st_mode != 0 ? NotAFile::kOther : NotAFile::kNone);
  }
  handle_ = fd;
  size_ = static_cast<std::uint64_t>(info.st_size);
  return true;
}

bool InputFile::Seek(std::uint64_t offset) {
  // off_t is signed, so a larger offset would turn negative in the cast. An offset past the end is
  // accepted; the next read then gets 0 bytes.
  if (!IsOpen() || offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
  return ::lseek(static_cast<int>(handle_), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool InputFile::Read(void* buffer, std::size_t capacity, std::size_t& bytesRead) {
  bytesRead = 0;
  if (!IsOpen()) return false;
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle_), buffer, capacity);
    // The end of the file is a success with bytesRead 0, not a failure. Fewer bytes than
    // `capacity` may also come before the end.
    if (got >= 0) {
      bytesRead = static_cast<std::size_t>(got);
      return true;
    }
    if (errno != EINTR) return Failed(LastSystemError());
  }
}

void InputFile::Close() noexcept {
  if (IsOpen()) ::close(static_cast<int>(handle_));
  // Makes a second Close do nothing; otherwise it could close an unrelated file that was given the
  // same descriptor number.
  handle_ = kInvalid;
}

}  // namespace orvex::platform
