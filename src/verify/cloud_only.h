// Listed files whose content is only in the cloud, which reading downloads:
// found before a run from one listing per folder, and left unread on request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "verify/entry_verify.h"
#include "verify/ordered_run.h"

namespace orvex::verify {

struct CloudOnlyEntries {
  std::vector<std::size_t> indices;  // the entries' places in the list, growing
  std::uint64_t bytes = 0;           // their sizes added up: what reading them downloads

  [[nodiscard]] bool Holds(std::size_t index) const;
};

// The entries `source` gives (all of them are taken) whose files below
// `baseFolder` are only in the cloud. Nothing is asked where the system keeps
// no file in the cloud; a folder that cannot be listed holds none.
[[nodiscard]] CloudOnlyEntries FindCloudOnlyEntries(EntrySource& source, const std::u16string& baseFolder);

// The reason given for a cloud-only file left unread.
inline constexpr std::u16string_view kNotDownloadedReason = u"not downloaded";

// The result of a cloud-only entry left unread: there, never opened, so
// neither OK nor read through.
[[nodiscard]] FileResult NotDownloaded(HashListEntry entry);

// `gate` (which may be empty) for every entry but those of `cloud`, whose
// files are never opened: their results are NotDownloaded. `cloud` outlives
// the gate.
[[nodiscard]] EntryGate LeaveCloudOnlyUnread(const CloudOnlyEntries& cloud, EntryGate gate);

}  // namespace orvex::verify
