// HttpClient over libcurl: one easy handle per client, so its connection is
// kept alive from one request to the next.
#include <curl/curl.h>

#include <cstring>
#include <mutex>

#include "text/utf.h"
#include "web/http_client.h"
#include "web/http_headers.h"

namespace orvex::web {
namespace {

// Sends one request at a time through a libcurl easy handle and translates what comes back into an
// HttpOutcome. Send sets the options afresh, then curl_easy_perform calls back into static
// functions that find their state in a Transfer: headers are parsed line by line, the body goes to
// the caller's handler, and the progress callback watches for a cancel. The status and final
// address are filled in before the first body bytes are passed on, or after the transfer when none
// came. The global libcurl setup has to precede the first handle, which MakeHttpClient sees to.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsHttps(const std::string& url) { return url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0; }

// Owns one easy handle and with it the kept-alive connection, so it cannot be copied and serves
// one Send at a time.
class CurlClient final : public HttpClient {
 public:
  explicit CurlClient(const HttpSettings& settings) : settings_(settings), handle_(curl_easy_init()) {}
  ~CurlClient() override {
    if (handle_ != nullptr) curl_easy_cleanup(handle_);
  }
  CurlClient(const CurlClient&) = delete;
  CurlClient& operator=(const CurlClient&) = delete;

  // curl_easy_init may return null, which the constructor cannot report; this has to be asked
  // before the first Send.
  [[nodiscard]] bool Ready() const noexcept { return handle_ != nullptr; }
  HttpOutcome Send(const HttpRequest& request, const BodyHandler& onBody) override;

 private:
  // The state of one Send, living on its stack; libcurl hands its address back to the callbacks.
  // `stopped` tells a stop asked for by the body handler from any other write error.
  struct Transfer {
    CurlClient* client;
    const BodyHandler* onBody;
    HttpOutcome outcome;
    bool headersDone = false;
    bool stopped = false;
  };

  // `headers` receives a list that Send must free once the transfer is over.
  void SetOptions(const HttpRequest& request, Transfer& transfer, curl_slist*& headers);
  static size_t OnHeader(char* data, size_t size, size_t count, void* user);
  static size_t OnBody(char* data, size_t size, size_t count, void* user);
  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  void FinishHeaders(Transfer& transfer);
  static void Classify(CURLcode code, const std::string& url, const char* detail, Transfer& transfer);

  HttpSettings settings_;
  CURL* handle_;
  char error_[CURL_ERROR_SIZE] {};
};

void CurlClient::SetOptions(const HttpRequest& request, Transfer& transfer, curl_slist*& headers) {
  CURL* h = handle_;
  curl_easy_reset(h);  // keeps the connection, drops the last request's options
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  // Keeps libcurl from using signals for its timeouts, which do not suit a process that runs
  // clients on several threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Once on https, a redirect may not step down to plain http.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, StartsHttps(request.url) ? "https" : "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(settings_.maxRedirects));
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings_.connectTimeout.count()));
  // These two options form the idle timeout: a transfer slower than 1 byte per second for
  // idleTimeout seconds is ended.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings_.idleTimeout.count()));
  // libcurl copies string options, so the temporary UTF-8 path may go away at the end of the
  // statement.
  if (!settings_.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, text::Utf16ToUtf8(settings_.caFile).c_str());
  if (request.headOnly) curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  std::string range;
  if (request.rangeFirst) {
    // Both ends are inclusive: 400 and 999 give "400-999", while an unset end gives "400-", the
    // rest of the file.
    range = std::to_string(*request.rangeFirst) + "-" + (request.rangeLast ? std::to_string(*request.rangeLast) : "");
    curl_easy_setopt(h, CURLOPT_RANGE, range.c_str());  // copied by libcurl
    // With If-Range the server sends the part only if its file still matches the validator, and
    // otherwise the whole file with status 200.
    if (!request.ifRange.empty()) headers = curl_slist_append(headers, ("If-Range: " + request.ifRange).c_str());
  }
  // Unlike the strings, this list is not copied, so it has to live until the transfer ends. It is
  // null when no If-Range is sent, which adds no headers.
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &CurlClient::OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CurlClient::OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  // Progress calls are off by default; without this OnProgress would not run and a cancel would go
  // unnoticed.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CurlClient::OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
}

size_t CurlClient::OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  // The data is not null-terminated, so the length has to come from size * count.
  const std::string_view line(data, size * count);
  // Each response of a redirect chain starts with its status line.
  if (line.starts_with("HTTP/")) transfer.outcome.response = HttpResponse {};
  else ReadHeaderLine(line, transfer.outcome.response);
  return size * count;
}

