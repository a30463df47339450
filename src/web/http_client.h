// One HTTP(S) request at a time over a connection kept alive between
// requests: the platform's own library does the protocol and TLS (WinHTTP on
// Windows, libcurl elsewhere). Everything the repair needs of a web server
// goes through this: a whole file, a byte range of one, or its headers.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace orvex::web {

struct HttpRequest {
  std::string url;         // absolute http:// or https:// address, already percent-encoded
  bool headOnly = false;   // HEAD: status and headers, no body
  // Sent as "Range: bytes=first-last" when set; `last` unset asks for the rest.
  std::optional<std::uint64_t> rangeFirst;
  std::optional<std::uint64_t> rangeLast;
  std::string ifRange;     // sent as "If-Range" with a range when not empty
};

struct HttpResponse {
  int status = 0;                            // of the last response, after redirects
  std::optional<std::uint64_t> contentLength;
  // "Content-Range: bytes first-last/total" of a 206 answer; `total` unset for "*".
  bool hasContentRange = false;
  std::uint64_t rangeFirst = 0;
  std::uint64_t rangeLast = 0;
  std::optional<std::uint64_t> rangeTotal;
  std::string etag;                          // as sent, quotes and W/ included
  std::string lastModified;
  std::string finalUrl;                      // the address that answered
};

enum class HttpFailure {
  kNone,
  kAddress,          // the address is no http(s) address the library accepts
  kConnect,          // no connection (no such host, refused, connect timed out)
  kTimeout,          // no byte for the idle time
  kDropped,          // the connection ended before the body did
  kCertificate,      // TLS: the server's certificate was refused (never bypassed)
  kTls,              // TLS failed otherwise
  kTooManyRedirects,
  kInsecureRedirect, // a redirect from https to http, never followed
  kCancelled,        // the cancel flag was set
  kStopped,          // the body handler asked to stop
  kOther,
};

struct HttpOutcome {
  HttpFailure failure = HttpFailure::kNone;
  std::string reason;     // in words, for the user, when failure != kNone
  HttpResponse response;  // what arrived; filled in as far as it got
  [[nodiscard]] bool Ok() const noexcept { return failure == HttpFailure::kNone; }
};

struct HttpSettings {
  std::chrono::seconds connectTimeout {15};
  std::chrono::seconds idleTimeout {30};  // no byte received for this long ends the request
  int maxRedirects = 5;                   // never from https to http
  // A PEM file of certificates to trust instead of the system's store
  // (Linux); empty: the system's store.
  std::u16string caFile;
  // Checked at least once a second while a request runs.
  const std::atomic<bool>* cancel = nullptr;
};

// Gets the body's bytes as they arrive, after the status and headers (already
// in `response`). Returning false stops the request (HttpFailure::kStopped).
// A response's body of any status comes here; the caller decides what it is.
using BodyHandler = std::function<bool(const HttpResponse& response, std::span<const std::uint8_t> bytes)>;

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // One request, on a kept-alive connection where the server allows it.
  // Redirects are followed (at most maxRedirects; never https to http).
  // Any status is a completed request: Ok() with response.status set.
  [[nodiscard]] virtual HttpOutcome Send(const HttpRequest& request, const BodyHandler& onBody) = 0;
};

// A client of this platform's library, or null with `reason` when it cannot
// be set up (a CA file that cannot be read, a missing system library).
[[nodiscard]] std::unique_ptr<HttpClient> MakeHttpClient(const HttpSettings& settings, std::string& reason);

}  // namespace orvex::web
