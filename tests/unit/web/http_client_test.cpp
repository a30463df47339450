// The platform's HTTP client against lighttpd and a server that stalls
// mid-body (tests/web/with-web-server.sh starts both around the run).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "support/temp_dir.h"
#include "web/http_client.h"

namespace orvex::web {
namespace {

// 1 MiB, or 1048576 bytes, so the last valid offset is 1048575. The ranges in the tests below are
// chosen to lie within it.
constexpr std::size_t kWebTestFileSize = 1 << 20;

// Built on first use and kept for the whole run. The same bytes are written to the server's folder
// and compared with what comes back, and the reference stays valid for the iterators WebTestSlice
// takes from it.
const std::vector<std::uint8_t>& WebTestPattern() {
  static const std::vector<std::uint8_t> bytes = test::PatternBytes(kWebTestFileSize, 7);
  return bytes;
}

// An unset variable reads as an empty string, since a std::string must not be built from a null
// pointer.
std::string WebTestEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The files the server hands out, written once per run into its document root.
void WriteWebTestFiles() {
  // Each test's SetUp gets here, but only the first call in the process writes the files; later
  // tests use what is already there.
  static std::once_flag once;
  std::call_once(once, [] {
    std::string root = WebTestEnv("ORVEX_TEST_WEB_ROOT");
#ifdef _WIN32
    root = "Z:" + root;  // Wine's drive for the Linux root
#endif
    // Going through u8string makes the path read the bytes as UTF-8; a plain narrow string would
    // be taken in the system's code page on Windows.
    const std::filesystem::path folder(std::u8string(root.begin(), root.end()));
    // The ASSERT inside returns from this lambda only, so after one failed write the other files
    // are still tried.
    const auto write = [&](std::u8string_view name, std::span<const std::uint8_t> bytes) {
      std::ofstream out(folder / std::filesystem::path(name), std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      ASSERT_TRUE(out.good()) << "cannot write the web server's files under " << root;
    };
    write(u8"one-mib.bin", WebTestPattern());
    write(u8"empty.bin", {});
    const std::string_view accented = "Grüße aus Köln";
    // A name and a content with non-ASCII characters. The test that fetches it asks for the name
    // percent-encoded.
    write(u8"Grüße aus Köln.bin",
          std::span(reinterpret_cast<const std::uint8_t*>(accented.data()), accented.size()));
  });
}

// The servers differ only by port, so the variable's name picks which one is asked; by default it
// is the one that serves the written files.
std::string WebTestUrl(const std::string& path, const char* portVariable = "ORVEX_TEST_WEB_PORT") {
  return "http://127.0.0.1:" + WebTestEnv(portVariable) + path;
}

// Everything but the address keeps its default: no range, no If-Range, not a HEAD request. Tests
// set what they need on the copy they get.
HttpRequest WebTestRequest(const std::string& url) {
  HttpRequest request;
  request.url = url;
  return request;
}

// The calls are counted apart from the bytes, because a call with an empty span would leave no
// trace in the body.
struct WebTestFetch {
  HttpOutcome outcome;
  std::vector<std::uint8_t> body;
  int bodyCalls = 0;
};

// One request; `stopAfter` bytes (when set) makes the handler return false,
// `cancelAfter` sets `cancel` once that many bytes have come.
WebTestFetch FetchForWebTest(HttpClient& client, const HttpRequest& request,
                             std::optional<std::size_t> stopAfter = std::nullopt,
                             std::atomic<bool>* cancel = nullptr, std::size_t cancelAfter = 0) {
  WebTestFetch fetch;
  fetch.outcome = client.Send(request, [&](const HttpResponse& response, std::span<const std::uint8_t> bytes) {
    EXPECT_NE(response.status, 0) << "the body came before the status";
    ++fetch.bodyCalls;
    fetch.body.insert(fetch.body.end(), bytes.begin(), bytes.end());
    // The flag is set after the bytes are stored, and the handler does not ask to stop on account
    // of it. With no `stopAfter`, a request that ends early was therefore ended by the client
    // noticing the flag.
    if (cancel != nullptr && fetch.body.size() >= cancelAfter) cancel->store(true);
    // True asks for more. With a limit of 1, the first piece that holds any byte is kept whole and
    // the answer is false.
    return !stopAfter || fetch.body.size() < *stopAfter;
  });
  return fetch;
}

// There is no bounds check: first + count must not exceed the file size.
std::vector<std::uint8_t> WebTestSlice(std::size_t first, std::size_t count) {
  const auto begin = WebTestPattern().begin() + static_cast<std::ptrdiff_t>(first);
  return std::vector<std::uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(count));
}

#ifdef _WIN32
// Wine's ntdll exports wine_get_version and the one in Windows does not, which makes it the usual
// way to tell them apart.
bool RunsUnderWineForWebTest() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
#endif

class HttpClientTest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so without the variable no test goes on
  // to build addresses with an empty port.
  void SetUp() override {
    ASSERT_FALSE(WebTestEnv("ORVEX_TEST_WEB_PORT").empty()) << "run through tests/web/with-web-server.sh";
    WriteWebTestFiles();
  }

