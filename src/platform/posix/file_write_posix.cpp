// Atomic file replacement on POSIX: write a sibling temporary file, flush it
// to disk, then rename() it over the target.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/file_write.h"
#include "platform/system_error.h"
#include "platform/posix/path_posix.h"

namespace orvex::platform {
namespace {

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

// The rename is durable only once the folder's entry is on disk too; a folder
// that cannot be synced (some file systems refuse) does not fail the write.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

struct AtomicFileWriter::State {
  std::string target;
  std::string temp;
  int fd = -1;
  bool replaces = false;
  mode_t mode = 0;
  bool ok = true;
};

AtomicFileWriter::AtomicFileWriter() = default;

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Begin(const std::u16string& path) {
  Discard();
  failure_ = 0;
  if (path.empty()) return Failed(ENOENT);
  auto state = std::make_unique<State>();
  state->target = posix::ToNativePath(path);

  // Replacing must fail where opening the target for writing would fail, as on
  // Windows: a file the caller may not write stays untouched.
  struct stat existing {};
  state->replaces = ::stat(state->target.c_str(), &existing) == 0;
  if (state->replaces && S_ISDIR(existing.st_mode)) return Failed(EISDIR);
  if (state->replaces && ::access(state->target.c_str(), W_OK) != 0) return Failed(LastSystemError());
  state->mode = existing.st_mode & 07777;

  static std::atomic<unsigned> counter {0};
  for (int attempt = 0; attempt < 100 && state->fd < 0; ++attempt) {
    state->temp = state->target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    state->fd = ::open(state->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (state->fd < 0 && errno != EEXIST) return Failed(LastSystemError());
  }
  if (state->fd < 0) return Failed(EEXIST);
  state_ = std::move(state);
  return true;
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
  if (ok) ok = ::fsync(state.fd) == 0 || Failed(LastSystemError());
  if (::close(state.fd) != 0) ok = ok && Failed(LastSystemError());
  state.fd = -1;
  if (ok) ok = ::rename(state.temp.c_str(), state.target.c_str()) == 0 || Failed(LastSystemError());
  if (!ok) {
    Discard();
    return false;
  }
  SyncFolder(FolderOf(state.target));
  state_.reset();
  return true;
}

bool AtomicFileWriter::Failed(std::uint32_t code) noexcept {
  failure_ = code;
  return false;
}

void AtomicFileWriter::Discard() noexcept {
  if (!state_) return;
  if (state_->fd >= 0) ::close(state_->fd);
  ::unlink(state_->temp.c_str());
  state_.reset();
}

}  // namespace orvex::platform
