// Atomic file replacement on POSIX: a temporary file made in the target's
// folder through a held folder descriptor, flushed to disk, then renameat()
// over the target in the same folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <span>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/file_write.h"
#include "platform/recent_items.h"
#include "platform/system_error.h"
#include "platform/temporary_names.h"
#include "platform/work_spread.h"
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

// What stands at a target's place that is neither a regular file, a folder
// nor a link.
WriteObstacle SpecialFile(mode_t mode) {
  if (S_ISFIFO(mode)) return WriteObstacle::kNamedPipe;
  if (S_ISSOCK(mode)) return WriteObstacle::kSocket;
  return WriteObstacle::kDevice;
}

// Removes the temporary files that writers which are gone left in `folder`.
void RemoveLeftovers(int folder) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(entries)) {
    if (IsLeftoverName(entry->d_name)) leftovers.emplace_back(entry->d_name);
  }
  ::closedir(entries);
  for (const std::string& name : leftovers) {
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      ::unlinkat(folder, name.c_str(), 0);
    }
  }
}

// A folder held open by descriptor, shared by the writes that go through it,
// and which folder it is: a descriptor's never changes, so it is asked once.
struct HeldFolder {
  int fd;
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
  explicit HeldFolder(int folder) : fd(folder) {
    struct stat info {};
    known = ::fstat(fd, &info) == 0;
    device = info.st_dev;
    inode = info.st_ino;
  }
  ~HeldFolder() { ::close(fd); }
  [[nodiscard]] bool Is(const struct stat& info) const { return known && info.st_dev == device && info.st_ino == inode; }
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
};
using Held = std::shared_ptr<const HeldFolder>;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::atomic<std::uint64_t> temporariesMade {0};

// Opens the folder the names of `way` lead to below `top`, each step without
// following a link; -1 (errno set) when one is gone or no folder.
int OpenWay(int top, std::span<const std::string> way) {
  int at = ::openat(top, way.empty() ? "." : way[0].c_str(), kFolderFlags);
  for (std::size_t i = 1; i < way.size() && at >= 0; ++i) {
    const int next = ::openat(at, way[i].c_str(), kFolderFlags);
    const int code = errno;
    ::close(at);
    errno = code;
    at = next;
  }
  return at;
}

std::string KeyOf(const std::string& top, std::span<const std::string> way) {
  std::string key = top;
  for (const std::string& name : way) key += "/" + name;
  return key;
}

// The folders along the way last walked from a top folder, each opened from
// the one above it without following a link, so that walks to nearby
// folders share the folders above them. At most kDeepestKept are held;
// deeper ones are walked for each folder alone.
class WayWalk {
 public:
  WayWalk() = default;
  ~WayWalk() {
    Leave(0);
    if (deeper_ >= 0) ::close(deeper_);
  }
  WayWalk(const WayWalk&) = delete;
  WayWalk& operator=(const WayWalk&) = delete;

