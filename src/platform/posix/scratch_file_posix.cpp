// The download area on POSIX: mkdtemp under TMPDIR, pwrite at offsets, and a
// removal that walks the folder by descriptors without following links.
#include "platform/scratch_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/file_stamp.h"
#include "platform/folder.h"
#include "platform/posix/path_posix.h"
#include "text/utf.h"

namespace orvex::platform {
namespace {

// Empties the folder open at `dir` (taken over and closed) and everything below it.
void EmptyFolder(int dir) {
  DIR* listing = fdopendir(dir);
  if (listing == nullptr) {
    close(dir);
    return;
  }
  std::vector<std::string> folders;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (unlinkat(dir, name.c_str(), 0) == 0) continue;
    if (errno == EISDIR || errno == EPERM) folders.push_back(name);
  }
  for (const std::string& name : folders) {
    const int below = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (below < 0) continue;
    EmptyFolder(below);
    unlinkat(dir, name.c_str(), AT_REMOVEDIR);
  }
  closedir(listing);
}

// TMPDIR when set; else the program's cache folder, on a disk, where /tmp
// may be memory; else /tmp.
std::string ScratchBase() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && tmp[0] == '/') return tmp;
  std::u16string cache;
  if (GetProgramCacheFolder(cache) && CreateFolders(cache)) return text::Utf16ToUtf8(cache);
  return "/tmp";
}

}  // namespace

bool ScratchFolder::Create(std::u16string_view prefix) {
  Remove();
  std::string base = ScratchBase();
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::string pattern = base + "/" + text::Utf16ToUtf8(std::u16string(prefix)) + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return false;  // made with mode 0700
  path_ = text::Utf8ToUtf16(pattern);
  return true;
}

void ScratchFolder::Remove() noexcept {
  if (path_.empty()) return;
  const std::string native = posix::ToNativePath(path_);
  const int dir = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir >= 0) EmptyFolder(dir);
  rmdir(native.c_str());
  path_.clear();
}

bool ScratchFile::Create(const std::u16string& path, std::uint64_t size) {
  Close();
  const int fd = open(posix::ToNativePath(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return false;
  }
  handle_ = fd;
  return true;
}

bool ScratchFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) const {
  while (!bytes.empty()) {
    const ssize_t wrote = pwrite(static_cast<int>(handle_), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(wrote));
    offset += static_cast<std::uint64_t>(wrote);
  }
  return true;
}

void ScratchFile::Close() noexcept {
  if (handle_ == kInvalid) return;
  close(static_cast<int>(handle_));
  handle_ = kInvalid;
}

}  // namespace orvex::platform
