// Atomic file replacement on POSIX: a temporary file made in the target's
// folder through a held folder descriptor, flushed to disk, then renameat()
// over the target in the same folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/file_write.h"
#include "platform/system_error.h"
#include "platform/posix/own_descriptor_posix.h"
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

// A folder held open by descriptor, shared by the writes that go through it.
struct HeldFolder {
  int fd;
  explicit HeldFolder(int folder) : fd(folder) {}
  ~HeldFolder() { ::close(fd); }
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
};
using Held = std::shared_ptr<const HeldFolder>;

}  // namespace

struct HeldFolders::Cache {
  // More folders than this are not kept open between writes: a write that
  // needs one let go walks to it again from the deepest one held.
  static constexpr std::size_t kMostHeld = 64;
  // By the top folder's path with "/" and each name after it.
  std::unordered_map<std::string, Held> open;
  struct Made {
    Held parent;
    std::string name;
    std::string key;
  };
  std::vector<Made> made;
  // The folders in `made` by key, with the folder that took each one's name.
  std::unordered_map<std::string, Held> madeIn;

  void Keep(const std::string& key, const Held& folder) {
    if (open.size() >= kMostHeld) open.clear();
    open[key] = folder;
  }
};

HeldFolders::HeldFolders() : cache_(std::make_unique<Cache>()) {}

HeldFolders::~HeldFolders() = default;

void HeldFolders::RemoveEmptyMadeFolders() noexcept {
  for (auto at = cache_->made.rbegin(); at != cache_->made.rend(); ++at) {
    if (::unlinkat(at->parent->fd, at->name.c_str(), AT_REMOVEDIR) == 0) cache_->open.erase(at->key);
  }
  cache_->made.clear();
  cache_->madeIn.clear();
}

struct AtomicFileWriter::State {
  std::vector<Held> folders;  // the held way down, the target's folder last
  // Folders made on the way, taken back when the write fails (writes without
  // HeldFolders): the index of the held folder they were made in, and their name.
  std::vector<std::pair<std::size_t, std::string>> made;
  std::vector<Held> madeIn;     // folders that took a new folder's name: flushed with the file
  bool missingFolders = false;  // CheckBelow: a folder on the way would be made
  std::string name;             // the target's name in its folder
  std::string temp;             // the temporary file's name there; empty while none was made
  int fd = -1;
  bool through = false;  // writing straight into a FIFO, a device or a socket
  bool replaces = false;
  mode_t mode = 0;
  bool ok = true;

  [[nodiscard]] int Folder() const { return folders.back()->fd; }
  ~State() {
    if (fd >= 0) ::close(fd);
    if (!temp.empty()) ::unlinkat(Folder(), temp.c_str(), 0);
    for (auto at = made.rbegin(); at != made.rend(); ++at) {
      ::unlinkat(folders[at->first]->fd, at->second.c_str(), AT_REMOVEDIR);
    }
  }
};

AtomicFileWriter::AtomicFileWriter() = default;

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Begin(const std::u16string& path) {
  Reset();
  if (path.empty()) return Failed(ENOENT);
  std::string target = posix::ToNativePath(path);
  auto state = std::make_unique<State>();
  if (const auto own = posix::OwnDescriptorNamed(target)) {
    state->fd = ::fcntl(*own, F_DUPFD_CLOEXEC, 0);
    if (state->fd < 0) return Failed(LastSystemError());
    state->through = true;
    state_ = std::move(state);
    return true;
  }
  if (!FollowLinks(target)) return Failed(LastSystemError());
  state->name = NameOf(target);
  if (state->name.empty() || state->name == "." || state->name == "..") return Blocked(WriteObstacle::kFolder, EISDIR);
  const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return Failed(LastSystemError());
  state->folders.push_back(std::make_shared<const HeldFolder>(folder));
  if (!Prepare(*state, false)) return false;
  state_ = std::move(state);
  return true;
}

bool AtomicFileWriter::BeginBelow(const std::u16string& folder, std::span<const std::u16string> parts) {
  Reset();
  auto state = std::make_unique<State>();
  if (!Walk(*state, folder, parts, false, nullptr) || !Prepare(*state, false)) return false;
  state_ = std::move(state);
  return true;
}

bool AtomicFileWriter::BeginBelow(const std::u16string& folder, std::span<const std::u16string> parts,
                                  HeldFolders& held) {
  Reset();
  auto state = std::make_unique<State>();
  if (!Walk(*state, folder, parts, false, held.cache_.get()) || !Prepare(*state, false)) return false;
  state_ = std::move(state);
  return true;
}

bool AtomicFileWriter::CheckBelow(const std::u16string& folder, std::span<const std::u16string> parts,
                                  HeldFolders* held) {
  Reset();
  State state;
  return Walk(state, folder, parts, true, held != nullptr ? held->cache_.get() : nullptr) &&
         (state.missingFolders || Prepare(state, true));
}

