// The body that the window's runs over the hashed list share: the files are
// hashed on several threads by the ordered engine while the worker posts, in
// list order, each file's start once the log waits for it, the byte progress
// of that file only, and what the run makes of its result.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "app/worker_channel.h"
#include "verify/entry_verify.h"
#include "verify/hash_list.h"

namespace orvex::app {

// Posts what the run makes of one file's result, in list order; sets `failed`
// when the file is not OK in the end. False ends the run at once (the window
// is closing).
using ListResultPoster = std::function<bool(verify::FileResult&& result, bool& failed)>;

// Runs `list` on `threads` hashing threads and ends with `doneMessage`: the
// failed files' count, or cancelled when a cancel stopped it before the end.
// Nothing is posted once the window closes.
void RunListWorker(WorkerChannel& channel, UINT doneMessage, const verify::HashList& list,
                   const std::u16string& baseFolder, unsigned threads, const ListResultPoster& post);

}  // namespace orvex::app
