// Interrupts on POSIX: the signal handler only sets a lock-free flag.
#include "platform/interrupt.h"

#include <csignal>

namespace orvex::platform {
namespace {

std::atomic<bool> interrupted {false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnSignal(int) { interrupted.store(true, std::memory_order_relaxed); }

}  // namespace

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls go on; the flag is looked at between pieces of
  // work. The handler is used once: the next signal takes its default action.
  action.sa_flags = static_cast<int>(SA_RESTART | SA_RESETHAND);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

const std::atomic<bool>& InterruptFlag() noexcept { return interrupted; }

}  // namespace orvex::platform
