// Whether a process runs, and when it started (its creation time).
#include <windows.h>

#include "platform/temporary_names.h"

namespace orvex::platform {

ProcessState ProcessStartOf(std::uint64_t id, std::uint64_t& start) {
  start = 0;
  if (id > 0xffffffffu) return ProcessState::kUnknown;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) {
    // No process has the id; one that may not be asked about runs.
    return GetLastError() == ERROR_INVALID_PARAMETER ? ProcessState::kGone : ProcessState::kUnknown;
  }
  FILETIME created {}, exited {}, kernel {}, user {};
  DWORD code = STILL_ACTIVE;
  const bool known = GetProcessTimes(process, &created, &exited, &kernel, &user) != 0;
  const bool ended = GetExitCodeProcess(process, &code) != 0 && code != STILL_ACTIVE;
  CloseHandle(process);
  if (ended) return ProcessState::kGone;
  if (known) start = (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
  return ProcessState::kRunning;
}

std::uint64_t OwnProcessId() noexcept { return GetCurrentProcessId(); }

}  // namespace orvex::platform