void CurlClient::FinishHeaders(Transfer& transfer) {
  // Reached from every body piece and once more after the transfer, but the work is done only once
  // per request.
  if (transfer.headersDone) return;
  transfer.headersDone = true;
  long status = 0;
  curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
  transfer.outcome.response.status = static_cast<int>(status);
  const char* url = nullptr;
  if (curl_easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url != nullptr) {
    transfer.outcome.response.finalUrl = url;
  }
}

size_t CurlClient::OnBody(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  // Has to come before the handler, which judges the answer by its status.
  transfer.client->FinishHeaders(transfer);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data), size * count);
  if (!(*transfer.onBody)(transfer.outcome.response, bytes)) {
    transfer.stopped = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  return size * count;
}

int CurlClient::OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& transfer = *static_cast<Transfer*>(user);
  const std::atomic<bool>* cancel = transfer.client->settings_.cancel;
  // A nonzero result makes curl_easy_perform return CURLE_ABORTED_BY_CALLBACK, which Classify
  // reports as kCancelled. libcurl makes this call even while no data moves, so a stalled transfer
  // can be cancelled too.
  return cancel != nullptr && cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

void CurlClient::Classify(CURLcode code, const std::string& url, const char* detail, Transfer& transfer) {
  HttpOutcome& outcome = transfer.outcome;
  // The error buffer has the more specific text but may be empty; then the general text for the
  // code is used.
  outcome.reason = detail != nullptr && detail[0] != '\0' ? detail : curl_easy_strerror(code);
  switch (code) {
    case CURLE_URL_MALFORMAT: outcome.failure = HttpFailure::kAddress; break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: outcome.failure = HttpFailure::kConnect; break;
    case CURLE_OPERATION_TIMEDOUT:
      outcome.failure = transfer.headersDone || outcome.response.status != 0 ? HttpFailure::kTimeout
                                                                             : HttpFailure::kConnect;
      break;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING: outcome.failure = HttpFailure::kDropped; break;
    case CURLE_PEER_FAILED_VERIFICATION:
      outcome.failure = HttpFailure::kCertificate;
      outcome.reason = "the server's certificate was refused: " + outcome.reason;
      break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE: outcome.failure = HttpFailure::kTls; break;
    case CURLE_TOO_MANY_REDIRECTS: outcome.failure = HttpFailure::kTooManyRedirects; break;
    case CURLE_UNSUPPORTED_PROTOCOL:
      // The only protocols left out are those a redirect may not go to.
      outcome.failure = StartsHttps(url) ? HttpFailure::kInsecureRedirect : HttpFailure::kAddress;
      if (outcome.failure == HttpFailure::kInsecureRedirect) outcome.reason = "a redirect from https to http";
      break;
    case CURLE_ABORTED_BY_CALLBACK: outcome.failure = HttpFailure::kCancelled; outcome.reason = "cancelled"; break;
    case CURLE_WRITE_ERROR:
      // OnBody returning 0 surfaces as a write error, so only the flag shows that the handler
      // asked for it.
      outcome.failure = transfer.stopped ? HttpFailure::kStopped : HttpFailure::kOther;
      break;
    default: outcome.failure = HttpFailure::kOther; break;
  }
}

HttpOutcome CurlClient::Send(const HttpRequest& request, const BodyHandler& onBody) {
  Transfer transfer {this, &onBody, {}};
  curl_slist* headers = nullptr;
  // Text left from an earlier request would otherwise pass for the reason of this one.
  error_[0] = '\0';
  SetOptions(request, transfer, headers);
  const CURLcode code = curl_easy_perform(handle_);
  // Only after the transfer, which reads the list. The handle keeps the stale pointer until
  // SetOptions resets it for the next request.
  curl_slist_free_all(headers);
  // A HEAD answer or an empty body does not reach OnBody, so the status is fetched here.
  FinishHeaders(transfer);
  if (code != CURLE_OK) Classify(code, request.url, error_, transfer);
  return std::move(transfer.outcome);
}

}  // namespace

std::unique_ptr<HttpClient> MakeHttpClient(const HttpSettings& settings, std::string& reason) {
  InitCurlOnce();
  auto client = std::make_unique<CurlClient>(settings);
  if (!client->Ready()) {
    reason = "the HTTP library could not be set up";
    return nullptr;
  }
  return client;
}

}  // namespace orvex::web
