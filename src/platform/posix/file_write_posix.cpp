// Atomic file replacement on POSIX: a temporary file made in the target's
// folder through a held folder descriptor, flushed to disk, then renameat()
// over the target in the same folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_write.h"
#include "platform/system_error.h"
#include "platform/posix/path_posix.h"
#include "text/utf.h"

namespace orvex::platform {
namespace {

// Hops of links followed to a target's destination before giving up, as the
// system itself does for a path.
constexpr int kMaxLinkHops = 40;

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names once links at its end are followed: a link's
// destination is written and the link stays, as editors do.
bool FollowLinks(std::string& path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::string destination(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), destination.data(), destination.size());
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) >= destination.size()) {
      errno = ENAMETOOLONG;
      return false;
    }
    destination.resize(static_cast<std::size_t>(length));
    path = destination.starts_with('/') ? destination : FolderOf(path) + "/" + destination;
  }
  errno = ELOOP;
  return false;
}

std::string TemporaryName() {
  static std::atomic<unsigned> counter {0};
  char name[40];
  std::snprintf(name, sizeof name, ".orvex=%x-%x", static_cast<unsigned>(::getpid()), counter++);
  return name;
}

}  // namespace

struct AtomicFileWriter::State {
  std::vector<int> folders;  // the held way down, the target's folder last
  // Folders made on the way: the index of the held folder they were made in, and their name.
  std::vector<std::pair<std::size_t, std::string>> made;
  bool missingFolders = false;  // CheckBelow: a folder on the way would be made
  std::string name;             // the target's name in its folder
  std::string temp;             // the temporary file's name there; empty while none was made
  int fd = -1;
  bool through = false;  // writing straight into a FIFO, a device or a socket
  bool replaces = false;
  mode_t mode = 0;
  bool ok = true;

  [[nodiscard]] int Folder() const { return folders.back(); }
  ~State() {
    if (fd >= 0) ::close(fd);
    if (!temp.empty()) ::unlinkat(Folder(), temp.c_str(), 0);
    for (auto at = made.rbegin(); at != made.rend(); ++at) ::unlinkat(folders[at->first], at->second.c_str(), AT_REMOVEDIR);
    for (const int folder : folders) ::close(folder);
  }
};

AtomicFileWriter::AtomicFileWriter() = default;

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Begin(const std::u16string& path) {
  Reset();
  if (path.empty()) return Failed(ENOENT);
  std::string target = posix::ToNativePath(path);
  if (!FollowLinks(target)) return Failed(LastSystemError());
  auto state = std::make_unique<State>();
  state->name = NameOf(target);
  if (state->name.empty() || state->name == "." || state->name == "..") return Blocked(WriteObstacle::kFolder, EISDIR);
  const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return Failed(LastSystemError());
  state->folders.push_back(folder);
  if (!Prepare(*state, false)) return false;
  state_ = std::move(state);
  return true;
}

bool AtomicFileWriter::BeginBelow(const std::u16string& folder, std::span<const std::u16string> parts) {
  Reset();
  auto state = std::make_unique<State>();
  if (!Walk(*state, folder, parts, false) || !Prepare(*state, false)) return false;
  state_ = std::move(state);
  return true;
}

bool AtomicFileWriter::CheckBelow(const std::u16string& folder, std::span<const std::u16string> parts) {
  Reset();
  State state;
  return Walk(state, folder, parts, true) && (state.missingFolders || Prepare(state, true));
}

