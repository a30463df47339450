// Range reads over a scripted client: resumption after a drop, retries, the
// answers that end a fetch at once, and a file that changed between requests.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "web/range_fetch.h"

namespace orvex::web {
namespace {

// One scripted answer: its headers, the body bytes handed over, and how the
// request ends after them.
struct Scripted {
  HttpResponse response;
  std::string body;
  // Left out of a script line, this default means the answer ended cleanly after its body, so
  // {Status(404), "<html>"} is a complete answer and not a failure.
  HttpFailure endsWith = HttpFailure::kNone;
};

// Plays its answers back in order, one for each Send, and keeps every request, so a test can check
// both how many were sent and what each one asked for. A body goes to the handler in a single
// call.
class ScriptedClient final : public HttpClient {
 public:
  explicit ScriptedClient(std::deque<Scripted> answers) : answers_(std::move(answers)) {}
  HttpOutcome Send(const HttpRequest& request, const BodyHandler& onBody) override {
    // Recorded before the script is consulted, so a request beyond the last answer still shows up
    // in the counts the tests compare.
    requests.push_back(request);
    HttpOutcome outcome;
    // Calling front() on an empty deque is undefined, so a used-up script answers with a
    // connection failure instead.
    if (answers_.empty()) {
      outcome.failure = HttpFailure::kConnect;
      outcome.reason = "no more answers";
      return outcome;
    }
    Scripted answer = std::move(answers_.front());
    answers_.pop_front();
    outcome.response = answer.response;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(answer.body.data());
    // An empty body skips the handler altogether. A handler that returns false ends the request as
    // kStopped, whatever ending the script had planned.
    if (!answer.body.empty() && !onBody(outcome.response, {bytes, answer.body.size()})) {
      outcome.failure = HttpFailure::kStopped;
      return outcome;
    }
    // The planned failure comes after the body, so a dropped answer has already delivered its
    // bytes, as a connection lost midway would.
    outcome.failure = answer.endsWith;
    if (!outcome.Ok()) outcome.reason = "scripted failure";
    return outcome;
  }
  std::vector<HttpRequest> requests;