bool AtomicFileWriter::Walk(State& state, const std::u16string& folder, std::span<const std::u16string> parts,
                            bool checkOnly, HeldFolders::Cache* held) {
  if (parts.empty()) return Blocked(WriteObstacle::kFolder, EISDIR);
  const std::span<const std::u16string> way = parts.first(parts.size() - 1);
  // keys[d]: the folder d names below the top, as `held` knows it.
  std::vector<std::string> keys {posix::ToNativePath(folder)};
  std::size_t start = 0;
  if (held != nullptr) {
    for (const std::u16string& part : way) keys.push_back(keys.back() + "/" + text::Utf16ToUtf8KeepingBytes(part));
    for (std::size_t depth = keys.size(); depth-- > 0;) {
      const auto found = held->open.find(keys[depth]);
      if (found == held->open.end()) continue;
      state.folders.push_back(found->second);
      start = depth;
      break;
    }
    // A folder made in this batch by another write must reach the disk with this one too.
    for (const std::string& key : keys) {
      const auto made = held->madeIn.find(key);
      if (made != held->madeIn.end()) state.madeIn.push_back(made->second);
    }
  }
  if (state.folders.empty()) {
    const int top = ::open(keys[0].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) return Failed(LastSystemError());
    state.folders.push_back(std::make_shared<const HeldFolder>(top));
    if (held != nullptr) held->Keep(keys[0], state.folders.back());
  }
  for (std::size_t depth = start; depth < way.size(); ++depth) {
    const std::string name = text::Utf16ToUtf8KeepingBytes(way[depth]);
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int next = ::openat(state.Folder(), name.c_str(), kFlags);
    if (next < 0 && errno == ENOENT) {
      // The rest of the way would be made; whether it can be is the folder's to tell.
      if (checkOnly) {
        state.missingFolders = true;
        return ::faccessat(state.Folder(), ".", W_OK | X_OK, 0) == 0 || Failed(LastSystemError());
      }
      if (::mkdirat(state.Folder(), name.c_str(), 0777) != 0) return Failed(LastSystemError());
      state.madeIn.push_back(state.folders.back());
      if (held != nullptr) {
        held->made.push_back({state.folders.back(), name, keys[depth + 1]});
        held->madeIn[keys[depth + 1]] = state.folders.back();
      } else {
        state.made.emplace_back(state.folders.size() - 1, name);
      }
      next = ::openat(state.Folder(), name.c_str(), kFlags);
    }
    if (next < 0) {
      const std::uint32_t code = LastSystemError();
      struct stat info {};
      if (::fstatat(state.Folder(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return Failed(code);
      if (S_ISLNK(info.st_mode)) return Blocked(WriteObstacle::kLink, ELOOP);
      return S_ISDIR(info.st_mode) ? Failed(code) : Blocked(WriteObstacle::kFileOnTheWay, ENOTDIR);
    }
    state.folders.push_back(std::make_shared<const HeldFolder>(next));
    if (held != nullptr) held->Keep(keys[depth + 1], state.folders.back());
  }
  state.name = text::Utf16ToUtf8KeepingBytes(parts.back());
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
    state.fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        static_cast<mode_t>(newMode_ & 0777));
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

void AtomicFileWriter::StartFlush() noexcept {
#ifdef __linux__
  if (state_ && state_->ok && !state_->through) (void)::sync_file_range(state_->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool AtomicFileWriter::FlushBytes() {
  if (!state_ || !state_->ok) return false;
  State& state = *state_;
  // A FIFO or a device takes the bytes as they come; there is nothing to flush.
  if (state.through) return true;
  if (state.replaces && ::fchmod(state.fd, state.mode) != 0) return Failed(LastSystemError());
  return ::fsync(state.fd) == 0 || Failed(LastSystemError());
}

bool AtomicFileWriter::Replace() {
  State& state = *state_;
  const int fd = std::exchange(state.fd, -1);
  if (::close(fd) != 0) return Failed(LastSystemError());
  if (state.through) return true;
  if (::renameat(state.Folder(), state.temp.c_str(), state.Folder(), state.name.c_str()) != 0) {
    return Failed(LastSystemError());
  }
  state.temp.clear();
  state.made.clear();
  return true;
}

void AtomicFileWriter::FlushFolders(std::vector<const void*>& flushed) noexcept {
  if (!state_ || state_->through) return;
  // The rename is durable only once the folder's entry is on disk too, and a
  // made folder only once its own name is; a folder that cannot be synced
  // (some file systems refuse) does not fail the write.
  const auto flush = [&flushed](const Held& folder) {
    if (std::find(flushed.begin(), flushed.end(), folder.get()) != flushed.end()) return;
    flushed.push_back(folder.get());
    (void)::fsync(folder->fd);
  };
  flush(state_->folders.back());
  for (const Held& folder : state_->madeIn) flush(folder);
}

void AtomicFileWriter::Discard() noexcept { state_.reset(); }

}  // namespace orvex::platform
