// The codec over libzstd, in both builds: round trips, frames without a
// recorded content size, damaged frames, and the piecewise decoder fed and
// drained in pieces of every size.
#include <gtest/gtest.h>
#include <zstd.h>

#include <algorithm>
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

struct Decoded {
  FrameDecoder::Status status = FrameDecoder::Status::kOk;
  std::vector<std::uint8_t> bytes;
  bool atFrameEnd = false;
  std::string reason;
};

// Feeds `frame` in pieces of `inPiece` bytes and drains it through an output
// of `outPiece` bytes, as a reader of a large entry does.
Decoded DecodePiecewise(std::span<const std::uint8_t> frame, std::size_t inPiece, std::size_t outPiece) {
  FrameDecoder decoder;
  Decoded result;
  EXPECT_TRUE(decoder.Reset());
  std::vector<std::uint8_t> out(outPiece);
  std::size_t offset = 0;
  do {
    const std::size_t take = std::min(inPiece, frame.size() - offset);
    std::span<const std::uint8_t> input = frame.subspan(offset, take);
    offset += take;
    std::size_t written = 0;
    do {
      result.status = decoder.Decode(input, out, written);
      if (result.status != FrameDecoder::Status::kOk) {
        result.reason = decoder.Reason();
        return result;
      }
      result.bytes.insert(result.bytes.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(written));
    } while (!input.empty() || written == out.size());
  } while (offset < frame.size());
  result.atFrameEnd = decoder.AtFrameEnd();
  return result;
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

TEST(ZstdCodec, RoundTripsWithTheSizeRecorded) {
  for (const RoundTrip& c : kRoundTrips) {
    std::vector<std::uint8_t> frame {1, 2, 3};  // replaced, not appended to
    ASSERT_TRUE(Compress(c.input, c.level, frame)) << c.name;
    std::uint64_t size = 99;
    ASSERT_EQ(GetFrameContentSize(frame, size), FrameSize::kKnown) << c.name;
    EXPECT_EQ(size, c.input.size()) << c.name;

    // Whole, byte by byte in, and through outputs smaller than a block.
    const std::size_t pieces[][2] = {{frame.size() + 1, c.input.size() + 1}, {1, 4096}, {777, 1000}};
    for (const auto& piece : pieces) {
      const Decoded decoded = DecodePiecewise(frame, piece[0], piece[1]);
      ASSERT_EQ(decoded.status, FrameDecoder::Status::kOk) << c.name << ": " << decoded.reason;
      EXPECT_TRUE(decoded.atFrameEnd) << c.name;
      EXPECT_TRUE(decoded.bytes == c.input) << c.name << " in pieces of " << piece[0] << "/" << piece[1];
    }
  }
}

TEST(ZstdCodec, FramesWithoutARecordedSize) {
  for (const RoundTrip& c : kRoundTrips) {
    if (c.input.empty()) continue;  // an empty stream records its size anyway
    for (bool checksum : {false, true}) {
      const auto frame = StreamedFrame(c.input, checksum);
      std::uint64_t size = 99;
      EXPECT_EQ(GetFrameContentSize(frame, size), FrameSize::kUnknown) << c.name;
      EXPECT_EQ(size, 0u) << c.name;
      const Decoded decoded = DecodePiecewise(frame, 4096, 65536);
      ASSERT_EQ(decoded.status, FrameDecoder::Status::kOk) << c.name;
      EXPECT_TRUE(decoded.atFrameEnd) << c.name;
      EXPECT_TRUE(decoded.bytes == c.input) << c.name;
    }
  }
}

TEST(ZstdCodec, FramesOneAfterAnotherDecodeAsOne) {
  const auto first = Repeated("first ", 300);
  const auto second = Repeated("second ", 300);
  std::vector<std::uint8_t> frames;
  std::vector<std::uint8_t> frame;
  ASSERT_TRUE(Compress(first, 3, frame));
  frames = frame;
  ASSERT_TRUE(Compress(second, 3, frame));
  frames.insert(frames.end(), frame.begin(), frame.end());
  const Decoded decoded = DecodePiecewise(frames, 10, 100);
  ASSERT_EQ(decoded.status, FrameDecoder::Status::kOk);
  EXPECT_TRUE(decoded.atFrameEnd);
  auto both = first;
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_TRUE(decoded.bytes == both);
}

struct Damage {
  const char* name;
  void (*apply)(std::vector<std::uint8_t>& frame);
  bool headerUnreadable;  // GetFrameContentSize reports kError too
  bool reportedDamaged;   // Decode says kDamaged; otherwise the frame just never ends
};

// Applied to a frame of 1000 bytes of text with a recorded size and a content
// checksum.
const Damage kDamages[] = {
    {"three bytes", [](auto& f) { f.resize(3); }, true, false},
    {"wrong magic number", [](auto& f) { f[0] ^= 0x01; }, true, true},
    {"reserved header bit set", [](auto& f) { f[4] |= 0x08; }, true, true},
    {"last byte missing", [](auto& f) { f.pop_back(); }, false, false},
    {"cut in half", [](auto& f) { f.resize(f.size() / 2); }, false, false},
    {"a stray byte after the frame", [](auto& f) { f.push_back(0x00); }, false, false},
    {"checksum changed", [](auto& f) { f.back() ^= 0x40; }, false, true},
};

TEST(ZstdCodec, DamagedFramesNeverDecodeWhole) {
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
    for (std::size_t inPiece : {std::size_t {1}, frame.size()}) {
      const Decoded decoded = DecodePiecewise(frame, inPiece, 4096);
      if (d.reportedDamaged) {
        EXPECT_EQ(decoded.status, FrameDecoder::Status::kDamaged) << d.name;
        EXPECT_NE(decoded.reason, "") << d.name;
      } else {
        EXPECT_TRUE(decoded.status == FrameDecoder::Status::kDamaged || !decoded.atFrameEnd) << d.name;
      }
    }
  }
}

TEST(ZstdCodec, AWindowBeyondTheLimitCannotBeDecoded) {
  // A frame header announcing a 2 GiB window (exponent 31): sound, but more
  // than a decoder gives any frame by default.
  const std::vector<std::uint8_t> header {0x28, 0xB5, 0x2F, 0xFD, 0x00, (31 - 10) << 3};
  const Decoded decoded = DecodePiecewise(header, header.size(), 4096);
  EXPECT_EQ(decoded.status, FrameDecoder::Status::kUndecodable);
  EXPECT_NE(decoded.reason, "");
}

TEST(ZstdCodec, ResetForgetsAFrameInProgress) {
  const auto input = Repeated("integrity ", 1000);
  std::vector<std::uint8_t> frame;
  ASSERT_TRUE(Compress(input, 3, frame));
  FrameDecoder decoder;
  ASSERT_TRUE(decoder.Reset());
  std::vector<std::uint8_t> out(input.size());
  std::span<const std::uint8_t> half = std::span(frame).first(frame.size() / 2);
  std::size_t written = 0;
  ASSERT_EQ(decoder.Decode(half, out, written), FrameDecoder::Status::kOk);
  ASSERT_TRUE(decoder.Reset());
  std::span<const std::uint8_t> whole = frame;
  ASSERT_EQ(decoder.Decode(whole, out, written), FrameDecoder::Status::kOk);
  EXPECT_TRUE(decoder.AtFrameEnd());
  EXPECT_EQ(written, input.size());
}

}  // namespace
}  // namespace orvex::compress