 private:
  std::deque<Scripted> answers_;
};

HttpResponse Whole(std::uint64_t size, std::string etag = "\"v1\"") {
  HttpResponse response;
  response.status = 200;
  response.contentLength = size;
  response.etag = std::move(etag);
  return response;
}

// Both bounds are inclusive: Part(7, 19, 20) stands for 13 bytes of a 20-byte file. The total is
// the size of the file, not of the part.
HttpResponse Part(std::uint64_t first, std::uint64_t last, std::uint64_t total, std::string etag = "\"v1\"") {
  HttpResponse response;
  response.status = 206;
  response.hasContentRange = true;
  response.rangeFirst = first;
  response.rangeLast = last;
  response.rangeTotal = total;
  response.contentLength = last - first + 1;
  response.etag = std::move(etag);
  return response;
}

HttpResponse Status(int status) {
  HttpResponse response;
  response.status = status;
  return response;
}

const std::string kFile = "0123456789abcdefghij";  // 20 bytes

struct Fetched {
  FetchResult result;
  std::string bytes;
  FileVersion version;
};

// Runs one fetch without waits and returns its result, the bytes the sink received and the version
// as the fetch left it.
Fetched FetchScripted(ScriptedClient& client, ByteSpan span, FileVersion version = {}) {
  Fetched fetched;
  fetched.version = std::move(version);
  // Bytes the sink never receives stay as dots, so a test sees exactly which offsets were written.
  fetched.bytes.assign(kFile.size(), '.');
  const PieceSink sink = [&fetched](std::uint64_t offset, std::span<const std::uint8_t> bytes, std::string&) {
    // at() throws for an offset past the 20 bytes, so a write beyond the file fails the test
    // instead of corrupting memory.
    for (std::size_t i = 0; i < bytes.size(); ++i) fetched.bytes.at(offset + i) = static_cast<char>(bytes[i]);
    return true;
  };
  RetryPolicy policy;
  // Clearing the waits takes away the delay but not the retries: the "Five drops" case still
  // expects five requests through this helper.
  policy.waits.clear();
  fetched.result = FetchSpan(client, "http://host/f", span, fetched.version, sink, policy);
  return fetched;
}

// Bytes 0 to 6 arrive before the drop, so the second request has to start at 7. Its validator is
// the ETag of the first answer, since the test starts with an empty version.
TEST(RangeFetchTest, DropResumesFromTheNextByteWithIfRange) {
  ScriptedClient client({{Whole(20), kFile.substr(0, 7), HttpFailure::kDropped},
                         {Part(7, 19, 20), kFile.substr(7)}});
  const Fetched fetched = FetchScripted(client, {});
  EXPECT_EQ(fetched.result.end, FetchEnd::kDone);
  EXPECT_EQ(fetched.bytes, kFile);
  // An assertion, because the lines below index the second request.
  ASSERT_EQ(client.requests.size(), 2u);
  EXPECT_FALSE(client.requests[0].rangeFirst.has_value());
  EXPECT_EQ(client.requests[1].rangeFirst, 7u);
  // The empty span names no last byte, so the resumed request stays open-ended too.
  EXPECT_FALSE(client.requests[1].rangeLast.has_value());
  // If-Range asks the server for the part only while the validator still matches, and for the
  // whole file otherwise, so bytes of two versions are not joined.
  EXPECT_EQ(client.requests[1].ifRange, "\"v1\"");
}

// Four of the ten bytes from 5 to 14 arrive before the timeout. The next request therefore moves
// its start to 9 and keeps 14 as its end.
TEST(RangeFetchTest, SpanOfAPackResumesWithinItsBounds) {
  ScriptedClient client({{Part(5, 14, 20), kFile.substr(5, 4), HttpFailure::kTimeout},
                         {Part(9, 14, 20), kFile.substr(9, 6)}});
  const Fetched fetched = FetchScripted(client, {5, 14});
  EXPECT_EQ(fetched.result.end, FetchEnd::kDone);
  EXPECT_EQ(fetched.bytes, "....." + kFile.substr(5, 10) + ".....");
  ASSERT_EQ(client.requests.size(), 2u);
  EXPECT_EQ(client.requests[1].rangeFirst, 9u);
  EXPECT_EQ(client.requests[1].rangeLast, 14u);
}

// The server ignores the range and sends all 20 bytes in one call, so the fetch has to drop the
// first five, keep 5 to 9 and discard the rest. Ending early this way counts as done.
TEST(RangeFetchTest, WholeAnswerToARangeIsReadToTheSpanOnly) {
  ScriptedClient client({{Whole(20), kFile}});
  const Fetched fetched = FetchScripted(client, {5, 9});
  EXPECT_EQ(fetched.result.end, FetchEnd::kDone);
  EXPECT_EQ(fetched.bytes, "....." + kFile.substr(5, 5) + "..........");
  EXPECT_FALSE(fetched.version.rangesServed);
}

// The answer's total of 20 shows that the file ends at byte 19, so the 140 bytes missing from the
// span must not cause another request.
TEST(RangeFetchTest, SpanPastTheEndEndsWithTheFile) {
  ScriptedClient client({{Part(0, 19, 20), kFile}});
  const Fetched fetched = FetchScripted(client, {0, 159});
  EXPECT_EQ(fetched.result.end, FetchEnd::kDone);
  EXPECT_EQ(client.requests.size(), 1u);
}

// Answers that end the fetch, and after how many requests.
struct EndCase {
  const char* name;
  std::deque<Scripted> answers;
  FileVersion version;
  FetchEnd end;
  std::size_t requests;
  const char* reasonHas;
};

class RangeFetchEndTest : public testing::TestWithParam<EndCase> {};

TEST_P(RangeFetchEndTest, EndsAsExpected) {
  const EndCase& c = GetParam();
  // The client removes answers as it plays them, so it gets its own copy of the constant
  // parameter.
  ScriptedClient client(c.answers);
  const Fetched fetched = FetchScripted(client, {0, 19}, c.version);
  EXPECT_EQ(fetched.result.end, c.end);
  EXPECT_EQ(client.requests.size(), c.requests);
  // An empty reasonHas is found in any string, so those cases leave the reason unchecked.
  EXPECT_NE(fetched.result.reason.find(c.reasonHas), std::string::npos) << fetched.result.reason;
}

// A version as an earlier request would have left it. The cases below change the ETag or the total
// size, and either difference must end the fetch as changed.
FileVersion Pinned(std::string validator) {
  FileVersion version;
  version.validator = std::move(validator);
  version.size = 20;
  return version;
}

// "Five drops" scripts a good sixth answer, so a count of five shows that the fetch gave up before
// reaching it. "Another size" keeps the ETag but reports 21 bytes against the pinned 20. "Other
// bytes than asked" starts at 3 where 0 was requested.
INSTANTIATE_TEST_SUITE_P(
    Answers, RangeFetchEndTest,
    testing::Values(
        EndCase {"NotFound", {{Status(404), "<html>"}}, {}, FetchEnd::kNotFound, 1, "no such file (404)"},
        EndCase {"Gone", {{Status(410)}}, {}, FetchEnd::kNotFound, 1, "(410)"},
        EndCase {"Forbidden", {{Status(403)}}, {}, FetchEnd::kDenied, 1, "refused access (403)"},
        EndCase {"Unauthorized", {{Status(401)}}, {}, FetchEnd::kDenied, 1, "(401)"},
        EndCase {"Unavailable then whole", {{Status(503)}, {Part(0, 19, 20), kFile}}, {}, FetchEnd::kDone, 2, ""},
        EndCase {"Five drops",
                 {{Status(502)}, {Status(503)}, {Status(500)}, {Status(504)}, {Status(503)}, {Part(0, 19, 20), kFile}},
                 {}, FetchEnd::kFailed, 5, "(5 attempts)"},
        EndCase {"Another version",
                 {{Part(0, 19, 20, "\"v2\""), kFile}}, Pinned("\"v1\""), FetchEnd::kChanged, 1, "changed"},
        EndCase {"Stale If-Range gives the whole new file",
                 {{Whole(20, "\"v2\""), kFile}}, Pinned("\"v1\""), FetchEnd::kChanged, 1, "changed"},
        EndCase {"Another size", {{Part(0, 19, 21), kFile}}, Pinned("\"v1\""), FetchEnd::kChanged, 1, "changed"},
        EndCase {"Other bytes than asked", {{Part(3, 19, 20), kFile}}, {}, FetchEnd::kFatal, 1, "other bytes"},
        EndCase {"Certificate", {{Status(0), "", HttpFailure::kCertificate}}, {}, FetchEnd::kFatal, 1, "scripted"},
        EndCase {"Redirect to http", {{Status(0), "", HttpFailure::kInsecureRedirect}}, {}, FetchEnd::kFatal, 1,
                 ""},
        EndCase {"Teapot", {{Status(418)}}, {}, FetchEnd::kFatal, 1, "answered 418"}),
    [](const testing::TestParamInfo<EndCase>& param) {
      std::string name = param.param.name;
      // GoogleTest accepts only letters, digits and underscores in these names, and they must stay
      // unique after the replacement.
      for (char& c : name) {
        // The cast matters because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(RangeFetchTest, CancelDuringTheWaitEndsTheFetch) {
  ScriptedClient client({{Status(503)}, {Part(0, 19, 20), kFile}});
  // Set before the fetch starts, yet one request is still expected: the first attempt goes out,
  // and the flag takes effect before the second. The waits keep their defaults here.
  std::atomic<bool> cancel {true};
  RetryPolicy policy;
  policy.cancel = &cancel;
  FileVersion version;
  const PieceSink sink = [](std::uint64_t, std::span<const std::uint8_t>, std::string&) { return true; };
  const FetchResult result = FetchSpan(client, "http://host/f", {}, version, sink, policy);
  EXPECT_EQ(result.end, FetchEnd::kCancelled);
  EXPECT_EQ(client.requests.size(), 1u);
}

// The client reports a refused body as kStopped. The fetch must turn that into a failure with the
// sink's own words, and must not retry.
TEST(RangeFetchTest, SinkFailureStopsWithItsReason) {
  ScriptedClient client({{Whole(20), kFile}});
  FileVersion version;
  const PieceSink sink = [](std::uint64_t, std::span<const std::uint8_t>, std::string& reason) {
    reason = "disk full";
    return false;
  };
  RetryPolicy policy;
  policy.waits.clear();
  const FetchResult result = FetchSpan(client, "http://host/f", {}, version, sink, policy);
  EXPECT_EQ(result.end, FetchEnd::kFailed);
  EXPECT_EQ(result.reason, "disk full");
  EXPECT_EQ(client.requests.size(), 1u);
}

TEST(RangeFetchTest, HeadTellsSizeAndVersion) {
  HttpResponse head = Whole(20);
  head.etag = "W/\"weak\"";
  head.lastModified = "Tue, 15 Dec 2026 10:00:00 GMT";
  // The 503 comes first, so the size and validator can only come from a retried request, which
  // must again ask for headers only.
  ScriptedClient client({{Status(503)}, {head}});
  FileVersion version;
  RetryPolicy policy;
  policy.waits.clear();
  const FetchResult result = FetchHead(client, "http://host/f", version, policy);
  EXPECT_EQ(result.end, FetchEnd::kDone);
  EXPECT_EQ(version.size, 20u);
  // A weak ETag names no one version of the bytes: the time does.
  EXPECT_EQ(version.validator, "Tue, 15 Dec 2026 10:00:00 GMT");
  ASSERT_EQ(client.requests.size(), 2u);
  EXPECT_TRUE(client.requests[1].headOnly);
}

}  // namespace
}  // namespace orvex::web
