// The threaded run's contract: results in list order whatever the thread
// count, counters that add up, and failures that end the run cleanly.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "text/utf.h"
#include "verify/digest_oracle.h"
#include "verify/ordered_run.h"

namespace orvex::verify {
namespace {

class OrderedRunTest : public testing::Test {
 protected:
  // Sizes vary so that threads finish out of order; every third file is missing.
  void SetUp() override {
    for (int i = 0; i < 500; ++i) {
      const std::u16string name = u"f" + text::Ascii(std::to_string(i));
      const std::size_t size = static_cast<std::size_t>((i * 7919) % 90000);
      if (i % 3 != 0) {
        const std::vector<std::uint8_t> bytes = test::PatternBytes(size, static_cast<std::uint8_t>(i));
        dir.Write("f" + std::to_string(i), bytes);
        bytesListed += size;
        list.entries.push_back({name, ExpectedDigest(bytes)});
      } else {
        list.entries.push_back({name, u"00"});
      }
    }
  }
  std::vector<std::u16string> PathsInHandOverOrder(const OrderedRunOptions& options) {
    std::vector<std::u16string> paths;
    VerifyInListOrder(list, dir.Text(), options, [&](FileResult&& r) {
      EXPECT_EQ(r.IsOk(), r.expectedDigest != u"00") << text::Utf16ToUtf8(r.relativePath);
      paths.push_back(r.relativePath);
    });
    return paths;
  }

  test::TempDir dir;
  HashList list;
  std::uint64_t bytesListed = 0;
};

TEST_F(OrderedRunTest, ResultsComeInListOrderWithCountersThatAddUp) {
  std::vector<std::u16string> listed;
  for (const HashListEntry& e : list.entries) listed.push_back(e.relativePath);
  for (const unsigned jobs : {1u, 2u, 7u, 600u}) {
    RunCounters counters;
    int pulses = 0;
    OrderedRunOptions options;
    options.jobs = jobs;
    options.counters = &counters;
    options.onPulse = [&pulses] { ++pulses; };
    EXPECT_EQ(PathsInHandOverOrder(options), listed) << "jobs " << jobs;
    EXPECT_EQ(counters.filesDone.load(), list.entries.size()) << "jobs " << jobs;
    EXPECT_EQ(counters.bytesHashed.load(), bytesListed) << "jobs " << jobs;
    EXPECT_GT(pulses, 0) << "jobs " << jobs;
  }
}

TEST_F(OrderedRunTest, AFailingSinkEndsTheRunAndIsReported) {
  for (const unsigned jobs : {1u, 3u}) {
    OrderedRunOptions options;
    options.jobs = jobs;
    std::size_t handedOver = 0;
    EXPECT_THROW(VerifyInListOrder(list, dir.Text(), options,
                                   [&](FileResult&&) {
                                     if (++handedOver == 200) throw std::runtime_error("sink failed");
                                   }),
                 std::runtime_error)
        << "jobs " << jobs;
    EXPECT_EQ(handedOver, 200u) << "nothing is handed over after the failure; jobs " << jobs;
  }
}

// A cancel (an interrupt on the console) set from the sink: nothing more is
// handed over, and the run returns.
TEST_F(OrderedRunTest, ACancelStopsTheHandOver) {
  for (const unsigned jobs : {1u, 3u}) {
    std::atomic<bool> cancel {false};
    OrderedRunOptions options;
    options.jobs = jobs;
    options.cancel = &cancel;
    std::size_t handedOver = 0;
    VerifyInListOrder(list, dir.Text(), options, [&](FileResult&&) {
      if (++handedOver == 100) cancel = true;
    });
    EXPECT_EQ(handedOver, 100u) << "jobs " << jobs;
  }
}

TEST(OrderedRun, AnEmptyListHandsOverNothing) {
  HashList empty;
  OrderedRunOptions options;
  options.jobs = 4;
  int calls = 0;
  VerifyInListOrder(empty, u".", options, [&](FileResult&&) { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_GE(DefaultJobCount(), 1u);
}

}  // namespace
}  // namespace orvex::verify