  // What the last name of `way` (not empty) is, found from `top` along the
  // names before it, following no link and not the last name either; false
  // when the walk fails.
  [[nodiscard]] bool Look(const HeldFolder& top, std::span<const std::string> way, struct stat& info) {
    if (&top != top_) {
      Leave(0);
      top_ = &top;
    }
    if (deeper_ >= 0) ::close(std::exchange(deeper_, -1));
    last_ = nullptr;
    const std::span<const std::string> above = way.first(way.size() - 1);
    std::size_t shared = 0;
    while (shared < names_.size() && shared < above.size() && names_[shared] == above[shared]) ++shared;
    Leave(shared);
    const std::size_t kept = std::min(above.size(), kDeepestKept);
    while (fds_.size() < kept) {
      const std::string& name = above[fds_.size()];
      const int next = ::openat(Parent(), name.c_str(), kFolderFlags);
      if (next < 0) return false;
      fds_.push_back(next);
      names_.push_back(name);
    }
    if (above.size() > kept) {
      deeper_ = OpenWay(Parent(), above.subspan(kept));
      if (deeper_ < 0) return false;
    }
    if (::fstatat(Parent(), way.back().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    last_ = &way.back();
    return true;
  }

  // The folder Look found last, opened without following a link; -1 when
  // it cannot be.
  [[nodiscard]] int OpenFound() const { return last_ == nullptr ? -1 : ::openat(Parent(), last_->c_str(), kFolderFlags); }

 private:
  // 32: deeper than most trees go, few beside the descriptors a batch holds.
  static constexpr std::size_t kDeepestKept = 32;

  // The folder above the last name walked to.
  [[nodiscard]] int Parent() const {
    if (deeper_ >= 0) return deeper_;
    return fds_.empty() ? top_->fd : fds_.back();
  }
  void Leave(std::size_t depth) {
    for (; fds_.size() > depth; fds_.pop_back(), names_.pop_back()) ::close(fds_.back());
  }

  const HeldFolder* top_ = nullptr;
  std::vector<std::string> names_;  // the way walked so far
  std::vector<int> fds_;            // fds_[d]: the folder names_[0..d] lead to
  int deeper_ = -1;                 // the folder above the last name, past the ones kept
  const std::string* last_ = nullptr;
};

// Whether syncfs says when a flush failed: Linux tells a failed write of a
// file's bytes from 5.8 on, and the file system's own flush (its journal)
// failing from 5.17 on; before, it may say 0 whatever happened, and does not
// stand in for each file's own flush.
bool SyncfsTellsFailures() {
  static const bool tells = [] {
    utsname system {};
    unsigned major = 0, minor = 0;
    if (::uname(&system) != 0 || std::sscanf(system.release, "%u.%u", &major, &minor) != 2) return false;
    return major > 5 || (major == 5 && minor >= 17);
  }();
  return tells;
}

// Flushes the file systems that hold the open files or folders `fds` to disk,
// each once, through the first of its descriptors in `fds`: true when every
// flush said it was done. A failed write of a file's bytes is told to the
// descriptors opened before it, so the first one opened stands for all the
// files of its file system. False, with nothing done, where the system has
// no such flush that tells its failures.
bool SyncFileSystems(std::span<const int> fds) {
#ifdef __linux__
  if (!SyncfsTellsFailures()) return false;
  std::vector<dev_t> synced;
  for (const int fd : fds) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    if (std::find(synced.begin(), synced.end(), info.st_dev) != synced.end()) continue;
    if (::syncfs(fd) != 0) return false;
    synced.push_back(info.st_dev);
  }
  return true;
#else
  (void)fds;
  return false;
#endif
}

}  // namespace

struct HeldFolders::Cache {
  // More folders than MostHeld() are not kept open between writes: a write
  // that needs one let go walks to it again from the deepest one held. A
  // pending write holds only its own folder, so a batch's descriptors stay
  // few however deep its files lie.
  static std::size_t MostHeld() noexcept;
  // By the top folder's path with "/" and each name after it.
  RecentItems<std::string, Held> open {MostHeld()};
  // The top folders, held for the whole run: every folder below one is found
  // again from it.
  std::unordered_map<std::string, Held> tops;
  struct Made {
    Held top;
    std::vector<std::string> way;  // down to the made folder, its own name last
    std::string key;
  };
  std::vector<Made> made;
  // The keys of the folders in `made`: a write through one flushes its parent too.
  std::unordered_set<std::string> madeKeys;
  // The folders written into whose leftover temporary files are gone.
  std::unordered_set<std::string> cleaned;

  void Keep(const std::string& key, const Held& folder) { open.Put(key, folder); }
  // A file took its place in the folder `key` names: that folder and those
  // above it are not empty, and are not tried for removal.
  void Filled(const std::string& key) {
    std::erase_if(made, [&key](const Made& folder) {
      return key.starts_with(folder.key) && (key.size() == folder.key.size() || key[folder.key.size()] == '/');
    });
  }
};

// A quarter of the open-file limit, which WritesAtOnce leaves them beside
// the pending writes, and no more than the folders of a wide tree: a list
// that goes round them then opens each once, as one that goes folder by
// folder does.
std::size_t HeldFolders::Cache::MostHeld() noexcept {
  constexpr std::size_t kWideTree = 4096;
  rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kWideTree;
  return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur / 4), 1, kWideTree);
}

