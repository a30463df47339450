// Parallel downloads: a few workers, each with a client of its own (one
// kept-alive connection), taking jobs in order.
#include "web/downloads.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/system_error.h"

namespace orvex::web {
namespace {

// Runs a list of fetches on a small pool of threads and leaves each outcome in its job. The
// calling thread sets up the clients, starts one worker per client and then polls, reporting
// progress and passing on the user's cancel. Workers claim jobs through an atomic index, so no two
// of them touch the same job. One stop flag reaches queued jobs, which are marked kCancelled, and
// running requests, which watch it as their cancel flag. A refused or fatal answer sets it, while
// a missing file ends only its own job.
bool StopsTheRun(const DownloadJob& job) {
  const FetchEnd end = job.result.end;
  return end == FetchEnd::kDenied || end == FetchEnd::kFatal || (end == FetchEnd::kChanged && job.changeStopsRun);
}

struct Shared {
  std::vector<DownloadJob>& jobs;
  std::atomic<std::size_t> nextJob {0};
  std::atomic<std::uint64_t> received {0};
  std::atomic<std::size_t> ended {0};
  std::atomic<bool> stop {false};
};

// Writes the parts of `bytes` (at `offset`) that lie inside `keep`, or all of
// them when `keep` is empty.
bool WriteKept(const DownloadJob& job, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (job.keep.empty()) return job.file->WriteAt(offset, bytes);
  const std::uint64_t end = offset + bytes.size();
  for (const ByteSpan& span : job.keep) {
    const std::uint64_t from = std::max(offset, span.first);
    // `last` is inclusive and must be set here. With offset 1000, 500 bytes and a kept span of
    // 1200 to 1299, `from` is 1200 and `to` is 1300, so 100 bytes are written, taken from index
    // 200 of the piece.
    const std::uint64_t to = std::min(end, *span.last + 1);
    if (from >= to) continue;
    if (!job.file->WriteAt(from, bytes.subspan(static_cast<std::size_t>(from - offset),
                                               static_cast<std::size_t>(to - from)))) {
      return false;
    }
  }
  return true;
}

void RunJob(HttpClient& client, DownloadJob& job, Shared& shared, const RetryPolicy& policy) {
  if (job.headOnly) {
    job.result = FetchHead(client, job.address, job.version, policy);
  } else {
    const PieceSink sink = [&job, &shared](std::uint64_t offset, std::span<const std::uint8_t> bytes,
                                           std::string& reason) {
      if (!WriteKept(job, offset, bytes)) {
        reason = "cannot keep the downloaded bytes: " + platform::SystemErrorText(platform::LastSystemError());
        return false;
      }
      // Counts what arrived, including bytes that `keep` left unwritten, so progress follows the
      // traffic and not the file.
      shared.received.fetch_add(bytes.size(), std::memory_order_relaxed);
      return true;
    };
    job.result = FetchSpan(client, job.address, job.span, job.version, sink, policy);
  }
  if (StopsTheRun(job)) shared.stop.store(true);
}

void Work(HttpClient& client, Shared& shared, const RetryPolicy& policy) {
  for (;;) {
    const std::size_t index = shared.nextJob.fetch_add(1);
    if (index >= shared.jobs.size()) return;
    DownloadJob& job = shared.jobs[index];
    if (shared.stop.load()) {
      // After a stop the queue is still walked to its end, so unstarted jobs get a result too and
      // `ended` reaches the job count.
      job.result = {FetchEnd::kCancelled, "cancelled", 0};
      shared.ended.fetch_add(1);
      continue;
    }
    RunJob(client, job, shared, policy);
    shared.ended.fetch_add(1);
  }
}

}  // namespace

bool RunDownloads(std::vector<DownloadJob>& jobs, const DownloadSettings& settings, std::string& reason) {
  Shared shared {jobs};
  HttpSettings http = settings.http;
  const std::atomic<bool>* userCancel = settings.http.cancel;
  http.cancel = &shared.stop;
  RetryPolicy policy = settings.retry;
  policy.cancel = &shared.stop;
  // One worker even for no jobs or zero connections, and no more than there are jobs: 3 jobs on 4
  // connections give 3 workers.
  const unsigned workers = static_cast<unsigned>(
      std::clamp<std::size_t>(jobs.size(), 1, std::max(1u, settings.connections)));
  std::vector<std::unique_ptr<HttpClient>> clients;
  for (unsigned i = 0; i < workers; ++i) {
    auto client = MakeHttpClient(http, reason);
    // The clients made so far still do the whole list, so `reason` may hold text although the run
    // returns true.
    if (!client) break;
    clients.push_back(std::move(client));
  }
  if (clients.empty()) return false;
  std::mutex mutex;
  std::condition_variable allEnded;
  unsigned running = static_cast<unsigned>(clients.size());
  std::vector<std::jthread> threads;
  for (auto& client : clients) {
    threads.emplace_back([&, raw = client.get()] {
      Work(*raw, shared, policy);
      const std::lock_guard guard(mutex);
      if (--running == 0) allEnded.notify_one();
    });
  }
  for (std::unique_lock lock(mutex); !allEnded.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; });) {
    // Unlocked during the callback, or a finishing worker would have to wait for it before
    // counting itself out.
    lock.unlock();
    if (userCancel != nullptr && userCancel->load(std::memory_order_relaxed)) shared.stop.store(true);
    if (settings.progress) settings.progress(shared.received.load(std::memory_order_relaxed), shared.ended.load());
    lock.lock();
  }
  // Joins the workers, so the last progress call reports final counts.
  threads.clear();
  if (settings.progress) settings.progress(shared.received.load(), shared.ended.load());
  return true;
}

}  // namespace orvex::web
