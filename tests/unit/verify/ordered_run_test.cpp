// The threaded run's contract: results in list order whatever the thread
// count, counters that add up, and failures that end the run cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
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
        sizes.push_back(size);
      } else {
        sizes.push_back(0);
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
  std::vector<std::size_t> sizes;  // 0 for a missing file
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

TEST_F(OrderedRunTest, AStopEndsTheRunAfterAFirstPartOfTheList) {
  constexpr std::size_t kAskedAfter = 100;
  struct Case {
    RunStop stop;
    std::size_t handedOver;
  };
  const Case cases[] = {{RunStop::kNow, kAskedAfter}, {RunStop::kAfterNext, kAskedAfter + 1}};
  for (const unsigned jobs : {1u, 3u}) {
    for (const Case& c : cases) {
      std::vector<std::u16string> paths;
      OrderedRunOptions options;
      options.jobs = jobs;
      options.stopRequested = [&] { return paths.size() >= kAskedAfter ? c.stop : RunStop::kNone; };
      VerifyInListOrder(list, dir.Text(), options, [&](FileResult&& r) { paths.push_back(r.relativePath); });
      ASSERT_EQ(paths.size(), c.handedOver) << "jobs " << jobs << ", stop " << static_cast<int>(c.stop);
      for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(paths[i], list.entries[i].relativePath);
    }
  }
}

TEST_F(OrderedRunTest, ByteProgressIsOnlyThatOfTheFileHandedOverNext) {
  for (const unsigned jobs : {1u, 4u}) {
    std::atomic<std::size_t> handedOver {0};
    std::mutex lock;
    std::vector<std::pair<std::size_t, std::uint64_t>> reports;  // results handed over by then, bytes total
    OrderedRunOptions options;
    options.jobs = jobs;
    options.nextFileProgress = [&](std::uint64_t, std::uint64_t total) {
      const std::lock_guard guard(lock);
      reports.emplace_back(handedOver.load(), total);
    };
    VerifyInListOrder(list, dir.Text(), options, [&](FileResult&&) { ++handedOver; });
    for (const auto& [index, total] : reports) {
      ASSERT_LT(index, sizes.size());
      EXPECT_EQ(total, sizes[index]) << "a report while entry " << index << " was awaited; jobs " << jobs;
    }
    // With several threads a small file may be hashed whole before its turn,
    // so only one thread is sure to report every file.
    if (jobs == 1) {
      std::size_t reported = 0;
      for (const std::size_t size : sizes) reported += size != 0;
      EXPECT_GE(reports.size(), reported) << "every file read reports at least its end";
    }
  }
}

TEST(OrderedRun, AStopGivesUpALargeFilePartWay) {
  // Sparse and large: hashed through, it would outlast the test.
  test::TempDir dir;
  dir.Write("big", "");
  std::filesystem::resize_file(dir.Path() / "big", 1ull << 34);
  dir.Write("small", "abc");
  HashList list;
  list.entries = {{u"big", u"00"}, {u"small", u"00"}};
  for (const unsigned jobs : {1u, 2u}) {
    std::atomic<std::uint64_t> lastDone {0};
    OrderedRunOptions options;
    options.jobs = jobs;
    options.nextFileProgress = [&](std::uint64_t done, std::uint64_t) { lastDone = done; };
    options.stopRequested = [&] { return lastDone.load() > 0 ? RunStop::kNow : RunStop::kNone; };
    int handedOver = 0;
    VerifyInListOrder(list, dir.Text(), options, [&](FileResult&&) { ++handedOver; });
    EXPECT_EQ(handedOver, 0) << "jobs " << jobs;
    EXPECT_GT(lastDone.load(), 0u) << "jobs " << jobs;
    EXPECT_LT(lastDone.load(), 1ull << 34) << "jobs " << jobs;
  }
}

// A source that gives the first `count` entries of a list, however many it
// says are to come, and tells how many it has given.
class CountingSource final : public EntrySource {
 public:
  CountingSource(const HashList& list, std::size_t count) : list_(list), count_(count) {}
  bool Next(HashListEntry& entry) override {
    if (given_ >= count_) return false;
    entry = list_.entries[given_];
    given_.fetch_add(1);
    return true;
  }
  std::size_t Expected() const override { return list_.entries.size(); }
  [[nodiscard]] std::size_t Given() const { return given_.load(); }

 private:
  const HashList& list_;
  const std::size_t count_;
  std::atomic<std::size_t> given_ {0};
};

// Entries are taken from the source only as threads get to them: the run holds
// a bounded number ahead of what it has handed over, whatever the list's length.
TEST_F(OrderedRunTest, EntriesAreTakenOnlyAsTheRunGetsToThem) {
  for (const unsigned jobs : {1u, 2u}) {
    CountingSource source(list, list.entries.size());
    OrderedRunOptions options;
    options.jobs = jobs;
    std::size_t handedOver = 0;
    std::size_t mostAhead = 0;
    VerifyInListOrder(source, 0, dir.Text(), options, [&](FileResult&& r) {
      EXPECT_EQ(r.relativePath, list.entries[handedOver].relativePath) << "jobs " << jobs;
      mostAhead = std::max(mostAhead, source.Given() - handedOver);
      ++handedOver;
    });
    EXPECT_EQ(handedOver, list.entries.size()) << "jobs " << jobs;
    // At most one result slot ring in the threads' hands and one taken for handing over.
    EXPECT_LE(mostAhead, jobs == 1 ? 1u : 2 * 64 * jobs) << "jobs " << jobs;
  }
}

// A source that runs dry before the count it gave (a list cut short
// meanwhile) ends the run after its last entry, on any number of threads.
TEST_F(OrderedRunTest, ASourceThatEndsEarlyEndsTheRun) {
  for (const unsigned jobs : {1u, 3u, 8u}) {
    CountingSource source(list, 10);
    OrderedRunOptions options;
    options.jobs = jobs;
    std::vector<std::u16string> paths;
    VerifyInListOrder(source, 0, dir.Text(), options, [&](FileResult&& r) { paths.push_back(r.relativePath); });
    ASSERT_EQ(paths.size(), 10u) << "jobs " << jobs;
    EXPECT_EQ(paths.back(), list.entries[9].relativePath) << "jobs " << jobs;
  }
}

// A gate that answers most entries without reading them (as a quick check
// does) lets threads take runs of entries: the order, each entry's one visit,
// the stops and the bound on entries taken ahead all hold as with reads.
TEST_F(OrderedRunTest, EntriesAGateAnswersUnreadKeepTheRunsContract) {
  constexpr std::size_t kAskedAfter = 300;
  for (const unsigned jobs : {1u, 2u, 7u}) {
    for (const RunStop stop : {RunStop::kNone, RunStop::kNow}) {
      CountingSource source(list, list.entries.size());
      std::vector<std::atomic<int>> visits(list.entries.size());
      std::vector<std::u16string> paths;
      std::size_t mostAhead = 0;
      OrderedRunOptions options;
      options.jobs = jobs;
      options.stopRequested = [&] { return paths.size() >= kAskedAfter ? stop : RunStop::kNone; };
      // Runs of unread entries with a read now and then.
      options.gate = [&](const HashListEntry& entry, std::size_t index, const EntryRead& read) {
        ++visits[index];
        if (index % 50 == 0) return read();
        FileResult unread;
        unread.relativePath = entry.relativePath;
        unread.contentRead = false;
        return unread;
      };
      VerifyInListOrder(source, 0, dir.Text(), options, [&](FileResult&& r) {
        EXPECT_EQ(r.relativePath, list.entries[paths.size()].relativePath);
        EXPECT_EQ(r.contentRead, paths.size() % 50 == 0);
        mostAhead = std::max(mostAhead, source.Given() - paths.size());
        paths.push_back(r.relativePath);
      });
      const std::string at = "jobs " + std::to_string(jobs) + ", stop " + std::to_string(static_cast<int>(stop));
      EXPECT_EQ(paths.size(), stop == RunStop::kNow ? kAskedAfter : list.entries.size()) << at;
      for (std::size_t i = 0; i < paths.size(); ++i) ASSERT_EQ(visits[i].load(), 1) << at << ", entry " << i;
      EXPECT_TRUE(std::all_of(visits.begin(), visits.end(), [](const std::atomic<int>& v) { return v.load() <= 1; }))
          << at;
      EXPECT_LE(mostAhead, jobs == 1 ? 1u : 2 * 64 * jobs) << at;
    }
  }
}

TEST(OrderedRun, AnEmptyListHandsOverNothing) {
  HashList empty;
  OrderedRunOptions options;
  options.jobs = 4;
  int calls = 0;
  VerifyInListOrder(empty, u".", options, [&](FileResult&&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace orvex::verify
