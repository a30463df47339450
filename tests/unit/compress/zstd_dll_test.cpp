// The codec's DLL-loading path, with the stand-in libzstd.dll that the build
// places next to this test: the codec must find it in the application folder,
// resolve its functions and pass calls and results through unchanged.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "compress/stand_in_frames.h"
#include "compress/zstd_codec.h"

namespace orvex::compress {
namespace {

using test::kSizeNotRecorded;
using test::StandInFrame;

// First, so that the DLL is loaded by several threads racing for it.
TEST(ZstdDll, FirstUseFromManyThreads) {
  // The threads only add to this counter; it is checked once, after the joins, so every thread's
  // result is in it.
  std::atomic<int> failures {0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&failures] {
      const auto frame = StandInFrame(5, "hello");
      std::vector<std::uint8_t> out(5);
      std::size_t written = 0;
      // Evaluated left to right: out[0] is looked at only after five bytes are reported written.
      if (!IsAvailable() || !Decompress(frame, out, written) || written != 5 || out[0] != 'h') ++failures;
    });
  }
  // Joining must come before the test returns, since the threads hold a reference to failures and
  // destroying a joinable std::thread ends the program.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(ZstdDll, IsAvailable) { EXPECT_TRUE(IsAvailable()); }

TEST(ZstdDll, CompressCallsTheDll) {
  const std::string_view text = "hello";
  std::vector<std::uint8_t> frame {9, 9};
  ASSERT_TRUE(Compress({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 3, frame));
  // Equality means 13 bytes: 05, seven zero bytes, then the five letters. Real Zstandard output
  // starts with a magic number and would not match, and the earlier 9, 9 must be gone.
  EXPECT_EQ(frame, StandInFrame(5, "hello"));

  // The frame still holds those 13 bytes here and must shrink to the eight zero bytes of an empty
  // content's header.
  ASSERT_TRUE(Compress({}, 3, frame));
  EXPECT_EQ(frame, StandInFrame(0, ""));
}

struct SizeCase {
  const char* name;
  std::vector<std::uint8_t> frame;
  FrameSize expected;
  std::uint64_t size;
};

TEST(ZstdDll, FrameContentSize) {
  const SizeCase cases[] = {
      {"recorded size", StandInFrame(5, "hello"), FrameSize::kKnown, 5},
      {"recorded size 0", StandInFrame(0, ""), FrameSize::kKnown, 0},
      {"size not recorded", StandInFrame(kSizeNotRecorded, "hello"), FrameSize::kUnknown, 0},
      {"shorter than a header", {1, 2, 3}, FrameSize::kError, 0},
      {"no bytes", {}, FrameSize::kError, 0},
  };
  for (const SizeCase& c : cases) {
    // No case expects 99, so a call that leaves size untouched fails, also where the result is
    // kUnknown or kError.
    std::uint64_t size = 99;
    EXPECT_EQ(GetFrameContentSize(c.frame, size), c.expected) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
  }
}

struct DecompressCase {
  const char* name;
  std::vector<std::uint8_t> frame;
  // Bytes of room in the output, which may differ from the content's length: 4 for "hello" must
  // fail, 50 must succeed.
  std::size_t capacity;
  bool decodes;
  std::string_view content;
};

TEST(ZstdDll, Decompress) {
  const DecompressCase cases[] = {
      {"exact room", StandInFrame(5, "hello"), 5, true, "hello"},
      {"more room than needed", StandInFrame(5, "hello"), 50, true, "hello"},
      {"size not recorded", StandInFrame(kSizeNotRecorded, "hello"), 5, true, "hello"},
      {"empty content", StandInFrame(0, ""), 0, true, ""},
      {"output one byte too small", StandInFrame(5, "hello"), 4, false, ""},
      {"size not recorded, output too small", StandInFrame(kSizeNotRecorded, "hello"), 4, false, ""},
      {"recorded size wrong", StandInFrame(6, "hello"), 50, false, ""},
      {"shorter than a header", {1, 2, 3}, 50, false, ""},
      {"no bytes", {}, 50, false, ""},
  };
  for (const DecompressCase& c : cases) {
    std::vector<std::uint8_t> out(c.capacity, 0xee);
    // Larger than every capacity below, so a count that was never set shows up in both branches.
    std::size_t written = 12345;
    EXPECT_EQ(Decompress(c.frame, out, written), c.decodes) << c.name;
    if (c.decodes) {
      // Only the written bytes are compared; with room for 50, the 45 filler bytes after "hello"
      // are not examined.
      EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(out.data()), written), c.content) << c.name;
    } else {
      EXPECT_EQ(written, 0u) << c.name;
    }
  }
}

}  // namespace
}  // namespace orvex::compress
