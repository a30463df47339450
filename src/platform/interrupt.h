// An interrupt is a cancel: the console tools catch Ctrl-C and its kin, and
// the handler only sets a flag that the running loops observe, so that every
// writer unwinds normally and removes its temporary file before the exit.
#pragma once

#include <atomic>

namespace orvex::platform {

// Catches SIGINT, SIGTERM and SIGHUP (POSIX), or the console's Ctrl+C,
// Ctrl+Break, close, log-off and shut-down events (Windows). A second
// interrupt is not caught: it ends the program at once, as it would have.
void CatchInterrupts();

// Set once an interrupt has been caught; loops stop on it like on a Cancel.
[[nodiscard]] const std::atomic<bool>& InterruptFlag() noexcept;
[[nodiscard]] inline bool Interrupted() noexcept { return InterruptFlag().load(std::memory_order_relaxed); }

}  // namespace orvex::platform
