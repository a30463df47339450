// The names of the atomic writer's temporary files, and which of them were
// left by a writer that is gone (killed, crashed, cut off by a power loss):
// those are removed by the next write into their folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::platform {

// A new temporary file's name: ".orvex=", then this process's id, the time
// it started and a counter, in hex and "-" between them. Short whatever the
// target's name, and with the one character a hashed list's path never holds.
[[nodiscard]] std::string NewTemporaryName();

// Whether `name` has the form of a temporary file's name, of this writer or
// of an older one (without the start: ".orvex=" id "-" counter).
[[nodiscard]] bool IsTemporaryName(std::u16string_view name);

// Whether `name` is a temporary file's name whose writer has ended: no
// process has its id, or the one that has it started at another time. An
// older name, which has no start, only when no process has its id. False
// whenever that cannot be told.
[[nodiscard]] bool IsLeftoverName(std::string_view name);

// The platform's side.
enum class ProcessState { kGone, kRunning, kUnknown };
// Whether process `id` runs, and when it started (in the system's own units).
[[nodiscard]] ProcessState ProcessStartOf(std::uint64_t id, std::uint64_t& start);
[[nodiscard]] std::uint64_t OwnProcessId() noexcept;

}  // namespace orvex::platform