HeldFolders::HeldFolders() : cache_(std::make_unique<Cache>()) {}

HeldFolders::~HeldFolders() = default;

void HeldFolders::RemoveEmptyMadeFolders() noexcept {
  for (auto at = cache_->made.rbegin(); at != cache_->made.rend(); ++at) {
    const std::span<const std::string> way = at->way;
    const int parent = OpenWay(at->top->fd, way.first(way.size() - 1));
    if (parent < 0) continue;
    if (::unlinkat(parent, way.back().c_str(), AT_REMOVEDIR) == 0) cache_->open.Erase(at->key);
    ::close(parent);
  }
  cache_->made.clear();
  cache_->madeKeys.clear();
}

struct AtomicFileWriter::State {
  // BeginBelow's: the top folder, the names down to the target's folder, and
  // the top's key in HeldFolders.
  Held top;
  std::vector<std::string> way;
  std::string topKey;
  Held folder;                       // the target's folder
  std::vector<std::size_t> madeIn;   // depths on `way` whose folder took a new folder's name
  std::unique_ptr<HeldFolders> own;  // BeginBelow's without HeldFolders: its folders made are taken back
  HeldFolders::Cache* held = nullptr;  // the folders BeginBelow went through
  bool missingFolders = false;       // CheckBelow: a folder on the way would be made
  std::string name;                  // the target's name in its folder
  std::string temp;                  // the temporary file's name there; empty while none was made
  int fd = -1;
  std::uint64_t opened = 0;  // when the temporary file was made, counted over the process's writes
  bool below = false;    // BeginBelow's: only a regular file is replaced
  bool through = false;  // writing straight into a FIFO, a device or a socket
  bool replaces = false;
  mode_t mode = 0;
  bool ok = true;

