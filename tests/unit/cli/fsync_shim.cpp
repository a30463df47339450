// Loaded with LD_PRELOAD into the real programs by the write fault tests: at
// the Nth fsync of a regular file ("file") or of a folder ("folder"), as
// ORVEX_SHIM_AT says, it does what ORVEX_SHIM_DO says before the flush:
// "interrupt" (SIGINT to itself), "kill" (SIGKILL to itself) or
// "move:FROM:TO" (renames FROM to TO, as another program might meanwhile).
// ORVEX_SHIM_NTH is N, 1 unless set. So each fault lands at one known step
// of a batch, whatever the timing.
#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<int> seen {0};

bool Matches(int fd) {
  const char* at = std::getenv("ORVEX_SHIM_AT");
  struct stat info {};
  if (at == nullptr || ::fstat(fd, &info) != 0) return false;
  if (std::strcmp(at, "file") == 0) return S_ISREG(info.st_mode);
  if (std::strcmp(at, "folder") == 0) return S_ISDIR(info.st_mode);
  return false;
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

}  // namespace

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  if (Matches(fd)) {
    const char* nth = std::getenv("ORVEX_SHIM_NTH");
    const int wanted = nth != nullptr ? std::atoi(nth) : 1;
    if (++seen == wanted) Act();
  }
  return real(fd);
}
