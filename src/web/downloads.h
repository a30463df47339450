// Many spans fetched on a few connections at once, each into its scratch
// file at the bytes' own offsets, with one running count for progress.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/scratch_file.h"
#include "web/http_client.h"
#include "web/range_fetch.h"

namespace orvex::web {

struct DownloadJob {
  std::string address;
  ByteSpan span;
  bool headOnly = false;                        // the size and version alone (FetchHead)
  const platform::ScratchFile* file = nullptr;  // written at the fetched bytes' offsets
  // When not empty, only the bytes inside these sorted spans are written
  // (a whole file streamed for a few parts of it).
  std::vector<ByteSpan> keep;
  FileVersion version;                          // as known before; the answers must agree
  bool changeStopsRun = false;                  // a changed file ends every other job too
  FetchResult result;                           // filled in by RunDownloads
};

struct DownloadSettings {
  HttpSettings http;      // its cancel flag is replaced by the run's own
  RetryPolicy retry;      // likewise
  unsigned connections = 4;
  // Called about every 100 ms on the calling thread with the bytes received
  // so far and the jobs ended.
  std::function<void(std::uint64_t received, std::size_t jobsEnded)> progress;
};

// Runs every job; returns once all have ended. A job that ends kDenied or
// kFatal (or kChanged, where it says so) stops the others (they end
// kCancelled), as does the
// cancel flag of `settings.http`. False with `reason` when no connection
// could be set up at all.
[[nodiscard]] bool RunDownloads(std::vector<DownloadJob>& jobs, const DownloadSettings& settings, std::string& reason);

}  // namespace orvex::web
