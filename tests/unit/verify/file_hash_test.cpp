// File hashing: digests with and without a limit, the progress throttle, and
// the files that yield no digest.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "verify/digest_oracle.h"
#include "text/utf.h"
#include "verify/file_hash.h"

namespace orvex::verify {
namespace {

using Reports = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// Test clocks: one that never moves and one that jumps 60 ms at every look.
std::uint64_t frozenNow = 1000;
std::uint64_t FrozenClock() { return frozenNow; }
std::uint64_t racingNow = 0;
// The clock runs on through the whole program and is not set back between cases, so what counts is
// the gap between two looks: 60 ms, above the 50 ms the throttle waits. A report is then due after
// every chunk.
std::uint64_t RacingClock() { return racingNow += 60; }

// A limit of 0 hashes the whole file. The name also becomes the file's name on disk, so it may
// hold only characters that a file name can have.
struct HashCase {
  const char* name;
  std::size_t size;
  std::uint64_t limit;
  Reports frozenReports;  // clock never advances: only the final report
  Reports racingReports;  // clock passes 50 ms between chunks: every chunk
};

// The total in each report is the number of bytes to be hashed, not the file's size. With 200000
// bytes and a limit of 70000 the first chunk ends at 65536 and the second takes the 4464 left, so
// the racing clock sees {65536, 70000} and {70000, 70000}. An empty file gives no report at all,
// not even a final {0, 0}.
const HashCase kHashCases[] = {
    {"empty", 0, 0, {}, {}},
    {"one byte", 1, 0, {{1, 1}}, {{1, 1}}},
    {"one chunk exactly", 65536, 0, {{65536, 65536}}, {{65536, 65536}}},
    {"one byte past a chunk", 65537, 0, {{65537, 65537}}, {{65536, 65537}, {65537, 65537}}},
    {"limit 1 of 10", 10, 1, {{1, 1}}, {{1, 1}}},
    {"limit above size", 10, 100, {{10, 10}}, {{10, 10}}},
    {"limit inside second chunk", 200000, 70000, {{70000, 70000}}, {{65536, 70000}, {70000, 70000}}},
    {"limit at chunk edge", 200000, 65536, {{65536, 65536}}, {{65536, 65536}}},
};

TEST(ComputeFileSha256, DigestsAndProgressReports) {
  test::TempDir dir;
  for (const HashCase& c : kHashCases) {
    const auto bytes = test::PatternBytes(c.size, 7);
    const auto path = dir.Write(std::string(c.name) + ".bin", bytes);
    // The limit goes to the oracle unchanged, so 0 has to mean the whole input there too.
    const auto expected = ExpectedDigest(bytes, static_cast<std::size_t>(c.limit));

    const struct {
      const char* clockName;
      TickSource clock;
      const Reports& expectedReports;
    } clocks[] = {{"frozen clock", &FrozenClock, c.frozenReports}, {"racing clock", &RacingClock, c.racingReports}};
    // The digest must be the same under both clocks: the throttle may drop reports, but never
    // bytes.
    for (const auto& run : clocks) {
      Reports reports;
      const auto record = [&](std::uint64_t d, std::uint64_t t) { reports.emplace_back(d, t); };
      EXPECT_EQ(ComputeFileSha256(path, c.limit, record, run.clock), expected) << c.name << ", " << run.clockName;
      EXPECT_EQ(reports, run.expectedReports) << c.name << ", " << run.clockName;
    }
    // This run leaves the clock to its default and passes no callback, which must not change the
    // digest.
    EXPECT_EQ(ComputeFileSha256(path, c.limit, nullptr), expected) << c.name << " without callback";
  }
}

TEST(ComputeFileSha256, EmptyFileIsTheDigestOfEmptyInput) {
  test::TempDir dir;
  EXPECT_EQ(ComputeFileSha256(dir.Write("e", ""), 0, nullptr),
            u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

// Failure is told by an empty text. An empty file still gives 64 digits, so a caller can tell it
// from a file that could not be read.
TEST(ComputeFileSha256, NoDigestForMissingFilesAndFolders) {
  test::TempDir dir;
  EXPECT_EQ(ComputeFileSha256(dir.Join("missing.bin"), 0, nullptr), u"");
  EXPECT_EQ(ComputeFileSha256(dir.MakeFolder("folder"), 0, nullptr), u"");
  EXPECT_EQ(ComputeFileSha256(u"", 0, nullptr), u"");
}

TEST(ComputeFileSha256, DigestTextIsSixtyFourLowerHexDigits) {
  test::TempDir dir;
  const auto digest = ComputeFileSha256(dir.Write("f", "hello"), 0, nullptr);
  ASSERT_EQ(digest.size(), 64u);
  for (char16_t c : digest) EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'));
}

TEST(ComputeFileSha256, LargeFileStreamsInChunks) {
  test::TempDir dir;
  // That is 5243003 bytes: 80 full chunks of 65536 and a last one of 123.
  const auto bytes = test::PatternBytes(5 * 1024 * 1024 + 123, 3);
  Reports reports;
  EXPECT_EQ(ComputeFileSha256(dir.Write("big", bytes), 0,
                              [&](std::uint64_t d, std::uint64_t t) { reports.emplace_back(d, t); }, &RacingClock),
            ExpectedDigest(bytes));
  ASSERT_FALSE(reports.empty());
  const std::pair<std::uint64_t, std::uint64_t> last {bytes.size(), bytes.size()};
  EXPECT_EQ(reports.back(), last);
  // Strict growth also rules out a final report sent twice, once by the throttle and once at the
  // end.
  for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i].first, reports[i - 1].first);
}

TEST(FileHasher, OneHasherServesManyFilesAndTellsOutcomesApart) {
  // The buffer and digest state are reused: a file must never see what the
  // one before it left behind, a failed one included.
  test::TempDir dir;
  const auto big = test::PatternBytes(150000, 5);
  const auto small = test::PatternBytes(10, 6);
  const std::u16string bigPath = dir.Write("big", big);
  const std::u16string smallPath = dir.Write("small", small);
  using Outcome = FileDigest::Outcome;
  struct Step {
    std::u16string path;
    std::uint64_t limit;
    Outcome outcome;
    std::u16string digest;
    std::uint64_t size;
  };
  // The order matters: the short file follows the long one, where old buffer bytes would show, and
  // files are hashed again after each failure. With a limit of 70000 the digest covers only that
  // many bytes, while the size stays the file's full 150000.
  const Step steps[] = {
      {bigPath, 0, Outcome::kComplete, ExpectedDigest(big), big.size()},
      {smallPath, 0, Outcome::kComplete, ExpectedDigest(small), small.size()},
      {dir.Join("missing"), 0, Outcome::kCannotOpen, u"", 0},
      {bigPath, 70000, Outcome::kComplete, ExpectedDigest(big, 70000), big.size()},
      {dir.MakeFolder("folder"), 0, Outcome::kCannotOpen, u"", 0},
      {smallPath, 0, Outcome::kComplete, ExpectedDigest(small), small.size()},
  };
  FileHasher hasher;
  for (const Step& step : steps) {
    const FileDigest result = hasher.Hash(step.path, step.limit, nullptr);
    const std::string name = text::Utf16ToUtf8(step.path);
    EXPECT_EQ(result.outcome, step.outcome) << name;
    EXPECT_EQ(result.digest, step.digest) << name;
    EXPECT_EQ(result.size, step.size) << name;
  }
}

TEST(FileHasher, GivesAFileUpPartWayWhenAskedAndThenHashesOnAsBefore) {
  // Three reads of 64 KiB and a bit: given up before the third, the file ends
  // as a failed read with no digest; once the check says no, the same hasher
  // hashes the whole file again.
  test::TempDir dir;
  const auto bytes = test::PatternBytes(2 * kHashChunkSize + 10, 9);
  const std::u16string path = dir.Write("f", bytes);
  FileHasher hasher;
  int asked = 0;
  bool giveUp = true;
  // The check refers to the two locals, so clearing giveUp later changes its answer without
  // setting it again. It is asked once before each read and first says yes at the third, when
  // 131072 bytes are already in the digest state.
  hasher.SetGiveUpCheck([&] { return ++asked == 3 && giveUp; });
  const FileDigest givenUp = hasher.Hash(path, 0, nullptr);
  EXPECT_EQ(givenUp.outcome, FileDigest::Outcome::kReadFailed);
  EXPECT_EQ(givenUp.digest, u"");
  // One yes ends the file: the check is not asked again.
  EXPECT_EQ(asked, 3);
  giveUp = false;
  asked = 0;
  const FileDigest whole = hasher.Hash(path, 0, nullptr);
  EXPECT_EQ(whole.outcome, FileDigest::Outcome::kComplete);
  EXPECT_EQ(whole.digest, ExpectedDigest(bytes));
}

}  // namespace
}  // namespace orvex::verify
