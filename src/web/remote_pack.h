// A pack on a web server, mirrored into a sparse scratch file at the same
// offsets: its header and index first, then the stored bytes of the entries
// a repair needs, so that the pack reader reads the mirror as it reads any
// pack, and what was never fetched is never trusted (it decodes to nothing
// that passes an entry's checks).
#pragma once

#include <cstdint>
#include <string>

#include "platform/scratch_file.h"
#include "web/range_fetch.h"

namespace orvex::web {

class RemotePack {
 public:
  // Fetches the header and the index of the pack at `address` into a new
  // mirror `mirrorPath`. False with `result` telling why (kDone with a
  // reason: the bytes are no pack, or the server does not tell its size).
  [[nodiscard]] bool Open(HttpClient& client, const std::string& address, const std::u16string& mirrorPath,
                          const RetryPolicy& policy, FetchResult& result);

  [[nodiscard]] const std::string& Address() const noexcept { return address_; }
  [[nodiscard]] const FileVersion& Version() const noexcept { return version_; }
  [[nodiscard]] std::uint64_t Size() const noexcept { return version_.size.value_or(0); }
  // The header and index's bytes: fetched already.
  [[nodiscard]] std::uint64_t HeadBytes() const noexcept { return headBytes_; }
  [[nodiscard]] const platform::ScratchFile& Mirror() const noexcept { return mirror_; }

 private:
  std::string address_;
  FileVersion version_;
  std::uint64_t headBytes_ = 0;
  platform::ScratchFile mirror_;
};

}  // namespace orvex::web
