// Entries decoded piece by piece: every protection and compression, sizes on
// both sides of the reader's 1 MiB chunk, damage in the middle of an entry,
// and frames this build will not decode, told apart from damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "pack/crc32.h"
#include "pack/entry_stream.h"
#include "pack/pack_archive.h"
#include "pack/pack_format.h"
#include "pack/pack_writer.h"
#include "pack_bytes.h"
#include "support/temp_dir.h"

namespace orvex::pack {
namespace {

using test::Bytes;

constexpr std::size_t kMiB = 1 << 20;

// Bytes that Zstandard cannot shrink much, so that a compressed entry spans
// several of the reader's chunks too.
Bytes Noise(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  for (std::uint8_t& b : bytes) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return bytes;
}

struct Drained {
  bool ended = false;
  Bytes bytes;
  std::size_t largestPiece = 0;
};

Drained Drain(EntryStream& stream) {
  Drained result;
  for (;;) {
    std::span<const std::uint8_t> piece;
    if (!stream.Next(piece)) return result;
    if (piece.empty()) {
      result.ended = true;
      return result;
    }
    result.largestPiece = std::max(result.largestPiece, piece.size());
    result.bytes.insert(result.bytes.end(), piece.begin(), piece.end());
  }
}

struct Content {
  const char* name;
  Bytes bytes;
};

const std::vector<Content>& Contents() {
  static const std::vector<Content> contents = {
      {"empty.bin", {}},
      {"one.bin", {0x42}},
      {"block-less-one.bin", Noise(15, 1)},
      {"chunk.bin", Noise(kMiB, 2)},
      {"chunk-and-one.bin", Noise(kMiB + 1, 3)},
      {"chunks.bin", Noise(3 * kMiB + 5, 4)},
      {"zeros.bin", Bytes(5 * kMiB + 17, 0)},  // a tiny frame that grows 5 MiB
  };
  return contents;
}

struct Protection {
  const char* what;
  PackWriteOptions options;
};

class EntryStreamTest : public testing::TestWithParam<Protection> {
 protected:
  std::u16string Build(bool compress) {
    const Protection& p = GetParam();
    PackWriter writer(p.options);
    for (const Content& c : Contents()) {
      writer.Add({.name = std::u16string(c.name, c.name + std::char_traits<char>::length(c.name)),
                  .content = c.bytes, .compress = compress});
    }
    Bytes bytes;
    EXPECT_TRUE(writer.Build(bytes)) << writer.Error();
    return dir.Write(std::string(compress ? "z" : "s") + ".qpk", bytes);
  }
  orvex::test::TempDir dir;
};

// Every entry comes back whole in bounded pieces; then one byte of the
// largest entry's stored bytes, changed in the middle, leaves no end reported
// and says the entry is damaged. (One test: each open of a protected pack
// derives its keys, which is slow.)
TEST_P(EntryStreamTest, EntriesComeBackWholeAndDamageNeverReachesTheEnd) {
  const Protection& p = GetParam();
  for (bool compress : {false, true}) {
    PackArchive archive;
    ASSERT_TRUE(archive.Open(Build(compress), p.options.password)) << p.what;
    for (const Content& c : Contents()) {
      const std::string what = std::string(p.what) + (compress ? ", compressed: " : ", stored: ") + c.name;
      EntryStream stream;
      const std::u16string name(c.name, c.name + std::char_traits<char>::length(c.name));
      ASSERT_EQ(archive.OpenEntry(name, stream), PackArchive::EntryOpen::kOpened) << what;
      EXPECT_GE(stream.SizeHint(), c.bytes.size()) << what;
      const Drained drained = Drain(stream);
      ASSERT_TRUE(drained.ended) << what << ": " << stream.Reason();
      EXPECT_TRUE(drained.bytes == c.bytes) << what;
      EXPECT_LE(drained.largestPiece, kMiB) << what;
      // The whole-entry read agrees.
      std::vector<std::uint8_t> whole;
      EXPECT_TRUE(archive.ReadFile(name, whole)) << what;
      EXPECT_TRUE(whole == c.bytes) << what;
    }
    EntryStream missing;
    EXPECT_EQ(archive.OpenEntry(u"no-such.bin", missing), PackArchive::EntryOpen::kMissing);

    const std::vector<PackEntry> entries = archive.Entries();
    archive.Close();
    const auto chunks = std::find_if(entries.begin(), entries.end(), [](const PackEntry& e) {
      return e.name == u"chunks.bin";
    });
    ASSERT_NE(chunks, entries.end());
    std::string bytes = dir.Read(compress ? "z.qpk" : "s.qpk");
    bytes[static_cast<std::size_t>(chunks->dataOffset + chunks->storedSize / 2)] ^= 0x10;
    const std::u16string damaged = dir.Write(compress ? "z-damaged.qpk" : "s-damaged.qpk", bytes);
    // A whole-file MAC refuses the pack itself.
    if ((p.options.flags & kFlagFileMac) != 0) {
      EXPECT_FALSE(archive.Open(damaged, p.options.password)) << p.what;
      continue;
    }
    ASSERT_TRUE(archive.Open(damaged, p.options.password)) << p.what;
    EntryStream stream;
    ASSERT_EQ(archive.OpenEntry(u"chunks.bin", stream), PackArchive::EntryOpen::kOpened) << p.what;
    EXPECT_FALSE(Drain(stream).ended) << p.what << (compress ? ", compressed" : ", stored");
    EXPECT_EQ(stream.GetFailure(), EntryStream::Failure::kDamaged) << p.what;
    EXPECT_EQ(stream.Reason(), "the pack entry is damaged") << p.what;
  }
}

const Protection kProtections[] = {
    {"plain v1", {.version = 1}},
    {"plain v3", {.version = 3}},
    {"v1 CBC", {.version = 1, .flags = kFlagEncrypted, .password = u"pw"}},
    {"v2 CBC", {.version = 2, .flags = kFlagEncrypted | kFlagIndexEncrypted, .password = u"pw"}},
    {"v3 GCM and keystream", {.version = 3, .flags = kFlagEncrypted | kFlagDataKeystream, .password = u"pw"}},
    {"v3 GCM with file MAC", {.version = 3, .flags = kFlagEncrypted | kFlagFileMac, .password = u"pw"}},
};

INSTANTIATE_TEST_SUITE_P(Protections, EntryStreamTest, testing::ValuesIn(kProtections),
                         [](const testing::TestParamInfo<Protection>& row) {
                           std::string name;
                           for (const char* c = row.param.what; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c)) != 0) name += *c;
                           }
                           return name;
                         });

