// The codec over a linked libzstd: round trips, frames without a recorded
// content size, damaged frames and outputs that are too small.
#include <gtest/gtest.h>
#include <zstd.h>

#include <string>

#include "compress/zstd_codec.h"
#include "support/temp_dir.h"

namespace orvex::compress {
namespace {

std::vector<std::uint8_t> Repeated(std::string_view text, std::size_t times) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < times; ++i) bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

// A frame made with the streaming interface: the input is fed before the end
// is announced, so the encoder never learns the size and does not record it.
std::vector<std::uint8_t> StreamedFrame(std::span<const std::uint8_t> input, bool withChecksum) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  EXPECT_NE(context, nullptr);
  EXPECT_FALSE(ZSTD_isError(ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, withChecksum ? 1 : 0)));
  std::vector<std::uint8_t> frame(ZSTD_compressBound(input.size()) + 64);
  ZSTD_outBuffer out {frame.data(), frame.size(), 0};
  ZSTD_inBuffer in {input.data(), input.size(), 0};
  EXPECT_FALSE(ZSTD_isError(ZSTD_compressStream2(context, &out, &in, ZSTD_e_continue)));
  ZSTD_inBuffer none {nullptr, 0, 0};
  EXPECT_EQ(ZSTD_compressStream2(context, &out, &none, ZSTD_e_end), 0u);
  ZSTD_freeCCtx(context);
  frame.resize(out.pos);
  return frame;
}

struct RoundTrip {
  const char* name;
  std::vector<std::uint8_t> input;
  int level;
};

const RoundTrip kRoundTrips[] = {
    {"empty", {}, 3},
    {"one byte", {0x42}, 3},
    {"repetitive text", Repeated("integrity ", 5000), 3},
    {"repetitive text, fastest negative level", Repeated("integrity ", 5000), -5},
    {"repetitive text, level 19", Repeated("integrity ", 5000), 19},
    {"pattern bytes, 1 MiB + 7", test::PatternBytes((1u << 20) + 7, 5), 1},
    {"pattern bytes, 64 KiB, level 19", test::PatternBytes(1u << 16, 6), 19},
};

TEST(ZstdCodec, IsAvailable) { EXPECT_TRUE(IsAvailable()); }

TEST(ZstdCodec, RoundTripsWithTheSizeRecorded) {
  for (const RoundTrip& c : kRoundTrips) {
    std::vector<std::uint8_t> frame {1, 2, 3};  // replaced, not appended to
    ASSERT_TRUE(Compress(c.input, c.level, frame)) << c.name;
    std::uint64_t size = 99;
    ASSERT_EQ(GetFrameContentSize(frame, size), FrameSize::kKnown) << c.name;
    EXPECT_EQ(size, c.input.size()) << c.name;

    // Exactly the recorded size, and more room than needed.
    for (std::size_t spare : {0u, 100u}) {
      std::vector<std::uint8_t> out(c.input.size() + spare, 0xee);
      std::size_t written = 12345;
      ASSERT_TRUE(Decompress(frame, out, written)) << c.name;
      ASSERT_EQ(written, c.input.size()) << c.name;
      out.resize(written);
      EXPECT_TRUE(out == c.input) << c.name;
    }
  }
}

TEST(ZstdCodec, FramesWithoutARecordedSize) {
  for (const RoundTrip& c : kRoundTrips) {
    if (c.input.empty()) continue;  // an empty stream records its size anyway
    const auto frame = StreamedFrame(c.input, false);
    std::uint64_t size = 99;
    EXPECT_EQ(GetFrameContentSize(frame, size), FrameSize::kUnknown) << c.name;
    EXPECT_EQ(size, 0u) << c.name;

    std::vector<std::uint8_t> out(c.input.size() + 10);
    std::size_t written = 0;
    ASSERT_TRUE(Decompress(frame, out, written)) << c.name;
    out.resize(written);
    EXPECT_TRUE(out == c.input) << c.name;

    std::vector<std::uint8_t> tooSmall(c.input.size() - 1);
    written = 12345;
    EXPECT_FALSE(Decompress(frame, tooSmall, written)) << c.name;
    EXPECT_EQ(written, 0u) << c.name;
  }
}

TEST(ZstdCodec, OutputTooSmallFails) {
  const auto input = Repeated("integrity ", 100);
  std::vector<std::uint8_t> frame;
  ASSERT_TRUE(Compress(input, 3, frame));
  for (std::size_t capacity : {std::size_t {0}, std::size_t {1}, input.size() - 1}) {
    std::vector<std::uint8_t> out(capacity);
    std::size_t written = 12345;
    EXPECT_FALSE(Decompress(frame, out, written)) << "capacity " << capacity;
    EXPECT_EQ(written, 0u) << "capacity " << capacity;
  }
}

struct Damage {
  const char* name;
  void (*apply)(std::vector<std::uint8_t>& frame);
  bool headerUnreadable;  // GetFrameContentSize reports kError too
};

// Applied to a frame of 1000 bytes of text with a recorded size and a content
// checksum.
const Damage kDamages[] = {
    {"no bytes at all", [](auto& f) { f.clear(); }, true},
    {"three bytes", [](auto& f) { f.resize(3); }, true},
    {"wrong magic number", [](auto& f) { f[0] ^= 0x01; }, true},
    {"reserved header bit set", [](auto& f) { f[4] |= 0x08; }, true},
    {"last byte missing", [](auto& f) { f.pop_back(); }, false},
    {"cut in half", [](auto& f) { f.resize(f.size() / 2); }, false},
    {"a stray byte after the frame", [](auto& f) { f.push_back(0x00); }, false},
    {"checksum changed", [](auto& f) { f.back() ^= 0x40; }, false},
};

TEST(ZstdCodec, DamagedFramesFail) {
  const auto input = Repeated("integrity ", 100);
  // A recorded size and a checksum: the streaming interface with both set.
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ASSERT_NE(context, nullptr);
  ASSERT_FALSE(ZSTD_isError(ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1)));
  std::vector<std::uint8_t> intact(ZSTD_compressBound(input.size()));
  const std::size_t size = ZSTD_compress2(context, intact.data(), intact.size(), input.data(), input.size());
  ZSTD_freeCCtx(context);
  ASSERT_FALSE(ZSTD_isError(size));
  intact.resize(size);

  for (const Damage& d : kDamages) {
    auto frame = intact;
    d.apply(frame);
    std::uint64_t contentSize = 99;
    const FrameSize header = GetFrameContentSize(frame, contentSize);
    if (d.headerUnreadable) {
      EXPECT_EQ(header, FrameSize::kError) << d.name;
      EXPECT_EQ(contentSize, 0u) << d.name;
    }
    std::vector<std::uint8_t> out(input.size() + 100);
    std::size_t written = 12345;
    EXPECT_FALSE(Decompress(frame, out, written)) << d.name;
    EXPECT_EQ(written, 0u) << d.name;
  }
}

TEST(ZstdCodec, ChecksummedStreamedFrameDecodes) {
  const auto input = Repeated("integrity ", 100);
  const auto frame = StreamedFrame(input, true);
  std::vector<std::uint8_t> out(input.size());
  std::size_t written = 0;
  ASSERT_TRUE(Decompress(frame, out, written));
  EXPECT_EQ(written, input.size());
  EXPECT_TRUE(out == input);
}

}  // namespace
}  // namespace orvex::compress
