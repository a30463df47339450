// Range reads with retries, resumption and a check of the file's version.
#include "web/range_fetch.h"

#include <algorithm>
#include <thread>

namespace orvex::web {
namespace {

// A strong ETag names one version of the bytes; a weak one or none leaves
// the modification time.
std::string ValidatorOf(const HttpResponse& response) {
  if (!response.etag.empty() && !response.etag.starts_with("W/")) return response.etag;
  return response.lastModified;
}

bool Cancelled(const RetryPolicy& policy) {
  // Relaxed order is enough, since no other data is read on the strength of this flag.
  return policy.cancel != nullptr && policy.cancel->load(std::memory_order_relaxed);
}

// Waits before attempt `attempt` (1 for the second); false when cancelled meanwhile.
bool WaitBefore(int attempt, const RetryPolicy& policy) {
  if (policy.waits.empty()) return !Cancelled(policy);
  // Attempts beyond the list reuse its last entry: with waits of 1 s and 5 s, attempts 1, 2 and 3
  // wait 1, 5 and 5 seconds.
  const auto index = std::min(static_cast<std::size_t>(attempt - 1), policy.waits.size() - 1);
  auto left = policy.waits[index];
  while (left.count() > 0) {
    if (Cancelled(policy)) return false;
    // Sleeps in slices of at most 100 ms, so a cancel is noticed early in a long wait.
    const auto step = std::min(left, std::chrono::milliseconds(100));
    std::this_thread::sleep_for(step);
    left -= step;
  }
  return !Cancelled(policy);
}

FetchResult End(FetchEnd end, std::string reason, int status) { return {end, std::move(reason), status}; }

std::string StatusText(int status) { return "the server answered " + std::to_string(status); }

// What an answer's status means for the fetch; nullopt: its body is the bytes.
std::optional<FetchResult> JudgeStatus(int status) {
  // A 200 passes even when a range was asked for; Judge works out where its bytes begin.
  if (status == 200 || status == 206) return std::nullopt;
  if (status == 404 || status == 410) {
    return End(FetchEnd::kNotFound, "the server has no such file (" + std::to_string(status) + ")", status);
  }
  if (status == 401 || status == 403) {
    return End(FetchEnd::kDenied, "the server refused access (" + std::to_string(status) + ")", status);
  }
  // Retried: the server's trouble may pass.
  if (status >= 500 || status == 408 || status == 429) return End(FetchEnd::kFailed, StatusText(status), status);
  // What is left, such as 400 or 416, is taken as an answer that asking again would not change.
  return End(FetchEnd::kFatal, StatusText(status), status);
}

// Picks the verdicts of JudgeStatus worth another request. The statuses here have to match the
// kFailed ones there, or such an answer would end the fetch at its first attempt.
bool Retried(const FetchResult& result) {
  return result.end == FetchEnd::kFailed && (result.status == 0 || result.status >= 500 || result.status == 408 ||
                                             result.status == 429);
}

// One request of a span's fetch: from `next` on, its bytes into the sink.
class Attempt {
 public:
  // `next` and `version` are variables of FetchSpan held by reference, so what one attempt
  // delivers and learns is where the following one starts.
  Attempt(ByteSpan span, std::uint64_t& next, FileVersion& version, const PieceSink& sink)
      : span_(span), next_(next), version_(version), sink_(sink) {}

  HttpRequest Request(const std::string& address) const {
    HttpRequest request;
    request.url = address;
    // A whole file read from its start goes without a Range header. Otherwise the known validator
    // goes along, so a server whose file has changed can answer with the whole new file, and Judge
    // then sees the other version.
    if (next_ > 0 || span_.last) {
      request.rangeFirst = next_;
      request.rangeLast = span_.last;
      request.ifRange = version_.validator;
    }
    return request;
  }

  // The body handler: judges the answer once, then passes its bytes on.
  bool OnBody(const HttpResponse& response, std::span<const std::uint8_t> bytes) {
    // The handler runs once per piece, but the answer is judged on the first piece only. Returning
    // false on a verdict keeps the body of an error page out of the sink.
    if (!judged_) {
      judged_ = true;
      verdict_ = Judge(response);
      if (verdict_) return false;
    }
    return Deliver(bytes);
  }