bool AtomicFileWriter::Walk(State& state, const std::u16string& folder, std::span<const std::u16string> parts,
                            bool checkOnly) {
  if (parts.empty()) return Blocked(WriteObstacle::kFolder, EISDIR);
  const int top = ::open(posix::ToNativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (top < 0) return Failed(LastSystemError());
  state.folders.push_back(top);
  for (const std::u16string& part : parts.first(parts.size() - 1)) {
    const std::string name = text::Utf16ToUtf8(part);
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int next = ::openat(state.Folder(), name.c_str(), kFlags);
    if (next < 0 && errno == ENOENT) {
      // The rest of the way would be made; whether it can be is the folder's to tell.
      if (checkOnly) {
        state.missingFolders = true;
        return ::faccessat(state.Folder(), ".", W_OK | X_OK, 0) == 0 || Failed(LastSystemError());
      }
      if (::mkdirat(state.Folder(), name.c_str(), 0777) != 0) return Failed(LastSystemError());
      state.made.emplace_back(state.folders.size() - 1, name);
      next = ::openat(state.Folder(), name.c_str(), kFlags);
    }
    if (next < 0) {
      const std::uint32_t code = LastSystemError();
      struct stat info {};
      if (::fstatat(state.Folder(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return Failed(code);
      if (S_ISLNK(info.st_mode)) return Blocked(WriteObstacle::kLink, ELOOP);
      return S_ISDIR(info.st_mode) ? Failed(code) : Blocked(WriteObstacle::kFileOnTheWay, ENOTDIR);
    }
    state.folders.push_back(next);
  }
  state.name = text::Utf16ToUtf8(parts.back());
  return true;
}

bool AtomicFileWriter::Prepare(State& state, bool checkOnly) {
  const int folder = state.Folder();
  const char* name = state.name.c_str();
  struct stat existing {};
  if (::fstatat(folder, name, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(existing.st_mode)) return Blocked(WriteObstacle::kLink, ELOOP);
    if (S_ISDIR(existing.st_mode)) return Blocked(WriteObstacle::kFolder, EISDIR);
    // Replacing must fail where opening the target for writing would fail, as
    // on Windows: a file the caller may not write stays untouched.
    if (::faccessat(folder, name, W_OK, 0) != 0) return Failed(LastSystemError());
    if (!S_ISREG(existing.st_mode)) {
      if (checkOnly) return true;
      state.fd = ::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
      state.through = state.fd >= 0;
      return state.through || Failed(LastSystemError());
    }
    state.replaces = true;
    state.mode = existing.st_mode & 07777;
  } else if (errno != ENOENT) {
    return Failed(LastSystemError());
  }
  if (checkOnly) return ::faccessat(folder, ".", W_OK | X_OK, 0) == 0 || Failed(LastSystemError());
  for (int attempt = 0; attempt < 100 && state.fd < 0; ++attempt) {
    const std::string temp = TemporaryName();
    state.fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (state.fd >= 0) state.temp = temp;
    else if (errno != EEXIST) return Failed(LastSystemError());
  }
  return state.fd >= 0 || Failed(EEXIST);
}

bool AtomicFileWriter::Append(std::span<const std::uint8_t> bytes) {
  if (!state_ || !state_->ok) return false;
  state_->ok = WriteAll(state_->fd, bytes);
  return state_->ok || Failed(LastSystemError());
}

bool AtomicFileWriter::Commit() {
  if (!state_) return false;
  State& state = *state_;
  bool ok = state.ok;
  if (ok && state.replaces) ok = ::fchmod(state.fd, state.mode) == 0 || Failed(LastSystemError());
  // A FIFO or a device takes the bytes as they come; there is nothing to flush.
  if (ok && !state.through) ok = ::fsync(state.fd) == 0 || Failed(LastSystemError());
  if (::close(state.fd) != 0) ok = ok && Failed(LastSystemError());
  state.fd = -1;
  if (ok && !state.through) {
    ok = ::renameat(state.Folder(), state.temp.c_str(), state.Folder(), state.name.c_str()) == 0 ||
         Failed(LastSystemError());
  }
  if (!ok) {
    Discard();
    return false;
  }
  state.temp.clear();
  state.made.clear();
  // The rename is durable only once the folder's entry is on disk too; a
  // folder that cannot be synced (some file systems refuse) does not fail it.
  if (!state.through) (void)::fsync(state.Folder());
  state_.reset();
  return true;
}

void AtomicFileWriter::Discard() noexcept { state_.reset(); }

}  // namespace orvex::platform
