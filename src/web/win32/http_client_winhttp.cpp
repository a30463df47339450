// HttpClient over WinHTTP: one library handle and one connection per client,
// so the server's connection is kept alive from one request to the next.
// Requests run asynchronously while the calling thread waits for each step a
// quarter of a second at a time, so a cancel ends even a stalled transfer.
#include <windows.h>
#include <winhttp.h>

#include <memory>
#include <string_view>
#include <vector>

#include "text/utf.h"
#include "web/http_client.h"
#include "web/http_headers.h"

namespace orvex::web {
namespace {

struct InternetCloser {
  void operator()(HINTERNET handle) const noexcept { WinHttpCloseHandle(handle); }
};
using UniqueInternet = std::unique_ptr<void, InternetCloser>;

struct EventCloser {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
std::u16string FromWide(const wchar_t* text, std::size_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

// 64 KiB: one read per chunk the server sends, few calls per megabyte.
constexpr DWORD kReadSize = 64 * 1024;
// How often a waiting request looks at the cancel flag.
constexpr DWORD kCancelPollMs = 250;

// What one request's callbacks report. Shared by the waiting thread and
// WinHTTP's; the callback frees its share when the request handle closes, so
// a request abandoned while a step is pending writes into memory still alive.
struct RequestState {
  std::unique_ptr<void, EventCloser> stepDone {CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  // Of the last step, written before stepDone is set.
  DWORD status = 0;  // the completion's WINHTTP_CALLBACK_STATUS_*
  DWORD error = 0;   // with WINHTTP_CALLBACK_STATUS_REQUEST_ERROR
  DWORD bytes = 0;   // available or read
  DWORD secureFlags = 0;
  std::vector<std::u16string> redirects;  // each Location followed, as reported
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kReadSize);
};

void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, void* information, DWORD length) {
  if (context == 0) return;  // the library handle's and the connection's own events
  auto* share = reinterpret_cast<std::shared_ptr<RequestState>*>(context);
  RequestState& state = **share;
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: delete share; return;
    case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE: state.secureFlags |= *static_cast<const DWORD*>(information); return;
    case WINHTTP_CALLBACK_STATUS_REDIRECT:
      state.redirects.push_back(FromWide(static_cast<const wchar_t*>(information), length));
      if (!state.redirects.back().empty() && state.redirects.back().back() == u'\0') state.redirects.back().pop_back();
      return;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE: state.bytes = *static_cast<const DWORD*>(information); break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE: state.bytes = length; break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      state.error = static_cast<const WINHTTP_ASYNC_RESULT*>(information)->dwError;
      break;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: break;
    default: return;
  }
  state.status = status;
  SetEvent(state.stepDone.get());
}

constexpr DWORD kNotified = WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_SECURE_FAILURE |
                            WINHTTP_CALLBACK_FLAG_HANDLES | WINHTTP_CALLBACK_FLAG_REDIRECT;

HttpFailure FailureOf(DWORD error) {
  switch (error) {
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: return HttpFailure::kAddress;
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    case ERROR_WINHTTP_CANNOT_CONNECT: return HttpFailure::kConnect;
    // Wine reports a receive timeout with the socket's own error.
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT: return HttpFailure::kTimeout;
    // A server that closes the connection before its answer ends is one
    // that dropped it, as for libcurl.
    case ERROR_WINHTTP_CONNECTION_ERROR:
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
    case WSAECONNRESET:
    case WSAECONNABORTED: return HttpFailure::kDropped;
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE: return HttpFailure::kCertificate;
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR: return HttpFailure::kTls;
    case ERROR_WINHTTP_OPERATION_CANCELLED: return HttpFailure::kCancelled;
    default: return HttpFailure::kOther;
  }
}

// Why the certificate was refused: the flags of the secure-failure report,
// else the error's own kind.
std::string CertificateReason(DWORD error, DWORD flags) {
  struct Cause {
    DWORD flag;
    DWORD error;
    const char* text;
  };
  static constexpr Cause kCauses[] = {
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID, ERROR_WINHTTP_SECURE_CERT_DATE_INVALID,
       "the certificate has expired or is not valid yet"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID, ERROR_WINHTTP_SECURE_CERT_CN_INVALID,
       "the certificate is for another name"},
      {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA, ERROR_WINHTTP_SECURE_INVALID_CA,
       "the certificate's issuer is not trusted"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED, ERROR_WINHTTP_SECURE_CERT_REVOKED, "the certificate was revoked"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED, ERROR_WINHTTP_SECURE_CERT_REV_FAILED,
       "the certificate's revocation could not be checked"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE, ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE,
       "the certificate is not for a web server"},
      {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT, ERROR_WINHTTP_SECURE_INVALID_CERT, "the certificate is malformed"},
  };
  std::string reason;
  for (const Cause& cause : kCauses) {
    if ((flags & cause.flag) == 0 && error != cause.error) continue;
    reason += reason.empty() ? "" : "; ";
    reason += cause.text;
  }
  return reason.empty() ? "the server's certificate was refused" : reason;
}

// WinHTTP's errors in words; the system's message table has none of them.
std::string WinHttpErrorText(DWORD error) {
  switch (error) {
    case ERROR_WINHTTP_INVALID_URL: return "the address is not valid";
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: return "the address is no http or https address";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "the server's name could not be resolved";
    case ERROR_WINHTTP_CANNOT_CONNECT: return "could not connect to the server";
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT: return "the server sent nothing for too long";
    case ERROR_WINHTTP_CONNECTION_ERROR:
    case WSAECONNRESET:
    case WSAECONNABORTED: return "the connection to the server was reset or closed";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return "the server's answer was cut off or not valid";
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR: return "the secure connection could not be set up";
    case ERROR_WINHTTP_OPERATION_CANCELLED: return "cancelled";
    default: return "network error " + std::to_string(error);
  }
}

struct Address {
  bool secure = false;
  std::u16string host;
  INTERNET_PORT port = 0;
  std::u16string pathAndQuery;
};

bool CrackAddress(const std::string& url, Address& address) {
  const std::u16string wide = text::Utf8ToUtf16(url);
  URL_COMPONENTS parts {};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (wide.empty() || !WinHttpCrackUrl(Wide(wide), static_cast<DWORD>(wide.size()), 0, &parts)) return false;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
  if (parts.dwHostNameLength == 0) return false;
  address.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  address.host = FromWide(parts.lpszHostName, parts.dwHostNameLength);
  address.port = parts.nPort;
  address.pathAndQuery = FromWide(parts.lpszUrlPath, parts.dwUrlPathLength) +
                         FromWide(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (address.pathAndQuery.empty() || address.pathAndQuery.front() != u'/') address.pathAndQuery.insert(0, u"/");
  return true;
}

// `location` of a redirect read against `base`, the address that sent it:
// as it stands when it has a scheme, else with the scheme, the host or the
// folder of `base`. Windows reports redirects as whole addresses; Wine as
// the Location header's text.
std::string ResolveRedirect(const std::string& base, const std::string& location) {
  const std::size_t scheme = base.find("://");
  if (location.find("://") != std::string::npos || scheme == std::string::npos) return location;
  if (location.starts_with("//")) return base.substr(0, scheme + 1) + location;
  const std::size_t pathStart = base.find('/', scheme + 3);
  const std::string origin = base.substr(0, pathStart);
  if (location.starts_with("/")) return origin + location;
  if (pathStart == std::string::npos) return origin + "/" + location;
  const std::size_t queryStart = base.find_first_of("?#", pathStart);
  const std::size_t folderEnd = base.rfind('/', queryStart == std::string::npos ? base.size() : queryStart);
  return base.substr(0, folderEnd + 1) + location;
}

std::u16string RequestHeaders(const HttpRequest& request) {
  if (!request.rangeFirst) return {};
  std::string headers = "Range: bytes=" + std::to_string(*request.rangeFirst) + "-" +
                        (request.rangeLast ? std::to_string(*request.rangeLast) : "") + "\r\n";
  if (!request.ifRange.empty()) headers += "If-Range: " + request.ifRange + "\r\n";
  return text::Utf8ToUtf16(headers);
}

// A header or option of the request as text; empty when it has none.
template <typename Query>
std::u16string QueryText(Query&& query) {
  DWORD size = 0;
  query(nullptr, &size);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::vector<wchar_t> text(size / sizeof(wchar_t) + 1);
  if (!query(text.data(), &size)) return {};
  return FromWide(text.data(), size / sizeof(wchar_t));
}

class WinHttpClient final : public HttpClient {
 public:
  explicit WinHttpClient(const HttpSettings& settings) : settings_(settings) {}
  WinHttpClient(const WinHttpClient&) = delete;
  WinHttpClient& operator=(const WinHttpClient&) = delete;

  [[nodiscard]] bool Open(std::string& reason);
  HttpOutcome Send(const HttpRequest& request, const BodyHandler& onBody) override;

 private:
  // One request's run; its handle closes when it ends.
  class Run;

  [[nodiscard]] HINTERNET ConnectionTo(const Address& address);

  HttpSettings settings_;
  UniqueInternet internet_;
  UniqueInternet connection_;
  std::u16string connectedHost_;
  INTERNET_PORT connectedPort_ = 0;
};

bool WinHttpClient::Open(std::string& reason) {
  if (!settings_.caFile.empty()) {
    reason = "--ca-file is for Linux; Windows trusts its certificate store";
    return false;
  }
  // The system's proxy settings: the newer access type (Windows 8.1 on)
  // follows them all, the older one those set for WinHTTP.
  for (const DWORD access : {DWORD {WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY}, DWORD {WINHTTP_ACCESS_TYPE_DEFAULT_PROXY}}) {
    internet_.reset(WinHttpOpen(L"Orvex", access, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (internet_) break;
  }
  if (!internet_ ||
      WinHttpSetStatusCallback(internet_.get(), &OnStatus, kNotified, 0) == WINHTTP_INVALID_STATUS_CALLBACK) {
    reason = "the system's HTTP library could not be set up (" + WinHttpErrorText(GetLastError()) + ")";
    return false;
  }
  return true;
}

HINTERNET WinHttpClient::ConnectionTo(const Address& address) {
  if (!connection_ || connectedHost_ != address.host || connectedPort_ != address.port) {
    connection_.reset(WinHttpConnect(internet_.get(), Wide(address.host), address.port, 0));
    connectedHost_ = address.host;
    connectedPort_ = address.port;
  }
  return connection_.get();
}

class WinHttpClient::Run {
 public:
  Run(const HttpSettings& settings, const std::string& url) : settings_(settings), url_(url) {}
  ~Run() { Close(); }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  HttpOutcome Perform(HINTERNET connection, const Address& address, const HttpRequest& request,
                      const BodyHandler& onBody);

 private:
  enum class Step { kDone, kFailed, kCancelled };

  bool OpenRequest(HINTERNET connection, const Address& address, const HttpRequest& request);
  void SetOptions();
  Step Await(bool started);
  bool ReadResponse(const Address& address);
  void ReadBody(const HttpRequest& request, const BodyHandler& onBody);
  [[nodiscard]] std::string AddressAfterRedirects() const;
  void Fail(HttpFailure failure, std::string reason);
  void FailStep(Step step, bool sending);
  void Close();

  const HttpSettings& settings_;
  const std::string& url_;
  std::shared_ptr<RequestState> state_ = std::make_shared<RequestState>();
  HINTERNET request_ = nullptr;
  DWORD_PTR context_ = 0;
  HttpOutcome outcome_;
};

bool WinHttpClient::Run::OpenRequest(HINTERNET connection, const Address& address, const HttpRequest& request) {
  request_ = WinHttpOpenRequest(connection, request.headOnly ? L"HEAD" : L"GET", Wide(address.pathAndQuery), nullptr,
                                WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                address.secure ? WINHTTP_FLAG_SECURE : 0);
  if (request_ == nullptr) return false;
  auto* share = new std::shared_ptr<RequestState>(state_);
  context_ = reinterpret_cast<DWORD_PTR>(share);
  if (!WinHttpSetOption(request_, WINHTTP_OPTION_CONTEXT_VALUE, &context_, sizeof context_)) {
    delete share;
    return false;
  }
  // From here the handle's closing frees `share`.
  return true;
}

void WinHttpClient::Run::SetOptions() {
  const auto ms = [](std::chrono::seconds time) { return static_cast<int>(time.count() * 1000); };
  WinHttpSetTimeouts(request_, ms(settings_.connectTimeout), ms(settings_.connectTimeout), ms(settings_.idleTimeout),
                     ms(settings_.idleTimeout));
  DWORD waitForHeaders = static_cast<DWORD>(ms(settings_.idleTimeout));
  WinHttpSetOption(request_, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &waitForHeaders, sizeof waitForHeaders);
  DWORD policy = settings_.maxRedirects > 0 ? WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP
                                            : WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  WinHttpSetOption(request_, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
  if (settings_.maxRedirects > 0) {
    DWORD most = static_cast<DWORD>(settings_.maxRedirects);
    WinHttpSetOption(request_, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &most, sizeof most);
  }
}

// Waits for the step just begun (`started`: its call returned TRUE), looking
// at the cancel flag meanwhile.
WinHttpClient::Run::Step WinHttpClient::Run::Await(bool started) {
  if (!started) {
    state_->error = GetLastError();
    return Step::kFailed;
  }
  for (;;) {
    if (settings_.cancel != nullptr && settings_.cancel->load(std::memory_order_relaxed)) return Step::kCancelled;
    if (WaitForSingleObject(state_->stepDone.get(), kCancelPollMs) == WAIT_OBJECT_0) break;
  }
  return state_->status == WINHTTP_CALLBACK_STATUS_REQUEST_ERROR ? Step::kFailed : Step::kDone;
}

std::string WinHttpClient::Run::AddressAfterRedirects() const {
  std::string address = url_;
  for (const std::u16string& location : state_->redirects) address = ResolveRedirect(address, text::Utf16ToUtf8(location));
  return address;
}

void WinHttpClient::Run::Fail(HttpFailure failure, std::string reason) {
  outcome_.failure = failure;
  outcome_.reason = std::move(reason);
}

void WinHttpClient::Run::FailStep(Step step, bool sending) {
  if (step == Step::kCancelled) return Fail(HttpFailure::kCancelled, "cancelled");
  const DWORD error = state_->error;
  if (error == ERROR_WINHTTP_REDIRECT_FAILED) {
    // Refused by the policy or by the count, which WinHTTP does not tell
    // apart: the policy, unless the count was used up.
    const bool insecure = static_cast<int>(state_->redirects.size()) < settings_.maxRedirects;
    return Fail(insecure ? HttpFailure::kInsecureRedirect : HttpFailure::kTooManyRedirects,
                insecure ? "a redirect from https to http" : "too many redirects");
  }
  HttpFailure failure = FailureOf(error);
  // No answer in time before the request went out: the server was not reached.
  if (failure == HttpFailure::kTimeout && sending) failure = HttpFailure::kConnect;
  Fail(failure, failure == HttpFailure::kCertificate ? CertificateReason(error, state_->secureFlags)
                                                     : WinHttpErrorText(error));
}

// The status, headers and address of the answer; false (with the outcome's
// failure set) when it is a redirect that was not followed.
bool WinHttpClient::Run::ReadResponse(const Address& address) {
  HttpResponse& response = outcome_.response;
  DWORD status = 0;
  DWORD size = sizeof status;
  WinHttpQueryHeaders(request_, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                      &status, &size, WINHTTP_NO_HEADER_INDEX);
  response.status = static_cast<int>(status);
  const std::string headers = text::Utf16ToUtf8(QueryText([&](wchar_t* buffer, DWORD* bytes) {
    return WinHttpQueryHeaders(request_, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, buffer, bytes,
                               WINHTTP_NO_HEADER_INDEX);
  }));
  std::string_view rest = headers;
  for (bool statusLine = true; !rest.empty(); statusLine = false) {
    const std::size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    if (!statusLine) ReadHeaderLine(line, response);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
  }
  // Wine keeps the first address in WINHTTP_OPTION_URL after a redirect:
  // the redirects' own addresses tell where the answer came from.
  const std::u16string finalUrl = QueryText([&](wchar_t* buffer, DWORD* bytes) {
    return WinHttpQueryOption(request_, WINHTTP_OPTION_URL, buffer, bytes);
  });
  response.finalUrl = !state_->redirects.empty() || finalUrl.empty() ? AddressAfterRedirects()
                                                                     : text::Utf16ToUtf8(finalUrl);
  // A redirect handed back instead of followed: the policy or the count
  // stopped it.
  const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
  if (!redirect) return true;
  const std::u16string location = QueryText([&](wchar_t* buffer, DWORD* bytes) {
    return WinHttpQueryHeaders(request_, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, buffer, bytes,
                               WINHTTP_NO_HEADER_INDEX);
  });
  if (location.empty()) return true;
  const bool secure = std::string_view(response.finalUrl).starts_with("https:") || address.secure;
  if (secure && std::u16string_view(location).starts_with(u"http:")) {
    Fail(HttpFailure::kInsecureRedirect, "a redirect from https to http");
  } else {
    Fail(HttpFailure::kTooManyRedirects, "too many redirects");
  }
  return false;
}

void WinHttpClient::Run::ReadBody(const HttpRequest& request, const BodyHandler& onBody) {
  std::uint64_t received = 0;
  for (;;) {
    Step step = Await(WinHttpQueryDataAvailable(request_, nullptr) != FALSE);
    if (step != Step::kDone) return FailStep(step, false);
    if (state_->bytes == 0) break;
    const DWORD want = state_->bytes < kReadSize ? state_->bytes : kReadSize;
    step = Await(WinHttpReadData(request_, state_->buffer.data(), want, nullptr) != FALSE);
    if (step != Step::kDone) return FailStep(step, false);
    if (state_->bytes == 0) break;
    received += state_->bytes;
    if (!onBody(outcome_.response, std::span<const std::uint8_t>(state_->buffer.data(), state_->bytes))) {
      return Fail(HttpFailure::kStopped, "stopped");
    }
  }
  const std::optional<std::uint64_t>& length = outcome_.response.contentLength;
  if (!request.headOnly && length && received < *length) {
    Fail(HttpFailure::kDropped, "the connection ended before the whole body arrived");
  }
}

HttpOutcome WinHttpClient::Run::Perform(HINTERNET connection, const Address& address, const HttpRequest& request,
                                        const BodyHandler& onBody) {
  if (connection == nullptr || !OpenRequest(connection, address, request)) {
    Fail(HttpFailure::kOther, "the request could not be set up (" + WinHttpErrorText(GetLastError()) + ")");
    return std::move(outcome_);
  }
  SetOptions();
  const std::u16string headers = RequestHeaders(request);
  Step step = Await(WinHttpSendRequest(request_, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : Wide(headers),
                                       static_cast<DWORD>(headers.size()), WINHTTP_NO_REQUEST_DATA, 0, 0,
                                       context_) != FALSE);
  if (step != Step::kDone) {
    FailStep(step, true);
    return std::move(outcome_);
  }
  step = Await(WinHttpReceiveResponse(request_, nullptr) != FALSE);
  if (step != Step::kDone) {
    FailStep(step, false);
    return std::move(outcome_);
  }
  if (ReadResponse(address) && !request.headOnly) ReadBody(request, onBody);
  return std::move(outcome_);
}

void WinHttpClient::Run::Close() {
  if (request_ == nullptr) return;
  // Ends whatever step is pending; the callback lets go of the state once
  // WinHTTP is done with it.
  WinHttpCloseHandle(request_);
  request_ = nullptr;
}

HttpOutcome WinHttpClient::Send(const HttpRequest& request, const BodyHandler& onBody) {
  Address address;
  if (!CrackAddress(request.url, address)) {
    HttpOutcome outcome;
    outcome.failure = HttpFailure::kAddress;
    outcome.reason = "not an http or https address: " + request.url;
    return outcome;
  }
  Run run(settings_, request.url);
  return run.Perform(ConnectionTo(address), address, request, onBody);
}

}  // namespace

std::unique_ptr<HttpClient> MakeHttpClient(const HttpSettings& settings, std::string& reason) {
  auto client = std::make_unique<WinHttpClient>(settings);
  if (!client->Open(reason)) return nullptr;
  return client;
}

}  // namespace orvex::web