  // After the request: the fetch's end, or nullopt to try again.
  std::optional<FetchResult> Finish(const HttpOutcome& outcome) {
    // An answer without a body did not pass through OnBody, so it is judged here.
    if (!judged_ && outcome.Ok()) verdict_ = Judge(outcome.response);
    // Comes before the test of verdict_, because a retried verdict is stored there too. Both come
    // before the look at outcome.failure: a body refused in OnBody makes the client report
    // kStopped, which alone would look like a stop by the sink.
    if (retry_) return std::nullopt;
    if (verdict_) return verdict_;
    if (reachedEnd_) return End(FetchEnd::kDone, "", status_);
    switch (outcome.failure) {
      case HttpFailure::kNone: break;
      case HttpFailure::kStopped: return End(FetchEnd::kFailed, sinkReason_, status_);
      case HttpFailure::kCancelled: return End(FetchEnd::kCancelled, "cancelled", status_);
      case HttpFailure::kCertificate:
      case HttpFailure::kTls:
      case HttpFailure::kInsecureRedirect:
      case HttpFailure::kTooManyRedirects:
      case HttpFailure::kAddress: return End(FetchEnd::kFatal, outcome.reason, status_);
      // Connection trouble, timeouts and kOther may pass, so these get another attempt.
      default: lastReason_ = outcome.reason; return std::nullopt;
    }
    // A complete answer: done unless it ended short of the span.
    // A span past the file's end ends with the file.
    std::optional<std::uint64_t> end = version_.size;
    // The earlier of the two ends counts. In a file of 1000 bytes, a span to 499 has to reach 500,
    // and one to 1499 only 1000. With neither end known, a completed answer is accepted as it is.
    if (span_.last && (!end || *span_.last + 1 < *end)) end = *span_.last + 1;
    const bool complete = !end || next_ >= *end;
    if (complete) return End(FetchEnd::kDone, "", status_);
    lastReason_ = "the server's answer ended early";
    return std::nullopt;
  }

  [[nodiscard]] const std::string& LastReason() const noexcept { return lastReason_; }

 private:
  std::optional<FetchResult> Judge(const HttpResponse& response) {
    status_ = response.status;
    if (auto verdict = JudgeStatus(response.status)) {
      // A retried answer's body is not read either.
      retry_ = Retried(*verdict);
      if (retry_) lastReason_ = verdict->reason;
      return verdict;
    }
    const std::string validator = ValidatorOf(response);
    // In a 206 answer Content-Length covers the part alone, so the file's size comes from
    // Content-Range, where it may be unknown.
    const std::optional<std::uint64_t> size =
        response.status == 206 ? response.rangeTotal : response.contentLength;
    // Only values known on both sides are compared, so an answer that leaves out its validator or
    // size does not count as a change.
    if ((!version_.validator.empty() && !validator.empty() && validator != version_.validator) ||
        (version_.size && size && *size != *version_.size)) {
      return End(FetchEnd::kChanged, "the file on the server changed", response.status);
    }
    // The first good answer fixes what was still unknown, and later attempts are held to it. The
    // caller sees it too, through the reference.
    if (version_.validator.empty()) version_.validator = validator;
    if (!version_.size) version_.size = size;
    if (response.status == 206) {
      // The bytes are stored by offset, so a part starting anywhere but at the byte asked for
      // would land in the wrong place.
      if (!response.hasContentRange || response.rangeFirst != next_) {
        return End(FetchEnd::kFatal, "the server sent other bytes than were asked for", 206);
      }
      position_ = next_;
    } else {
      // The same test as in Request: a range was asked for, yet the whole file came, and the
      // caller can read that from `version`. The body then starts at byte 0, whatever the span.
      if (next_ > 0 || span_.last) version_.rangesServed = false;
      position_ = 0;
    }
    return std::nullopt;
  }

  // The sink is given offsets within the file, not within the answer.
  bool Deliver(std::span<const std::uint8_t> bytes) {
    // A whole-file answer: the bytes before the span's next one passed over.
    if (position_ < next_) {
      const auto skip = static_cast<std::size_t>(std::min<std::uint64_t>(next_ - position_, bytes.size()));
      bytes = bytes.subspan(skip);
      position_ += skip;
    }
    if (span_.last && position_ + bytes.size() > *span_.last + 1) {
      bytes = bytes.first(static_cast<std::size_t>(*span_.last + 1 - position_));
      reachedEnd_ = true;
    }
    if (!bytes.empty() && !sink_(position_, bytes, sinkReason_)) return false;
    position_ += bytes.size();
    next_ = position_;
    return !reachedEnd_;
  }

