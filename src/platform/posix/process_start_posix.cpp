// Whether a process runs, and when it started: Linux tells both in
// /proc/ID/stat (the start in clock ticks since boot); elsewhere only
// whether a process has the id.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/temporary_names.h"

namespace orvex::platform {

ProcessState ProcessStartOf(std::uint64_t id, std::uint64_t& start) {
  start = 0;
  std::ifstream stat("/proc/" + std::to_string(id) + "/stat");
  std::string line;
  if (stat && std::getline(stat, line)) {
    // The name in parentheses may hold blanks; the fields after it do not.
    const std::size_t close = line.rfind(')');
    std::istringstream fields(close == std::string::npos ? std::string() : line.substr(close + 1));
    std::string field;
    // The state is field 3 and the start time field 22.
    for (int number = 3; number <= 22 && fields >> field; ++number) {
      if (number == 22) (void)std::from_chars(field.data(), field.data() + field.size(), start);
    }
    return ProcessState::kRunning;
  }
  if (static_cast<pid_t>(id) <= 0 || static_cast<std::uint64_t>(static_cast<pid_t>(id)) != id) {
    return ProcessState::kUnknown;
  }
  if (::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM) return ProcessState::kRunning;
  return errno == ESRCH ? ProcessState::kGone : ProcessState::kUnknown;
}

std::uint64_t OwnProcessId() noexcept { return static_cast<std::uint64_t>(::getpid()); }

}  // namespace orvex::platform
