// The watch loop.
#include "tools/watch_loop.h"

#include <optional>

namespace orvex::tools {
namespace {

void Look(const WatchSteps& steps, std::optional<FileTimeSnapshot>& last) {
  try {
    FileTimeSnapshot next;
    if (!steps.scan(next)) return;
    if (last) {
      std::vector<std::u16string> lines = SnapshotChangeLines(*last, next);
      if (!lines.empty()) steps.report(std::move(lines));
    }
    last = std::move(next);
  } catch (...) {
    // The look is lost; `last` stays, so its changes are told by the next one.
  }
}

}  // namespace

void RunWatchLoop(const WatchSteps& steps) noexcept {
  try {
    std::optional<FileTimeSnapshot> last;
    Look(steps, last);
    while (!steps.waitForStop()) Look(steps, last);
  } catch (...) {
    // A wait that fails ends the watch quietly.
  }
}

}  // namespace orvex::tools