class EntryStreamFrames : public testing::Test {
 protected:
  // One compressed entry of a hand-made plain pack.
  EntryStream& Open(const Bytes& stored, std::uint64_t contentSize, std::uint32_t crc) {
    const Bytes bytes = test::BuildPlainPack(
        {.version = 3,
         .entries = {{.name = u"z", .stored = stored, .contentSize = contentSize, .crc = crc, .compression = 1}}});
    EXPECT_TRUE(archive.Open(dir.Write("f" + std::to_string(files++) + ".qpk", bytes), u""));
    EXPECT_EQ(archive.OpenEntry(u"z", stream), PackArchive::EntryOpen::kOpened);
    return stream;
  }
  orvex::test::TempDir dir;
  PackArchive archive;
  EntryStream stream;
  int files = 0;
};

TEST_F(EntryStreamFrames, AWindowBeyondTheDecodersLimitIsNotCalledDamage) {
  // A sound frame header: an 8-byte content size, and a window of 2 GiB,
  // more than any decoder here allows. The content exceeds the reader's
  // output chunk, so the decoder needs its window.
  const Bytes content = Noise(2 * kMiB, 9);
  Bytes frame {0x28, 0xB5, 0x2F, 0xFD, 0xC0, (31 - 10) << 3};
  test::PutU64(frame, content.size());
  // The raw blocks of a hand-made frame follow its 13-byte header.
  const Bytes blocks = test::ZstdRawFrame(content);
  frame.insert(frame.end(), blocks.begin() + 13, blocks.end());
  EXPECT_FALSE(Drain(Open(frame, content.size(), Crc32(content))).ended);
  EXPECT_EQ(stream.GetFailure(), EntryStream::Failure::kUndecodable);
  EXPECT_EQ(stream.Reason().rfind("compressed entries cannot be decoded: ", 0), 0u) << stream.Reason();
}

TEST_F(EntryStreamFrames, CutAndOverlongFramesAreDamaged) {
  const Bytes content = Noise(300000, 5);
  Bytes whole = test::ZstdRawFrame(content);
  const struct {
    const char* what;
    Bytes stored;
    std::uint64_t contentSize;
  } cases[] = {
      {"cut in its last block", Bytes(whole.begin(), whole.end() - 10), content.size()},
      {"cut after its first block", Bytes(whole.begin(), whole.begin() + 131072 + 20), content.size()},
      {"more content than recorded", test::ZstdRawFrame(content, true, content.size() - 1), content.size() - 1},
  };
  for (const auto& c : cases) {
    stream.Close();
    archive.Close();
    EXPECT_FALSE(Drain(Open(c.stored, c.contentSize, Crc32(content))).ended) << c.what;
    EXPECT_EQ(stream.GetFailure(), EntryStream::Failure::kDamaged) << c.what;
  }
}

}  // namespace
}  // namespace orvex::pack