  // A function that returns a value cannot use ASSERT, so a missing client is only recorded here
  // with its reason. Callers must check for null themselves before they use it.
  std::unique_ptr<HttpClient> MakeClient(HttpSettings settings = {}) {
    std::string reason;
    std::unique_ptr<HttpClient> client = MakeHttpClient(settings, reason);
    EXPECT_NE(client, nullptr) << reason;
    return client;
  }
};

// A HEAD request comes first: it supplies the ETag that the If-Range cases send and that every
// later answer is compared with.
TEST_F(HttpClientTest, WholeFileAndRanges) {
  const auto client = MakeClient();
  ASSERT_NE(client, nullptr);
  HttpRequest head = WebTestRequest(WebTestUrl("/one-mib.bin"));
  head.headOnly = true;
  const WebTestFetch probe = FetchForWebTest(*client, head);
  ASSERT_TRUE(probe.outcome.Ok()) << probe.outcome.reason;
  EXPECT_EQ(probe.outcome.response.status, 200);
  // The length announced is that of the whole file, though no byte of it is sent.
  EXPECT_EQ(probe.outcome.response.contentLength, kWebTestFileSize);
  EXPECT_EQ(probe.bodyCalls, 0) << "a HEAD answer has no body";
  const std::string etag = probe.outcome.response.etag;
  // This has to hold before the table is built: an empty `ifRange` stands for no condition, so the
  // case with the current ETag would test nothing.
  ASSERT_FALSE(etag.empty());
  EXPECT_FALSE(probe.outcome.response.lastModified.empty());

  constexpr std::uint64_t kEnd = kWebTestFileSize - 1;
  struct Case {
    const char* name;
    std::optional<std::uint64_t> first, last;
    std::string ifRange;
    int status;
    std::size_t bodyFirst, bodySize;  // the slice of the file expected
  };
  // Range ends are inclusive: 100 to 199 is 100 bytes. The open range from 1048000 runs to
  // 1048575, which is 576 bytes. A stale ETag makes the server ignore the range and answer 200
  // with the whole file.
  const Case cases[] = {
      {"whole file", std::nullopt, std::nullopt, "", 200, 0, kWebTestFileSize},
      {"closed range", 100, 199, "", 206, 100, 100},
      {"one byte", 5, 5, "", 206, 5, 1},
      {"open range", 1048000, std::nullopt, "", 206, 1048000, kWebTestFileSize - 1048000},
      {"If-Range, current ETag", 4096, 8191, etag, 206, 4096, 4096},
      {"If-Range, stale ETag", 4096, 8191, "\"not-this-one\"", 200, 0, kWebTestFileSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest request = WebTestRequest(WebTestUrl("/one-mib.bin"));
    request.rangeFirst = c.first;
    request.rangeLast = c.last;
    request.ifRange = c.ifRange;
    const WebTestFetch fetch = FetchForWebTest(*client, request);
    ASSERT_TRUE(fetch.outcome.Ok()) << fetch.outcome.reason;
    const HttpResponse& response = fetch.outcome.response;
    EXPECT_EQ(response.status, c.status);
    // For a 206 this is the length of the part sent, not of the file; the file's size is in
    // `rangeTotal`.
    EXPECT_EQ(response.contentLength, c.bodySize);
    EXPECT_EQ(response.etag, etag);
    EXPECT_EQ(response.finalUrl, request.url);
    // Compared inside EXPECT_TRUE so that a mismatch reports a size instead of printing two
    // vectors of up to a million bytes.
    EXPECT_TRUE(fetch.body == WebTestSlice(c.bodyFirst, c.bodySize)) << "got " << fetch.body.size() << " bytes";
    EXPECT_EQ(response.hasContentRange, c.status == 206);
    if (c.status == 206) {
      EXPECT_EQ(response.rangeFirst, c.bodyFirst);
      // An open range has no last byte in the request, but the server names the one it stopped at,
      // the file's last.
      EXPECT_EQ(response.rangeLast, c.last.value_or(kEnd));
      EXPECT_EQ(response.rangeTotal, kWebTestFileSize);
    }
  }
}

TEST_F(HttpClientTest, FilesOfEveryKindAndMissingOnes) {
  const auto client = MakeClient();
  ASSERT_NE(client, nullptr);
  struct Case {
    const char* path;
    int status;
    std::string body;  // checked for 200 answers
  };
  // The encoded path decodes to the UTF-8 name written during setup. The body that comes with a
  // 404 is the server's own, so it is not compared.
  const Case cases[] = {
      {"/empty.bin", 200, ""},
      {"/Gr%C3%BC%C3%9Fe%20aus%20K%C3%B6ln.bin", 200, "Grüße aus Köln"},
      {"/no-such-file.bin", 404, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const WebTestFetch fetch = FetchForWebTest(*client, WebTestRequest(WebTestUrl(c.path)));
    // Ok covers only whether an answer came; the status has to be checked on its own.
    ASSERT_TRUE(fetch.outcome.Ok()) << "any status is an answer: " << fetch.outcome.reason;
    EXPECT_EQ(fetch.outcome.response.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(std::string(fetch.body.begin(), fetch.body.end()), c.body);
      EXPECT_EQ(fetch.outcome.response.contentLength, c.body.size());
    }
  }
}

// Many requests in a row on one client, each with its own range; a request
// that was stopped or cancelled leaves the client usable for the next one.
TEST_F(HttpClientTest, OneClientServesRequestAfterRequest) {
  // Declared before the client so that it is destroyed after it; the settings carry only a pointer
  // to it.
  std::atomic<bool> cancel {false};
  HttpSettings settings;
  settings.cancel = &cancel;
  const auto client = MakeClient(settings);
  ASSERT_NE(client, nullptr);
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    HttpRequest request = WebTestRequest(WebTestUrl("/one-mib.bin"));
    // Each round asks for 1000 bytes at another offset; the last, from 490000 to 490999, is still
    // well inside the file.
    request.rangeFirst = i * 70000;
    request.rangeLast = i * 70000 + 999;
    const WebTestFetch fetch = FetchForWebTest(*client, request);
    ASSERT_TRUE(fetch.outcome.Ok()) << fetch.outcome.reason;
    EXPECT_TRUE(fetch.body == WebTestSlice(i * 70000, 1000));

    const HttpRequest whole = WebTestRequest(WebTestUrl("/one-mib.bin"));
    // The interrupted requests sit in the middle of the loop on purpose: rounds 3 and 6 then show
    // that the same client still gives complete and correct answers.
    if (i == 2) {
      const WebTestFetch stopped = FetchForWebTest(*client, whole, 1);
      EXPECT_EQ(stopped.outcome.failure, HttpFailure::kStopped);
      EXPECT_EQ(stopped.bodyCalls, 1) << "no body call after the handler said stop";
    }
    if (i == 5) {
      const WebTestFetch cancelled = FetchForWebTest(*client, whole, std::nullopt, &cancel, 1);
      EXPECT_EQ(cancelled.outcome.failure, HttpFailure::kCancelled) << cancelled.outcome.reason;
      // The client goes on looking at this flag, so it must be cleared or the next round's request
      // would be cancelled as well.
      cancel = false;
    }
  }
}

// A server that sends part of the body and then nothing: the cancel flag
// ends the wait long before the idle time would, and with a short idle time
// the stall itself ends the request.
TEST_F(HttpClientTest, StalledBody) {
  struct Case {
    const char* name;
    int idleSeconds;
    bool cancel;
    HttpFailure failure;
  };
  // Each case leaves only one way out in time: 120 idle seconds are too long to matter before the
  // flag is set, and in the second case nothing ever sets the flag.
  const Case cases[] = {
      {"cancelled", 120, true, HttpFailure::kCancelled},
      {"idle time over", 1, false, HttpFailure::kTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> cancel {false};
    HttpSettings settings;
    settings.idleTimeout = std::chrono::seconds(c.idleSeconds);
    settings.cancel = &cancel;
    const auto client = MakeClient(settings);
    ASSERT_NE(client, nullptr);
    // Stays without a thread in the timeout case, which is why the join below asks joinable first.
    std::thread canceller;
    if (c.cancel) {
      // Set from another thread while the body stalls, as a window's Cancel does.
      canceller = std::thread([&cancel] {
        // Half a second lets the status and the first 4096 bytes arrive before the cancel; the
        // checks below expect both.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        cancel = true;
      });
    }
    const auto start = std::chrono::steady_clock::now();
    const WebTestFetch stalled =
        FetchForWebTest(*client, WebTestRequest(WebTestUrl("/stall", "ORVEX_TEST_STALL_PORT")));
    // Must come before the end of the round: destroying a thread that is still joinable ends the
    // program, and the thread writes to this round's `cancel`.
    if (canceller.joinable()) canceller.join();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(stalled.outcome.failure, c.failure) << stalled.outcome.reason;
    // A request that fails part way still hands back the status and the bytes that came before the
    // failure.
    EXPECT_EQ(stalled.outcome.response.status, 200);
    EXPECT_EQ(stalled.body.size(), 4096u);
    // Far below the idle time of the cancelled case: the flag, not the
    // timeout, ended it.
    EXPECT_LT(took, std::chrono::seconds(20));
  }
}

TEST_F(HttpClientTest, Redirects) {
  struct Case {
    const char* path;
    int maxRedirects;
    HttpFailure failure;
  };
  // The limit is inclusive: three hops pass with 3 and fail with 2, and 0 refuses even the first
  // redirect.
  const Case cases[] = {
      {"/hop1", 5, HttpFailure::kNone},
      {"/hop3", 3, HttpFailure::kNone},
      {"/hop3", 2, HttpFailure::kTooManyRedirects},
      {"/hop1", 0, HttpFailure::kTooManyRedirects},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " with at most " + std::to_string(c.maxRedirects));
    HttpSettings settings;
    settings.maxRedirects = c.maxRedirects;
    const auto client = MakeClient(settings);
    ASSERT_NE(client, nullptr);
    HttpRequest request = WebTestRequest(WebTestUrl(c.path));
    // The range has to be sent again after every redirect. If it got lost on the way, the last
    // server answer would be a 200 with the whole file instead of these ten bytes.
    request.rangeFirst = 10;
    request.rangeLast = 19;
    const WebTestFetch fetch = FetchForWebTest(*client, request);
    EXPECT_EQ(fetch.outcome.failure, c.failure) << fetch.outcome.reason;
    if (c.failure != HttpFailure::kNone) continue;
    EXPECT_EQ(fetch.outcome.response.status, 206);
    // The address reported is the one reached after the last hop, not the one asked for.
    EXPECT_EQ(fetch.outcome.response.finalUrl, WebTestUrl("/one-mib.bin"));
    EXPECT_TRUE(fetch.body == WebTestSlice(10, 10));
  }
}

TEST_F(HttpClientTest, NoServerOrNoAddress) {
  const auto client = MakeClient();
  ASSERT_NE(client, nullptr);
  struct Case {
    std::string url;
    HttpFailure failure;
  };
  // A connection that is refused is told apart from an address the client will not try at all, be
  // it for its scheme or because it cannot be parsed.
  const Case cases[] = {
      // Port 1: nothing listens there, and nobody but root could make it.
      {"http://127.0.0.1:1/one-mib.bin", HttpFailure::kConnect},
      {"ftp://127.0.0.1/one-mib.bin", HttpFailure::kAddress},
      {"no address at all", HttpFailure::kAddress},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const WebTestFetch fetch = FetchForWebTest(*client, WebTestRequest(c.url));
    EXPECT_EQ(fetch.outcome.failure, c.failure) << fetch.outcome.reason;
    EXPECT_FALSE(fetch.outcome.reason.empty());
    EXPECT_EQ(fetch.bodyCalls, 0);
  }
}

// TLS: a refused certificate is never let through, and the reason says why.
// The tests' own issuer can be trusted only through a CA file, which Linux
// alone takes; on Windows every certificate of theirs is untrusted too.
TEST_F(HttpClientTest, Certificates) {
  struct Case {
    const char* server;  // ORVEX_TEST_TLS_<server>_PORT
    const char* path;
    bool trustIssuer;
    HttpFailure failure;
    const char* reasonPart;
  };
#ifdef _WIN32
  const Case cases[] = {
      {"GOOD", "/one-mib.bin", false, HttpFailure::kCertificate, "issuer is not trusted"},
      {"EXPIRED", "/one-mib.bin", false, HttpFailure::kCertificate, "expired"},
      {"OTHER_NAME", "/one-mib.bin", false, HttpFailure::kCertificate, "another name"},
  };
#else
  // The good server is asked with and without the trusted issuer, so the CA file is all that
  // differs. The expired and misnamed certificates come with the issuer trusted, which leaves
  // their own defect as the only ground for refusal.
  const Case cases[] = {
      {"GOOD", "/one-mib.bin", true, HttpFailure::kNone, ""},
      {"GOOD", "/one-mib.bin", false, HttpFailure::kCertificate, "issuer"},
      {"EXPIRED", "/one-mib.bin", true, HttpFailure::kCertificate, "expired"},
      {"OTHER_NAME", "/one-mib.bin", true, HttpFailure::kCertificate, "name"},
      {"GOOD", "/to-plain-http", true, HttpFailure::kInsecureRedirect, "https to http"},
  };
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.server) + c.path + (c.trustIssuer ? ", issuer trusted" : ""));
    HttpSettings settings;
    // Set only where the case asks for it. No Windows case does, as a client with a CA file cannot
    // be made there.
    if (c.trustIssuer) settings.caFile = test::ToCoreText(WebTestEnv("ORVEX_TEST_TLS_CA"));
    const auto client = MakeClient(settings);
    ASSERT_NE(client, nullptr);
    // For "GOOD" this reads ORVEX_TEST_TLS_GOOD_PORT. The joined string is a temporary, but it
    // lives until the call has returned.
    const std::string port = WebTestEnv(("ORVEX_TEST_TLS_" + std::string(c.server) + "_PORT").c_str());
    const WebTestFetch fetch = FetchForWebTest(*client, WebTestRequest("https://127.0.0.1:" + port + c.path));
#ifdef _WIN32
    // Wine's WinHTTP (8.0) sends no secure-failure report and ends a refused
    // certificate with ERROR_WINHTTP_SECURE_CHANNEL_ERROR, as if the
    // handshake itself had failed: the refusal holds, its reason is lost.
    if (RunsUnderWineForWebTest()) {
      // Only the kind of failure differs under Wine. That no body came through is still checked,
      // and the texts in the table are skipped.
      EXPECT_EQ(fetch.outcome.failure, HttpFailure::kTls) << fetch.outcome.reason;
      EXPECT_EQ(fetch.bodyCalls, 0);
      continue;
    }
#endif
    EXPECT_EQ(fetch.outcome.failure, c.failure) << fetch.outcome.reason;
    // For the case that succeeds the part is empty, which is found in any string, so this check
    // passes there by itself.
    EXPECT_NE(fetch.outcome.reason.find(c.reasonPart), std::string::npos) << fetch.outcome.reason;
    if (c.failure == HttpFailure::kNone) {
      EXPECT_TRUE(fetch.body == WebTestPattern());
    } else {
      // This holds for the redirect to plain http too: nothing may reach the handler, not even a
      // body sent with the redirect.
      EXPECT_EQ(fetch.bodyCalls, 0);
    }
  }
}

#ifdef _WIN32
// The client is refused when it is made, before any request. MakeClient is not used because it
// counts a null client as a failure, which is the expected result here.
TEST_F(HttpClientTest, CaFileIsRefusedOnWindows) {
  HttpSettings settings;
  settings.caFile = u"C:\\certificates.pem";
  std::string reason;
  EXPECT_EQ(MakeHttpClient(settings, reason), nullptr);
  EXPECT_NE(reason.find("--ca-file"), std::string::npos) << reason;
}
#endif

}  // namespace
}  // namespace orvex::web