  const ByteSpan span_;
  std::uint64_t& next_;
  FileVersion& version_;
  const PieceSink& sink_;
  bool judged_ = false;
  bool reachedEnd_ = false;
  bool retry_ = false;
  std::optional<FetchResult> verdict_;
  // Offset in the file of the next byte from the answer; Judge sets it before the first delivery.
  std::uint64_t position_ = 0;
  // Stays 0 until an answer is judged, so a failed connection reports no status.
  int status_ = 0;
  std::string sinkReason_;
  std::string lastReason_;
};

}  // namespace

FetchResult FetchSpan(HttpClient& client, const std::string& address, ByteSpan span, FileVersion& version,
                      const PieceSink& sink, const RetryPolicy& policy) {
  // Lives outside the loop so that a retry resumes: when a 206 for bytes 0 to 999 breaks off after
  // 400 of them, the next request asks for 400-999.
  std::uint64_t next = span.first;
  std::string lastReason = "no attempt was made";
  int lastStatus = 0;
  // With `attempts` at 0 no request is sent, and the result is kFailed with the initial reason.
  for (int attempt = 0; attempt < policy.attempts; ++attempt) {
    if (attempt > 0 && !WaitBefore(attempt, policy)) return End(FetchEnd::kCancelled, "cancelled", lastStatus);
    Attempt one(span, next, version, sink);
    const HttpOutcome outcome =
        client.Send(one.Request(address), [&one](const HttpResponse& response, std::span<const std::uint8_t> bytes) {
          return one.OnBody(response, bytes);
        });
    std::optional<FetchResult> end = one.Finish(outcome);
    lastStatus = outcome.response.status;
    // Finish returned a final end, good or bad; only nullopt leads to another attempt.
    if (end) return *end;
    lastReason = one.LastReason();
  }
  return End(FetchEnd::kFailed, lastReason + " (" + std::to_string(policy.attempts) + " attempts)", lastStatus);
}

FetchResult FetchHead(HttpClient& client, const std::string& address, FileVersion& version,
                      const RetryPolicy& policy) {
  std::string lastReason = "no attempt was made";
  for (int attempt = 0; attempt < policy.attempts; ++attempt) {
    if (attempt > 0 && !WaitBefore(attempt, policy)) return End(FetchEnd::kCancelled, "cancelled", 0);
    HttpRequest request;
    request.url = address;
    request.headOnly = true;
    // The answer is read from the headers alone, so the handler ignores any bytes and lets the
    // request run to its end.
    const HttpOutcome outcome = client.Send(request, [](const HttpResponse&, std::span<const std::uint8_t>) { return true; });
    if (outcome.failure == HttpFailure::kCancelled) return End(FetchEnd::kCancelled, "cancelled", 0);
    if (!outcome.Ok()) {
      // These failures may pass. The others, such as a refused certificate or a bad address, end
      // the fetch at once.
      const bool retry = outcome.failure == HttpFailure::kConnect || outcome.failure == HttpFailure::kDropped ||
                         outcome.failure == HttpFailure::kTimeout || outcome.failure == HttpFailure::kOther;
      if (!retry) return End(FetchEnd::kFatal, outcome.reason, 0);
      lastReason = outcome.reason;
      continue;
    }
    const int status = outcome.response.status;
    if (auto verdict = JudgeStatus(status)) {
      if (!Retried(*verdict)) return *verdict;
      lastReason = verdict->reason;
      continue;
    }
    // Reached only by a good answer, so failed attempts leave `version` untouched. The size is
    // unset when the server sent no Content-Length.
    version.validator = ValidatorOf(outcome.response);
    version.size = outcome.response.contentLength;
    return End(FetchEnd::kDone, "", status);
  }
  return End(FetchEnd::kFailed, lastReason + " (" + std::to_string(policy.attempts) + " attempts)", 0);
}

}  // namespace orvex::web
