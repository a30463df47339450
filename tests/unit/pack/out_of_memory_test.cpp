// Running out of memory while a pack opens or an entry decodes is a failed
// open or read, never a crash. This binary replaces the global operator new so
// that allocations fail on demand, then sweeps the point of failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "pack/entry_stream.h"
#include "pack/pack_archive.h"
#include "pack/pack_crypto.h"
#include "pack/pack_writer.h"
#include "pack_bytes.h"
#include "support/temp_dir.h"

namespace {

// Allocations left before operator new throws; negative: no limit.
long allocationsLeft = -1;
// The largest single allocation since it was last reset.
std::size_t largestAllocation = 0;

void* Allocate(std::size_t size) {
  largestAllocation = std::max(largestAllocation, size);
  if (allocationsLeft == 0) throw std::bad_alloc();
  if (allocationsLeft > 0) --allocationsLeft;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

// Runs `call` with at most `budget` allocations allowed; an exception that
// escapes it is a test failure.
template <typename Call>
bool WithBudget(long budget, Call call) {
  allocationsLeft = budget;
  try {
    const bool result = call();
    allocationsLeft = -1;
    return result;
  } catch (const std::bad_alloc&) {
    allocationsLeft = -1;
    ADD_FAILURE() << "std::bad_alloc escaped with a budget of " << budget << " allocations";
    return false;
  }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace orvex::pack {
namespace {

using test::Bytes;

constexpr long kMaxSweep = 400;

// Opens and reads `name` with every allocation budget from 0 up to the first
// that lets both succeed: each attempt fails cleanly or succeeds, and the
// archive stays usable after a failed read.
void SweepOpenAndRead(const std::u16string& path, const std::u16string& password, const std::u16string& name,
                      const Bytes& expected) {
  bool opened = false;
  for (long budget = 0; budget < kMaxSweep && !opened; ++budget) {
    PackArchive archive;
    opened = WithBudget(budget, [&] { return archive.Open(path, password); });
    if (!opened) {
      EXPECT_FALSE(archive.IsOpen()) << "budget " << budget;
      EXPECT_TRUE(archive.Entries().empty()) << "budget " << budget;
    }
  }
  ASSERT_TRUE(opened);

  PackArchive archive;
  ASSERT_TRUE(archive.Open(path, password));
  bool read = false;
  for (long budget = 0; budget < kMaxSweep && !read; ++budget) {
    std::vector<std::uint8_t> out;
    read = WithBudget(budget, [&] { return archive.ReadFile(name, out); });
    EXPECT_TRUE(archive.IsOpen());
  }
  ASSERT_TRUE(read);
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(archive.ReadFile(name, out));
  EXPECT_EQ(out, expected);
}

Bytes Build(PackWriteOptions options, const Bytes& content, bool compress) {
  PackWriter writer(options);
  writer.Add({.name = u"entry.bin", .content = content, .compress = compress});
  writer.Add({.name = u"other.txt", .content = test::Ascii("other")});
  Bytes bytes;
  EXPECT_TRUE(writer.Build(bytes)) << writer.Error();
  return bytes;
}

TEST(PackOutOfMemoryTest, OpenAndReadFailCleanly) {
  orvex::test::TempDir dir;
  const Bytes content = orvex::test::PatternBytes(5000, 6);
  SweepOpenAndRead(dir.Write("v1.qpk", Build({.version = 1, .flags = kFlagEncrypted, .password = u"pw"}, content, true)),
                   u"pw", u"entry.bin", content);
  SweepOpenAndRead(dir.Write("v3.qpk", Build({.version = 3}, content, true)), u"", u"ENTRY.BIN", content);
  // One PBKDF2 for the writer and one per open: the sweep opens once, after
  // which only reads (GCM, keystream, decompression) meet the failures.
  const Bytes pack = Build({.version = 3, .flags = kFlagEncrypted | kFlagDataKeystream | kFlagIndexEncrypted,
                            .password = u"pw"},
                           content, true);
  const std::u16string path = dir.Write("v3e.qpk", pack);
  PackArchive archive;
  ASSERT_TRUE(archive.Open(path, u"pw"));
  const std::u16string name = u"entry.bin";  // built before the budget applies
  bool read = false;
  for (long budget = 0; budget < kMaxSweep && !read; ++budget) {
    std::vector<std::uint8_t> out;
    read = WithBudget(budget, [&] { return archive.ReadFile(name, out); });
  }
  EXPECT_TRUE(read);
}

// A 16 MiB entry streams through buffers of the reader's chunk size: nothing
// is allocated in proportion to the entry (a whole-entry decode would take a
// 16 MiB buffer).
TEST(PackOutOfMemoryTest, StreamingTakesTheSameMemoryWhateverTheEntrySize) {
  orvex::test::TempDir dir;
  const Bytes content(16u << 20, 0x00);
  const struct {
    const char* what;
    PackWriteOptions options;
    bool compress;
  } cases[] = {
      {"stored", {.version = 3}, false},
      {"compressed", {.version = 3}, true},
      {"encrypted v1, compressed", {.version = 1, .flags = kFlagEncrypted, .password = u"pw"}, true},
      {"encrypted v3 with keystream, compressed",
       {.version = 3, .flags = kFlagEncrypted | kFlagDataKeystream, .password = u"pw"}, true},
  };
  for (const auto& c : cases) {
    const std::u16string path = dir.Write(std::string(c.what) + ".qpk", Build(c.options, content, c.compress));
    PackArchive archive;
    ASSERT_TRUE(archive.Open(path, c.options.password)) << c.what;
    largestAllocation = 0;
    EntryStream stream;
    ASSERT_EQ(archive.OpenEntry(u"entry.bin", stream), PackArchive::EntryOpen::kOpened) << c.what;
    std::uint64_t total = 0;
    for (;;) {
      std::span<const std::uint8_t> piece;
      ASSERT_TRUE(stream.Next(piece)) << c.what << ": " << stream.Reason();
      if (piece.empty()) break;
      total += piece.size();
    }
    EXPECT_EQ(total, content.size()) << c.what;
    EXPECT_LE(largestAllocation, std::size_t {4} << 20) << c.what;
  }
}

TEST(PackOutOfMemoryTest, KeystreamFailsWhenABlockCannotBeComputed) {
  const crypto::AesKey key {};
  const crypto::GcmNonce nonce {};
  Bytes data(100, 0x5A);
  EXPECT_FALSE(WithBudget(0, [&] { return KeystreamXor(key, nonce, data); }));
  Bytes empty;
  EXPECT_TRUE(WithBudget(0, [&] { return KeystreamXor(key, nonce, empty); })) << "no block for 0 bytes";
}

}  // namespace
}  // namespace orvex::pack
