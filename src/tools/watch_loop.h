// The directory watch's loop, apart from its thread and the window: a first
// look, then after every wait a new look whose differences from the last one
// are reported.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/snapshot_diff.h"

namespace orvex::tools {

struct WatchSteps {
  // Lists the folder; false when it cannot be listed.
  std::function<bool(FileTimeSnapshot&)> scan;
  // Waits until the next look is due; true when the watch is to end instead.
  std::function<bool()> waitForStop;
  // Hands over one look's change lines (never none).
  std::function<void(std::vector<std::u16string>&&)> report;
};

// Runs until `waitForStop` says so. A look that cannot list the folder
// reports nothing and keeps the last snapshot; until one listing has worked
// there is nothing to compare with, so the first one that works reports
// nothing. An exception out of a look (memory running short) skips that
// look, whose changes then come with the next one; one out of a wait ends the
// watch. Nothing leaves the loop.
void RunWatchLoop(const WatchSteps& steps) noexcept;

}  // namespace orvex::tools
