// Loaded with LD_PRELOAD into the real programs by the write fault tests: at
// the Nth flush of a regular file ("file") or of a folder ("folder"), as
// ORVEX_SHIM_AT says, it does what ORVEX_SHIM_DO says before the flush:
// "interrupt" (SIGINT to itself), "kill" (SIGKILL to itself) or
// "move:FROM:TO" (renames FROM to TO, as another program might meanwhile).
// ORVEX_SHIM_NTH is N, 1 unless set. So each fault lands at one known step
// of a batch, whatever the timing. A flush is an fsync of the file or folder,
// or a syncfs through it (the whole file system flushed in its place).
// ORVEX_SHIM_FAIL names the calls that fail with EIO, without flushing
// anything ("syncfs", "fsync", or both with a comma); ORVEX_SHIM_LOG names a
// file that gets a line for each flush ("fsync file", "syncfs folder", ...).
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<int> seen {0};

// "file", "folder" or "other": what `fd` is open on.
const char* KindOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return "other";
  if (S_ISREG(info.st_mode)) return "file";
  return S_ISDIR(info.st_mode) ? "folder" : "other";
}

void Act() {
  const char* what = std::getenv("ORVEX_SHIM_DO");
  if (what == nullptr) return;
  const std::string action = what;
  if (action == "interrupt") {
    // To this thread: its handler has run when raise returns.
    std::raise(SIGINT);
  } else if (action == "kill") {
    ::kill(::getpid(), SIGKILL);
    for (;;) ::pause();
  } else if (action.starts_with("move:")) {
    const std::size_t split = action.find(':', 5);
    if (split == std::string::npos) return;
    const std::string from = action.substr(5, split - 5);
    const std::string to = action.substr(split + 1);
    if (std::rename(from.c_str(), to.c_str()) != 0) std::perror("fsync_shim: rename");
  }
}

void Log(const std::string& line) {
  const char* path = std::getenv("ORVEX_SHIM_LOG");
  if (path == nullptr) return;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // One write with O_APPEND: the lines of threads that flush at once stay whole.
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
}

bool Fails(const char* call) {
  const char* failing = std::getenv("ORVEX_SHIM_FAIL");
  if (failing == nullptr) return false;
  const std::string list = std::string(",") + failing + ",";
  return list.find(std::string(",") + call + ",") != std::string::npos;
}

// What comes before each flush: the fault when this is the one asked for,
// the log's line; false when the call is to fail.
bool Before(const char* call, int fd) {
  const char* kind = KindOf(fd);
  const char* at = std::getenv("ORVEX_SHIM_AT");
  if (at != nullptr && std::strcmp(at, kind) == 0) {
    const char* nth = std::getenv("ORVEX_SHIM_NTH");
    const int wanted = nth != nullptr ? std::atoi(nth) : 1;
    if (++seen == wanted) Act();
  }
  Log(std::string(call) + " " + kind + "\n");
  if (!Fails(call)) return true;
  errno = EIO;
  return false;
}

}  // namespace

extern "C" int fsync(int fd) {
  using Flush = int (*)(int);
  static const auto real = reinterpret_cast<Flush>(::dlsym(RTLD_NEXT, "fsync"));
  return Before("fsync", fd) ? real(fd) : -1;
}

extern "C" int syncfs(int fd) {
  using Flush = int (*)(int);
  static const auto real = reinterpret_cast<Flush>(::dlsym(RTLD_NEXT, "syncfs"));
  return Before("syncfs", fd) ? real(fd) : -1;
}
