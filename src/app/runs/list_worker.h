// The body that the window's runs over the hashed list share: the files are
// hashed on several threads by the ordered engine while the worker posts, in
// list order, each file's start once the log waits for it, the byte progress
// of that file only, and what the run makes of its result.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/runs/worker_channel.h"
#include "verify/entry_verify.h"
#include "verify/hash_list.h"
#include "verify/ordered_run.h"

namespace orvex::app {

// Posts what the run makes of one file's result, in list order; sets `failed`
// when the file is not OK in the end. False ends the run at once (the window
// is closing).
using ListResultPoster = std::function<bool(verify::FileResult&& result, bool& failed)>;

struct ListRunMessages {
  UINT start;     // each file's start (a FileStartInfo)
  UINT done;      // the run's end
  bool progress;  // the awaited file's bytes as WM_VERIFY_FILE_PROGRESS
};

// The hashed list a run takes its `total` entries from, one at a time.
struct ListRunEntries {
  verify::EntrySource& source;
  std::size_t total;
  std::uint64_t readSize;
};

// Runs the entries on `threads` hashing threads, each file's start naming its
// path. The failed files' count once every result has been posted; nothing
// when the run ended before (the window closing: nothing more is posted; a
// cancel: the done message has said so).
[[nodiscard]] std::optional<std::int32_t> RunListInOrder(WorkerChannel& channel, const ListRunMessages& messages,
                                                         const ListRunEntries& entries,
                                                         const std::u16string& baseFolder, unsigned threads,
                                                         const ListResultPoster& post,
                                                         const verify::EntryGate& gate = {});
// The same over a list in memory.
[[nodiscard]] std::optional<std::int32_t> RunListInOrder(WorkerChannel& channel, const ListRunMessages& messages,
                                                         const verify::HashList& list, const std::u16string& baseFolder,
                                                         unsigned threads, const ListResultPoster& post,
                                                         const verify::EntryGate& gate = {});

// The same, ended with `doneMessage` carrying the failed files' count.
void RunListWorker(WorkerChannel& channel, UINT doneMessage, const verify::HashList& list,
                   const std::u16string& baseFolder, unsigned threads, const ListResultPoster& post);

}  // namespace orvex::app