  [[nodiscard]] int Folder() const { return folder->fd; }
  ~State() {
    if (fd >= 0) ::close(fd);
    if (!temp.empty()) ::unlinkat(Folder(), temp.c_str(), 0);
    if (own) own->RemoveEmptyMadeFolders();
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
  state->folder = std::make_shared<const HeldFolder>(folder);
  RemoveLeftovers(folder);
  if (!Prepare(*state, false)) return false;
  state_ = std::move(state);
  return true;
}

bool AtomicFileWriter::BeginBelow(const std::u16string& folder, std::span<const std::u16string> parts) {
  Reset();
  auto state = std::make_unique<State>();
  state->own = std::make_unique<HeldFolders>();
  if (!Walk(*state, folder, parts, false, state->own->cache_.get()) || !Prepare(*state, false)) return false;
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
  HeldFolders local;
  return Walk(state, folder, parts, true, (held != nullptr ? *held : local).cache_.get()) &&
         (state.missingFolders || Prepare(state, true));
}

bool AtomicFileWriter::Walk(State& state, const std::u16string& folder, std::span<const std::u16string> parts,
                            bool checkOnly, HeldFolders::Cache* held) {
  if (parts.empty()) return Blocked(WriteObstacle::kFolder, EISDIR);
  state.below = true;
  if (!checkOnly) state.held = held;
  // keys[d]: the folder d names below the top, as `held` knows it.
  std::vector<std::string> keys {posix::ToNativePath(folder)};
  for (const std::u16string& part : parts.first(parts.size() - 1)) {
    state.way.push_back(text::Utf16ToUtf8KeepingBytes(part));
    keys.push_back(keys.back() + "/" + state.way.back());
  }
  state.topKey = keys[0];
  Held& top = held->tops[keys[0]];
  if (!top) {
    const int opened = ::open(keys[0].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) {
      held->tops.erase(keys[0]);
      return Failed(LastSystemError());
    }
    top = std::make_shared<const HeldFolder>(opened);
  }
  state.top = top;
  // The walk starts from the deepest folder on the way that is held already.
  Held at = top;
  std::size_t start = 0;
  for (std::size_t depth = keys.size(); depth-- > 1;) {
    const Held* found = held->open.Find(keys[depth]);
    if (found == nullptr) continue;
    at = *found;
    start = depth;
    break;
  }
  // A folder made in this batch by another write must reach the disk with this one too.
  for (std::size_t depth = 1; depth < keys.size(); ++depth) {
    if (held->madeKeys.contains(keys[depth])) state.madeIn.push_back(depth - 1);
  }
  bool madeNow = false;  // the target's folder was made here: it holds no leftovers
  for (std::size_t depth = start; depth < state.way.size(); ++depth) {
    const char* name = state.way[depth].c_str();
    madeNow = false;
    int next = ::openat(at->fd, name, kFolderFlags);
    if (next < 0 && errno == ENOENT) {
      // The rest of the way would be made; whether it can be is the folder's to tell.
      if (checkOnly) {
        state.missingFolders = true;
        return ::faccessat(at->fd, ".", W_OK | X_OK, 0) == 0 || Failed(LastSystemError());
      }
      if (::mkdirat(at->fd, name, 0777) != 0) return Failed(LastSystemError());
      state.madeIn.push_back(depth);
      held->made.push_back(
          {top, std::vector<std::string>(state.way.begin(), state.way.begin() + static_cast<std::ptrdiff_t>(depth) + 1),
           keys[depth + 1]});
      held->madeKeys.insert(keys[depth + 1]);
      madeNow = true;
      next = ::openat(at->fd, name, kFolderFlags);
    }
    if (next < 0) {
      const std::uint32_t code = LastSystemError();
      struct stat info {};
      if (::fstatat(at->fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return Failed(code);
      if (S_ISLNK(info.st_mode)) return Blocked(WriteObstacle::kLink, ELOOP);
      return S_ISDIR(info.st_mode) ? Failed(code) : Blocked(WriteObstacle::kFileOnTheWay, ENOTDIR);
    }
    at = std::make_shared<const HeldFolder>(next);
    held->Keep(keys[depth + 1], at);
  }
  state.folder = at;
  state.name = text::Utf16ToUtf8KeepingBytes(parts.back());
  if (!checkOnly && held->cleaned.insert(keys.back()).second && !madeNow) RemoveLeftovers(at->fd);
  return true;
}

bool AtomicFileWriter::Prepare(State& state, bool checkOnly) {
  const int folder = state.Folder();
  const char* name = state.name.c_str();
  struct stat existing {};
  if (::fstatat(folder, name, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(existing.st_mode)) return Blocked(WriteObstacle::kLink, ELOOP);
    if (S_ISDIR(existing.st_mode)) return Blocked(WriteObstacle::kFolder, EISDIR);
    // Opening a FIFO for writing would wait for a reader, and a device would
    // take the bytes without keeping them.
    if (state.below && !S_ISREG(existing.st_mode)) return Blocked(SpecialFile(existing.st_mode), EEXIST);
    // A file named by the user is replaced only where opening it for writing
    // would work, as on Windows. A listed file is put back wherever its
    // folder allows the rename, read-only or unreadable as it may be.
    if (!state.below && ::faccessat(folder, name, W_OK, 0) != 0) return Failed(LastSystemError());
    if (!S_ISREG(existing.st_mode)) {
      if (checkOnly) return true;
      state.fd = ::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
      state.through = state.fd >= 0;
      return state.through || Failed(LastSystemError());
    }
    state.replaces = true;
    // The new copy keeps the old one's mode, readable by its owner at least,
    // so that it can be verified.
    state.mode = (existing.st_mode & 07777) | (state.below ? S_IRUSR : 0);
  } else if (errno != ENOENT) {
    return Failed(LastSystemError());
  }
  if (checkOnly) return ::faccessat(folder, ".", W_OK | X_OK, 0) == 0 || Failed(LastSystemError());
  for (int attempt = 0; attempt < 100 && state.fd < 0; ++attempt) {
    const std::string temp = NewTemporaryName();
    state.fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        static_cast<mode_t>(newMode_ & 0777));
    if (state.fd >= 0) {
      state.temp = temp;
      state.opened = ++temporariesMade;
    } else if (errno != EEXIST) {
      return Failed(LastSystemError());
    }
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

std::vector<char> AtomicFileWriter::FlushAllBytes(std::span<AtomicFileWriter* const> writers, WorkPool& pool,
                                                  unsigned threads) {
  std::vector<char> flushed(writers.size(), 0);
  std::vector<std::pair<std::uint64_t, std::size_t>> files;  // when made, and the writer's index
  for (std::size_t i = 0; i < writers.size(); ++i) {
    AtomicFileWriter& writer = *writers[i];
    if (!writer.state_ || !writer.state_->ok) continue;
    State& state = *writer.state_;
    // A FIFO or a device takes the bytes as they come; there is nothing to flush.
    if (state.through) {
      flushed[i] = 1;
      continue;
    }
    // The old file's mode goes to disk with the bytes (writing them took a
    // set-user-ID bit away).
    if (state.replaces && ::fchmod(state.fd, state.mode) != 0) {
      (void)writer.Failed(LastSystemError());
      continue;
    }
    files.emplace_back(state.opened, i);
  }
  std::sort(files.begin(), files.end());
  std::vector<int> fds;
  for (const auto& [opened, i] : files) fds.push_back(writers[i]->state_->fd);
  // One flush of each file system the batch went to costs one commit of its
  // journal, where each file's own flush may cost one each, and more with
  // the files spread over many folders. Where that flush cannot be had, or
  // fails, each file is flushed by itself and told its own outcome.
  if (files.empty() || SyncFileSystems(fds)) {
    for (const auto& [opened, i] : files) flushed[i] = 1;
    return flushed;
  }
  pool.Spread(files.size(), std::max(threads, kFewestFlushThreads), [&](std::size_t k) {
    const std::size_t i = files[k].second;
    flushed[i] = writers[i]->FlushBytes() ? 1 : 0;
  });
  return flushed;
}

bool AtomicFileWriter::FlushBytes() {
  // The mode was set by FlushAllBytes.
  return ::fsync(state_->fd) == 0 || Failed(LastSystemError());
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
  // The folders made on the way hold the file now.
  if (state.held != nullptr) state.held->Filled(KeyOf(state.topKey, state.way));
  return true;
}

void AtomicFileWriter::DropMovedFolders(std::span<AtomicFileWriter* const> writers,
                                        std::vector<char>& flushed) noexcept {
  // Held since the walk, a folder may have been moved meanwhile, or the top
  // folder itself: it is written into only where a walk from the top
  // folder's path, following no link below it, still leads. In order of
  // their ways, the walks share the folders above theirs, and each folder
  // (and each top folder) is asked about once.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < writers.size(); ++i) {
    if (flushed[i] != 0 && writers[i]->state_ && writers[i]->state_->top) order.push_back(i);
  }
  const auto rank = [&writers](std::size_t i) {
    const State& state = *writers[i]->state_;
    return std::tie(state.topKey, state.top, state.way, state.folder);
  };
  std::sort(order.begin(), order.end(), [&rank](std::size_t one, std::size_t two) { return rank(one) < rank(two); });
  WayWalk walk;
  const HeldFolder* top = nullptr;
  const HeldFolder* folder = nullptr;
  bool topInPlace = false;
  bool inPlace = false;
  for (const std::size_t i : order) {
    const State& state = *writers[i]->state_;
    if (state.top.get() != top) {
      top = state.top.get();
      folder = nullptr;
      struct stat info {};
      topInPlace = ::stat(state.topKey.c_str(), &info) == 0 && top->Is(info);
    }
    if (state.folder.get() != folder) {
      folder = state.folder.get();
      struct stat info {};
      inPlace = topInPlace && (state.way.empty() || (walk.Look(*top, state.way, info) && folder->Is(info)));
    }
    if (!inPlace) {
      flushed[i] = 0;
      (void)writers[i]->Blocked(WriteObstacle::kFolderMoved, ENOENT);
    }
  }
}

// A folder waiting for its flush is found again from its top folder along
// its way when flushed, not held open meanwhile: a run may leave many
// folders waiting.
struct FolderFlushes::Folders {
  struct Folder {
    Held top;
    std::vector<std::string> way;
    Held held;       // a folder written into through a path of its own (Begin), held instead
    dev_t device = 0;  // the folder written into, when noted; 0 for a folder above a made one
    ino_t inode = 0;
    std::vector<std::size_t> above;  // the folders above made ones on the writes' way, flushed with this one
    std::uint64_t round = 0;          // flushes done
    bool waiting = false;

    // The folder opened again; -1 when it is no longer where its way leads
    // (moved since the write).
    [[nodiscard]] int Open() const noexcept {
      if (held) return ::fcntl(held->fd, F_DUPFD_CLOEXEC, 0);
      const int fd = OpenWay(top->fd, way);
      struct stat info {};
      if (fd < 0 || device == 0 || (::fstat(fd, &info) == 0 && info.st_dev == device && info.st_ino == inode)) {
        return fd;
      }
      ::close(fd);
      return -1;
    }

    // The file system the folder is on, found again (by `walk`); false when
    // the folder is no longer where its way leads (moved since the write).
    [[nodiscard]] bool Find(WayWalk& walk, dev_t& on) const {
      if (held || way.empty()) {
        on = (held ? held : top)->device;
        return true;
      }
      struct stat info {};
      if (!walk.Look(*top, way, info) || !S_ISDIR(info.st_mode)) return false;
      on = info.st_dev;
      return device == 0 || (info.st_dev == device && info.st_ino == inode);
    }

    void FlushNow() const noexcept {
      ++flushCount;
      const int fd = Open();
      // A folder not found is synced with everything else.
      if (fd >= 0) (void)::fsync(fd);
      else ::sync();
      if (fd >= 0) ::close(fd);
    }
  };
  std::vector<Folder> list;
  std::unordered_map<std::string, std::size_t> ids;  // by the folder's key in HeldFolders

  // The folder of `key`, made waiting; `way` leads to it from `top`.
  std::size_t Waiting(const std::string& key, const Held& top, std::span<const std::string> way) {
    const auto [at, added] = ids.try_emplace(key, list.size());
    if (added) list.emplace_back();
    Folder& folder = list[at->second];
    if (!folder.waiting) {
      folder.waiting = true;
      folder.top = top;
      folder.way.assign(way.begin(), way.end());
    }
    return at->second;
  }

  // The file systems of the `chosen` folders flushed, each once, in place of
  // each folder's own flush, where the system has such a flush: true when
  // done. One flush of a file system costs one commit of its journal, where
  // each folder's own may cost one each.
  [[nodiscard]] bool SyncTogether(const std::vector<std::size_t>& chosen) const {
    if (!SyncfsTellsFailures()) return false;
    // In order of their ways, the walks to the folders share the folders above them.
    std::vector<std::size_t> order = chosen;
    std::sort(order.begin(), order.end(), [this](std::size_t one, std::size_t two) {
      return std::tie(list[one].top, list[one].way) < std::tie(list[two].top, list[two].way);
    });
    WayWalk walk;
    std::vector<int> fds;     // a folder of each file system
    std::vector<int> opened;  // those of them opened here
    std::vector<dev_t> devices;
    bool lost = false;
    for (const std::size_t id : order) {
      const Folder& folder = list[id];
      dev_t on = 0;
      if (!folder.Find(walk, on)) {
        lost = true;
        continue;
      }
      if (std::find(devices.begin(), devices.end(), on) != devices.end()) continue;
      // The held folder, or the top folder where it is on the same file system.
      int fd = folder.held ? folder.held->fd : folder.top->fd;
      if (!folder.held && !folder.way.empty() && !(folder.top->known && folder.top->device == on)) {
        fd = walk.OpenFound();
        if (fd < 0) {
          lost = true;
          continue;
        }
        opened.push_back(fd);
      }
      devices.push_back(on);
      fds.push_back(fd);
    }
    // A folder not found is synced with everything else.
    if (lost) ::sync();
    const bool synced = lost || SyncFileSystems(fds);
    for (const int fd : opened) ::close(fd);
    if (synced) flushCount += chosen.size();
    return synced;
  }

  void FlushEach(const std::vector<std::size_t>& chosen, WorkPool& pool, unsigned threads) {
    if (!chosen.empty() && !SyncTogether(chosen)) {
      pool.Spread(chosen.size(), std::max(threads, kFewestFlushThreads),
                  [&](std::size_t i) { list[chosen[i]].FlushNow(); });
    }
    for (const std::size_t id : chosen) {
      Folder& folder = list[id];
      folder.waiting = false;
      ++folder.round;
      folder.above.clear();
      folder.held.reset();
      folder.device = 0;  // the next write finds it again: it may have been made anew
      folder.inode = 0;
    }
  }

  static inline std::atomic<std::uint64_t> flushCount {0};
};

FolderFlushes::FolderFlushes() : folders_(std::make_unique<Folders>()) {}

FolderFlushes::~FolderFlushes() = default;

bool FolderFlushes::Done(const Ticket& ticket) const noexcept {
  return ticket.round == 0 || folders_->list[ticket.folder].round >= ticket.round;
}

void FolderFlushes::Flush(std::span<const Ticket> tickets, WorkPool& pool, unsigned threads) {
  std::vector<std::size_t> chosen;
  std::vector<bool> taken(folders_->list.size(), false);
  const auto take = [&](std::size_t id) {
    if (taken[id] || !folders_->list[id].waiting) return;
    taken[id] = true;
    chosen.push_back(id);
  };
  for (const Ticket& ticket : tickets) {
    if (Done(ticket)) continue;
    take(ticket.folder);
    for (const std::size_t id : folders_->list[ticket.folder].above) take(id);
  }
  folders_->FlushEach(chosen, pool, threads);
}

void FolderFlushes::FlushAll(WorkPool& pool, unsigned threads) {
  std::vector<std::size_t> chosen;
  for (std::size_t id = 0; id < folders_->list.size(); ++id) {
    if (folders_->list[id].waiting) chosen.push_back(id);
  }
  folders_->FlushEach(chosen, pool, threads);
}

std::uint64_t FolderFlushCount() noexcept { return FolderFlushes::Folders::flushCount.load(); }

FolderFlushes::Ticket AtomicFileWriter::NoteFolders(FolderFlushes::Folders& folders) noexcept {
  if (!state_ || state_->through) return {};
  const State& state = *state_;
  // The rename is durable only once the folder's entry is on disk too, and a
  // made folder only once its own name is.
  if (!state.top) {
    const std::size_t id = folders.Waiting("#" + std::to_string(state.Folder()), nullptr, {});
    folders.list[id].held = state.folder;
    return {id, folders.list[id].round + 1};
  }
  const std::span<const std::string> way = state.way;
  const std::size_t id = folders.Waiting(KeyOf(state.topKey, way), state.top, way);
  if (folders.list[id].device == 0 && state.folder->known) {
    folders.list[id].device = state.folder->device;
    folders.list[id].inode = state.folder->inode;
  }
  for (const std::size_t depth : state.madeIn) {
    const std::size_t above = folders.Waiting(KeyOf(state.topKey, way.first(depth)), state.top, way.first(depth));
    std::vector<std::size_t>& aboveList = folders.list[id].above;
    if (std::find(aboveList.begin(), aboveList.end(), above) == aboveList.end()) aboveList.push_back(above);
  }
  return {id, folders.list[id].round + 1};
}

void AtomicFileWriter::Discard() noexcept { state_.reset(); }

std::size_t WritesAtOnce(std::size_t most) noexcept {
  rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return most;
  // Half the limit for the writes (two descriptors each) and the folders
  // held between them; the rest for the files read and whatever else is open.
  const std::size_t half = static_cast<std::size_t>(limit.rlim_cur / 2);
  const std::size_t held = HeldFolders::Cache::MostHeld();
  const std::size_t forWrites = half > held ? half - held : 0;
  return std::clamp<std::size_t>(forWrites / 2, 1, most);
}

}  // namespace orvex::platform
