// Reading a file, or a byte range of it, from a web server so that a dropped
// connection costs only a new request for the bytes not yet received, and
// bytes of two versions of the file are never mixed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "web/http_client.h"

namespace orvex::web {

// A whole file (first 0, no last), the rest from `first`, or bytes first..last.
struct ByteSpan {
  std::uint64_t first = 0;
  std::optional<std::uint64_t> last;  // inclusive
};

enum class FetchEnd {
  kDone,
  kNotFound,       // 404 or 410
  kDenied,         // 401 or 403: no point asking again
  kChanged,        // the file on the server is another one than before
  kFailed,         // no more attempts, or an answer that no retry mends
  kFatal,          // the server cannot be trusted or reached safely (a certificate, a redirect to http)
  kCancelled,
};

// What one file's responses said, kept from the first so that later
// requests can insist on the same version.
struct FileVersion {
  std::string validator;                // a strong ETag, else Last-Modified; empty: none
  std::optional<std::uint64_t> size;    // the whole file's, when a response told it
  bool rangesServed = true;             // false once a range was answered with the whole file
};

struct FetchResult {
  FetchEnd end = FetchEnd::kDone;
  std::string reason;   // in words, for kDone none
  int status = 0;       // the last HTTP status seen (0: none)
};

struct RetryPolicy {
  int attempts = 5;
  // The waits before the 2nd, 3rd, ... attempt.
  std::vector<std::chrono::milliseconds> waits {std::chrono::seconds(1), std::chrono::seconds(2),
                                                std::chrono::seconds(4), std::chrono::seconds(8)};
  const std::atomic<bool>* cancel = nullptr;
};

// Gets the bytes in order, each piece with the file offset of its first
// byte; returning false stops the fetch (kFailed, with `reason` set by the sink).
using PieceSink = std::function<bool(std::uint64_t offset, std::span<const std::uint8_t> bytes, std::string& reason)>;

// Fetches `span` of `address` into `sink`. `version` is checked (If-Range
// and the answers' validators and sizes) when it has a validator, and filled
// in from the first answer otherwise. Drops, time-outs, 5xx and failed
// connections are retried from the first byte not yet received. A server
// that answers a range with the whole file is read through to the span's
// end, the bytes before it passed over (and `version.rangesServed` cleared).
[[nodiscard]] FetchResult FetchSpan(HttpClient& client, const std::string& address, ByteSpan span,
                                    FileVersion& version, const PieceSink& sink, const RetryPolicy& policy);

// Asks for the headers alone: a file's size and version, or why not.
[[nodiscard]] FetchResult FetchHead(HttpClient& client, const std::string& address, FileVersion& version,
                                    const RetryPolicy& policy);

}  // namespace orvex::web
