// Batches of writes, the same in every build: work spread over threads, and
// writers begun through held folders and committed together, each on its own
// (a failed one takes nothing of the others with it), with the folders made
// for failed writes taken back.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_write.h"
#include "platform/work_spread.h"
#include "support/temp_dir.h"

namespace orvex::platform {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Tree(const fs::path& root) {
  std::set<std::string> names;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    names.insert(item.path().lexically_relative(root).generic_string() + (item.is_directory() ? "/" : ""));
  }
  return names;
}

// One pool serves every step, whatever each asks for.
TEST(WorkPool, EveryPieceOnceWhateverTheThreads) {
  struct Row {
    std::size_t count;
    unsigned threads;
  };
  const Row rows[] = {{0, 1}, {0, 4}, {1, 1}, {1, 8}, {7, 1}, {7, 2}, {7, 7}, {100, 3}, {3, 100}, {100, 3}};
  WorkPool pool;
  for (const Row& row : rows) {
    std::vector<std::atomic<int>> done(row.count);
    pool.Spread(row.count, row.threads, [&](std::size_t i) { ++done[i]; });
    for (std::size_t i = 0; i < row.count; ++i) {
      EXPECT_EQ(done[i].load(), 1) << row.count << " pieces on " << row.threads << " threads, piece " << i;
    }
  }
  EXPECT_EQ(pool.Threads(), 7u) << "as many threads as the widest step, each made once";
}

TEST(WorkPool, AFailureComesBackToTheCaller) {
  WorkPool pool;
  for (const unsigned threads : {1u, 3u, 3u}) {
    std::atomic<int> started {0};
    EXPECT_THROW(pool.Spread(50, threads,
                            [&](std::size_t i) {
                              ++started;
                              if (i == 2) throw std::runtime_error("piece 2");
                            }),
                 std::runtime_error)
        << threads;
    // One thread stops at once; with several, the others may take pieces
    // before the failure is seen, so only its coming back is sure.
    if (threads == 1) {
      EXPECT_EQ(started.load(), 3) << "no further piece is started";
    }
  }
}

// Three writes into folders made on the way, the middle one given up: the
// other two are in place, its folder is taken back, no temporary file stays.
TEST(CommitTogether, EachWriterOnItsOwn) {
  test::TempDir dir;
  dir.MakeFolder("top");
  dir.Write("top/old.txt", "old");
  HeldFolders held;
  const std::vector<std::vector<std::u16string>> ways = {
      {u"a", u"deep", u"one.txt"}, {u"b", u"two.txt"}, {u"a", u"deep", u"three.txt"}, {u"old.txt"}};
  std::vector<std::unique_ptr<AtomicFileWriter>> writers;
  for (const auto& way : ways) {
    writers.push_back(std::make_unique<AtomicFileWriter>());
    ASSERT_TRUE(writers.back()->BeginBelow(dir.Join("top"), way, held));
    const std::string text = "new " + std::to_string(writers.size());
    ASSERT_TRUE(writers.back()->Append({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
    writers.back()->StartFlush();
  }
  writers[1].reset();  // given up: its temporary file goes, its folder waits
  AtomicFileWriter never;  // never begun: cannot commit
  WorkPool pool;
  const std::vector<AtomicFileWriter*> batch = {writers[0].get(), &never, writers[2].get(), writers[3].get()};
  const AtomicFileWriter::Committed committed = AtomicFileWriter::CommitTogether(batch, pool, 2);
  EXPECT_EQ(committed.each, (std::vector<bool> {true, false, true, true}));
  EXPECT_FALSE(committed.givenUp);
  held.RemoveEmptyMadeFolders();
  EXPECT_EQ(Tree(dir.Path() / "top"),
            (std::set<std::string> {"a/", "a/deep/", "a/deep/one.txt", "a/deep/three.txt", "old.txt"}));
  EXPECT_EQ(dir.Read("top/a/deep/one.txt"), "new 1");
  EXPECT_EQ(dir.Read("top/a/deep/three.txt"), "new 3");
  EXPECT_EQ(dir.Read("top/old.txt"), "new 4");

  // The held folders serve a later batch, and a folder taken back is made again.
  AtomicFileWriter again;
  ASSERT_TRUE(again.BeginBelow(dir.Join("top"), std::vector<std::u16string> {u"b", u"two.txt"}, held));
  ASSERT_TRUE(again.Append({reinterpret_cast<const std::uint8_t*>("two"), 3}));
  EXPECT_TRUE(again.Commit());
  held.RemoveEmptyMadeFolders();
  EXPECT_EQ(dir.Read("top/b/two.txt"), "two");
}

// An interrupt seen once the bytes are flushed gives the batch up whole: no
// target is replaced, and no temporary file or made folder stays.
TEST(CommitTogether, GivenUpBeforeTheFirstReplacement) {
  test::TempDir dir;
  dir.Write("top/old.txt", "old");
  HeldFolders held;
  const std::vector<std::vector<std::u16string>> ways = {{u"old.txt"}, {u"new", u"one.txt"}};
  std::vector<std::unique_ptr<AtomicFileWriter>> writers;
  std::vector<AtomicFileWriter*> batch;
  for (const auto& way : ways) {
    writers.push_back(std::make_unique<AtomicFileWriter>());
    ASSERT_TRUE(writers.back()->BeginBelow(dir.Join("top"), way, held));
    ASSERT_TRUE(writers.back()->Append({reinterpret_cast<const std::uint8_t*>("new"), 3}));
    batch.push_back(writers.back().get());
  }
  const std::atomic<bool> interrupted {true};
  WorkPool pool;
  const AtomicFileWriter::Committed committed = AtomicFileWriter::CommitTogether(batch, pool, 2, &interrupted);
  EXPECT_TRUE(committed.givenUp);
  EXPECT_EQ(committed.each, (std::vector<bool> {false, false}));
  held.RemoveEmptyMadeFolders();
  EXPECT_EQ(Tree(dir.Path() / "top"), (std::set<std::string> {"old.txt"}));
  EXPECT_EQ(dir.Read("top/old.txt"), "old");
}

}  // namespace
}  // namespace orvex::platform
