// The header and index of a pack on a web server, into its mirror.
#include "web/remote_pack.h"

#include <algorithm>
#include <vector>

#include "pack/pack_format.h"
#include "platform/system_error.h"

namespace orvex::web {
namespace {

// The first request: the largest header (then the index, in a second): the
// bytes fetched stay what the repair needs, however small.
constexpr std::uint64_t kFirstRead = pack::kMaxHeaderSize;

// Pairs kDone with a reason: the transfer itself succeeded, but its bytes are unusable. Open still
// returns false, so callers must go by that and not by `end` alone.
FetchResult NotAPack(std::string reason) { return {FetchEnd::kDone, std::move(reason), 0}; }

}  // namespace

// Works in two requests sharing version_: the first learns the pack's size and version and holds
// the header in memory, the second brings the rest of the index straight into the mirror.
bool RemotePack::Open(HttpClient& client, const std::string& address, const std::u16string& mirrorPath,
                      const RetryPolicy& policy, FetchResult& result) {
  address_ = address;
  version_ = FileVersion {};
  std::vector<std::uint8_t> head;
  const PieceSink keep = [&head](std::uint64_t, std::span<const std::uint8_t> bytes, std::string&) {
    head.insert(head.end(), bytes.begin(), bytes.end());
    return true;
  };
  result = FetchSpan(client, address, {0, kFirstRead - 1}, version_, keep, policy);
  if (result.end != FetchEnd::kDone) return false;
  // The size is needed twice below: as the bound for the index and as the mirror's length.
  if (!version_.size) {
    result = NotAPack("the server does not tell the pack's size");
    return false;
  }
  const int version = pack::RecognizeVersion(std::span(head).first(std::min(head.size(), pack::kPrefixSize)));
  pack::PackHeader header;
  // The order matters: HeaderSize is asked only for a recognized version, and ParseHeader runs
  // only once the whole header is there.
  if (head.size() < pack::kPrefixSize || version == 0 || head.size() < pack::HeaderSize(version) ||
      !pack::ParseHeader(head, header)) {
    result = NotAPack("the file on the server is not a pack archive");
    return false;
  }
  headBytes_ = pack::HeaderSize(version) + std::uint64_t {header.indexSize};
  header.Wipe();
  // Checked before the mirror is made, so that the second request's last byte lies within the
  // file.
  if (headBytes_ > *version_.size) {
    result = NotAPack("the pack on the server is damaged: its index runs past its end");
    return false;
  }
  if (!mirror_.Create(mirrorPath, *version_.size) || !mirror_.WriteAt(0, head)) {
    result = {FetchEnd::kFailed, "cannot keep the downloaded bytes: " +
                                     platform::SystemErrorText(platform::LastSystemError()), 0};
    return false;
  }
  // A short index may have come along with the first read. Otherwise, with 100 bytes held and
  // headBytes_ at 250, the next request is for 100..249.
  if (headBytes_ <= head.size()) return true;
  const PieceSink toMirror = [this](std::uint64_t offset, std::span<const std::uint8_t> bytes, std::string& reason) {
    if (mirror_.WriteAt(offset, bytes)) return true;
    reason = "cannot keep the downloaded bytes: " + platform::SystemErrorText(platform::LastSystemError());
    return false;
  };
  result = FetchSpan(client, address, {head.size(), headBytes_ - 1}, version_, toMirror, policy);
  return result.end == FetchEnd::kDone;
}

}  // namespace orvex::web
