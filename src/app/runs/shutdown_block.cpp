// The shutdown reason's registration.
#include "app/runs/shutdown_block.h"

namespace orvex::app {
namespace {

// Registers and withdraws a window's shutdown reason through a call table that is looked up anew
// for each call, so a test's replacement takes effect at once.
const ShutdownBlockCalls kSystemCalls {ShutdownBlockReasonCreate, ShutdownBlockReasonDestroy};

const ShutdownBlockCalls& Calls() noexcept {
  return shutdownBlockCallsForTests != nullptr ? *shutdownBlockCallsForTests : kSystemCalls;
}

}  // namespace

void ShutdownBlock::Hold(HWND window, LPCWSTR reason) noexcept {
  if (window_ != nullptr) return;
  // A refused registration leaves window_ null, so a later Hold tries again and Release does
  // nothing.
  if (Calls().create(window, reason)) window_ = window;
}

void ShutdownBlock::Release() noexcept {
  if (window_ == nullptr) return;
  (void)Calls().destroy(window_);
  window_ = nullptr;
}

}  // namespace orvex::app
