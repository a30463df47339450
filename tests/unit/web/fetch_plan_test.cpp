// What a repair downloads: spans joined over small gaps within a budget,
// the response headers the reads depend on, and the plan's words.
#include <gtest/gtest.h>

#include "web/fetch_plan.h"
#include "web/http_headers.h"

namespace orvex::web {
namespace {

std::string Spans(const std::vector<ByteSpan>& spans) {
  std::string text;
  for (const ByteSpan& span : spans) text += std::to_string(span.first) + "-" + std::to_string(*span.last) + " ";
  return text;
}

TEST(FetchPlanTest, JoinsSmallGapsWithinTheBudget) {
  struct Case {
    std::vector<StoredBytes> needed;
    const char* spans;
  };
  const Case cases[] = {
      {{}, ""},
      {{{100, 0}}, ""},
      {{{0, 10}}, "0-9 "},
      // Out of order, overlapping and repeated parts come once.
      {{{50, 10}, {0, 10}, {0, 10}, {5, 10}}, "0-14 50-59 "},
      // A 1 KiB gap beside 1 MiB of needed bytes: joined.
      {{{0, 1 << 19}, {(1 << 19) + 1024, 1 << 19}}, "0-1049599 "},
      // A gap over 64 KiB: two requests.
      {{{0, 1 << 22}, {(1 << 22) + 65537, 1 << 22}}, "0-4194303 4259841-8454144 "},
      // Gaps beyond 5% of the needed bytes stay gaps.
      {{{0, 100}, {1100, 100}}, "0-99 1100-1199 "},
      {{{0, 1000}, {1050, 1000}, {2100, 1000}}, "0-3099 "},
  };
  for (const Case& c : cases) EXPECT_EQ(Spans(JoinSpans(c.needed)), c.spans);
  EXPECT_EQ(SpanBytes(JoinSpans({{0, 1000}, {1050, 1000}})), 2050u);
}

TEST(FetchPlanTest, PlanSaysFilesBytesAndHost) {
  EXPECT_EQ(PlanLine(3, 43201331, "cdn.example.com"), "3 files to put back, 41.2 MiB to download from cdn.example.com");
  EXPECT_EQ(PlanLine(1, 1, "h"), "1 file to put back, 1 byte to download from h");
  EXPECT_EQ(SizeText(1023), "1023 bytes");
  EXPECT_EQ(SizeText(1536), "1.5 KiB");
  EXPECT_EQ(SizeText(4402341478ull), "4.1 GiB");
}

TEST(HttpHeadersTest, ReadsTheHeadersRangeReadsNeed) {
  HttpResponse response;
  for (const char* line : {"content-length: 1234\r\n", "Content-Range: bytes 100-199/5000\r\n", "ETag: \"abc\"\r\n",
                           "Last-Modified: Tue, 15 Dec 2026 10:00:00 GMT\r\n", "X-Other: 1\r\n", "no colon here"}) {
    ReadHeaderLine(line, response);
  }
  EXPECT_EQ(response.contentLength, 1234u);
  EXPECT_TRUE(response.hasContentRange);
  EXPECT_EQ(response.rangeFirst, 100u);
  EXPECT_EQ(response.rangeLast, 199u);
  EXPECT_EQ(response.rangeTotal, 5000u);
  EXPECT_EQ(response.etag, "\"abc\"");
  EXPECT_EQ(response.lastModified, "Tue, 15 Dec 2026 10:00:00 GMT");
}

TEST(HttpHeadersTest, ContentRangeForms) {
  struct Case {
    const char* value;
    bool ok;
    std::uint64_t first, last;
    std::optional<std::uint64_t> total;
  };
  const Case cases[] = {
      {"bytes 0-0/1", true, 0, 0, 1},
      {"bytes 5-9/*", true, 5, 9, std::nullopt},
      {" bytes 5-9/10 ", true, 5, 9, 10},
      {"bytes 9-5/10", false, 0, 0, {}},
      {"bytes 5-10/10", false, 0, 0, {}},   // past the end
      {"bytes */10", false, 0, 0, {}},      // a 416's form
      {"items 0-1/2", false, 0, 0, {}},
      {"bytes 0-18446744073709551616/1", false, 0, 0, {}},
      {"bytes -1-5/10", false, 0, 0, {}},
  };
  for (const Case& c : cases) {
    std::uint64_t first = 0, last = 0;
    std::optional<std::uint64_t> total;
    ASSERT_EQ(ParseContentRange(c.value, first, last, total), c.ok) << c.value;
    if (!c.ok) continue;
    EXPECT_EQ(first, c.first) << c.value;
    EXPECT_EQ(last, c.last) << c.value;
    EXPECT_EQ(total, c.total) << c.value;
  }
}

}  // namespace
}  // namespace orvex::web
