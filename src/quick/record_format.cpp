// The record's byte layout, little-endian throughout:
//   "ORVXQREC", u32 format, then three texts (u32 byte count, UTF-16LE): the
//   program version, the base folder, the list; u64 entry count, the entries
//   (72 bytes each), and the SHA-256 of every byte before it.
#include "quick/record_format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

#include "crypto/sha256.h"

#ifndef ORVEX_VERSION_TEXT
#error "ORVEX_VERSION_TEXT is set by the build"
#endif

namespace orvex::quick {
namespace {

// Turns a QuickRecord into bytes and back, and makes the keys that tie a record entry to a list
// entry. EncodeRecord appends each field through Writer and ends with a digest of what it wrote.
// ParseRecord checks that digest first, then walks the same fields in the same order through
// Reader. Nothing in the bytes names a field, so the writing and reading sides must change
// together.
constexpr std::array<std::uint8_t, 8> kMagic = {'O', 'R', 'V', 'X', 'Q', 'R', 'E', 'C'};
// Raise this with any change of the layout: fields are found by position alone, and ParseRecord
// stops here before it reads entries laid out differently.
constexpr std::uint32_t kFormat = 1;
// A path of Windows' longest form, in bytes; anything longer is no record.
constexpr std::uint32_t kMaxTextBytes = 2 * 32768;

std::u16string ProgramVersion() {
  const std::string_view version = ORVEX_VERSION_TEXT;
  return std::u16string(version.begin(), version.end());
}

// The first 8 bytes of the SHA-256 of `parts` in turn; never 0. `stream` is
// begun anew: one stream serves an entry's keys.
std::uint64_t KeyOf(crypto::Sha256Stream& stream, std::initializer_list<std::span<const std::uint8_t>> parts) {
  crypto::Sha256Digest digest {};
  bool ok = stream.Restart();
  for (const std::span<const std::uint8_t> part : parts) ok = ok && stream.Update(part);
  if (!ok || !stream.Finish(digest)) return 1;
  std::uint64_t key = 0;
  std::memcpy(&key, digest.data(), sizeof key);
  // 0 marks an empty slot (RecordEntry::Empty), so a key that comes out as 0 becomes 1.
  return key == 0 ? 1 : key;
}

// The view borrows the string's memory: it must not outlive `text` or a change to it.
std::span<const std::uint8_t> BytesOf(const std::u16string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size() * sizeof(char16_t)};
}

// Appends to a vector the caller owns, so EncodeRecord can hash the bytes written so far and then
// add the digest through the same writer. Raw's input must not point into that vector, since the
// resize may move its storage before the copy.
class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
  void Raw(std::span<const std::uint8_t> bytes) {
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (bytes.empty()) return;
    const std::size_t at = out_.size();
    out_.resize(at + bytes.size());
    std::memcpy(out_.data() + at, bytes.data(), bytes.size());
  }
  void U64(std::uint64_t value) { Little<8>(value); }
  void U32(std::uint32_t value) { Little<4>(value); }
  void Text(const std::u16string& text) {
    // The count is in bytes, not characters: a text of 4 units is announced as 8.
    U32(static_cast<std::uint32_t>(text.size() * 2));
    for (const char16_t c : text) Little<2>(c);
  }

 private:
  template <std::size_t N>
  void Little(std::uint64_t value) {
    std::array<std::uint8_t, N> bytes {};
    // Shifts give the same bytes on any host: U32(258) is written as 2, 1, 0, 0.
    for (std::size_t i = 0; i < N; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    Raw(bytes);
  }
  std::vector<std::uint8_t>& out_;
};

// Each getter compares what it needs with Left() before it touches the bytes, so at_ never passes
// the end and Left() cannot wrap. A failed Text may already have consumed its count, so callers
// give up at the first false.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  [[nodiscard]] std::size_t Left() const noexcept { return bytes_.size() - at_; }
  [[nodiscard]] bool Raw(std::span<std::uint8_t> out) {
    if (Left() < out.size()) return false;
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), out.size(), out.begin());
    at_ += out.size();
    return true;
  }
  [[nodiscard]] bool U64(std::uint64_t& value) {
    if (Left() < 8) return false;
    value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(bytes_[at_++]) << (8 * i);
    return true;
  }
  [[nodiscard]] bool I64(std::int64_t& value) {
    std::uint64_t raw = 0;
    if (!U64(raw)) return false;
    // Undoes the cast in WriteEntry bit for bit, so times before the clock's epoch, which are
    // negative, come back unchanged.
    value = static_cast<std::int64_t>(raw);
    return true;
  }
  [[nodiscard]] bool U32(std::uint32_t& value) {
    std::uint64_t wide = 0;
    if (Left() < 4) return false;
    for (int i = 0; i < 4; ++i) wide |= static_cast<std::uint64_t>(bytes_[at_++]) << (8 * i);
    value = static_cast<std::uint32_t>(wide);
    return true;
  }
  [[nodiscard]] bool Text(std::u16string& text) {
    std::uint32_t size = 0;
    // An odd count cannot be whole UTF-16 units. Both limits are checked before the resize, so a
    // false count cannot cause a large allocation.
    if (!U32(size) || size % 2 != 0 || size > kMaxTextBytes || Left() < size) return false;
    text.resize(size / 2);
    for (char16_t& c : text) {
      c = static_cast<char16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
      at_ += 2;
    }
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// Nine values of 8 bytes make the 72 of kEncodedEntrySize. A new field needs its place here, the
// same place in ReadEntry, and a new constant.
void WriteEntry(Writer& out, const RecordEntry& entry) {
  out.U64(entry.keys.path);
  out.U64(entry.keys.line);
  out.U64(entry.stamp.volume);
  out.U64(entry.stamp.idLow);
  out.U64(entry.stamp.idHigh);
  out.U64(entry.stamp.size);
  out.U64(static_cast<std::uint64_t>(entry.stamp.modifiedNs));
  out.U64(static_cast<std::uint64_t>(entry.stamp.changedNs));
  out.U64(static_cast<std::uint64_t>(entry.readAtNs));
}

bool ReadEntry(Reader& in, RecordEntry& entry) {
  // && runs left to right, which keeps the fields in written order and stops at the first one cut
  // short.
  return in.U64(entry.keys.path) && in.U64(entry.keys.line) && in.U64(entry.stamp.volume) &&
         in.U64(entry.stamp.idLow) && in.U64(entry.stamp.idHigh) && in.U64(entry.stamp.size) &&
         in.I64(entry.stamp.modifiedNs) && in.I64(entry.stamp.changedNs) && in.I64(entry.readAtNs);
}

}  // namespace

EntryKeys KeysOf(const verify::HashListEntry& entry, std::uint64_t readSize) {
  std::array<std::uint8_t, 8> size {};
  for (std::size_t i = 0; i < size.size(); ++i) size[i] = static_cast<std::uint8_t>(readSize >> (8 * i));
  constexpr std::array<std::uint8_t, 2> kEnd {};  // the u'\0' between path and digest
  crypto::Sha256Stream stream;
  // Both keys share one stream; that works because a braced list is evaluated left to right, so
  // the first key is finished before the second restarts it. In the line key, the fixed 8 bytes of
  // size and the two zero bytes after the path keep the parts from running together.
  return {KeyOf(stream, {BytesOf(entry.relativePath)}),
          KeyOf(stream, {size, BytesOf(entry.relativePath), kEnd, BytesOf(entry.digest)})};
}

std::vector<std::uint8_t> EncodeRecord(const QuickRecord& record) {
  std::vector<std::uint8_t> bytes;
  // Room for the entries and a short header; longer paths only make the vector grow.
  bytes.reserve(record.entries.size() * kEncodedEntrySize + 256);
  Writer out(bytes);
  out.Raw(kMagic);
  out.U32(kFormat);
  out.Text(ProgramVersion());
  out.Text(record.baseFolder);
  out.Text(record.listPath);
  out.U64(record.entries.size());
  for (const RecordEntry& entry : record.entries) WriteEntry(out, entry);
  crypto::Sha256Digest digest {};
  if (!crypto::Sha256Once(bytes, digest)) digest.fill(0);  // then refused as damaged when read
  out.Raw(digest);
  return bytes;
}

RecordState ParseRecord(std::span<const std::uint8_t> bytes, const std::u16string& baseFolder,
                        const std::u16string& listPath, QuickRecord& record) {
  record = {};
  // At least 8 bytes of magic and 32 of digest: without this check the subtraction below could
  // wrap.
  if (bytes.size() < kMagic.size() + crypto::kSha256Size) return RecordState::kDamaged;
  const auto body = bytes.first(bytes.size() - crypto::kSha256Size);
  crypto::Sha256Digest digest {};
  if (!crypto::Sha256Once(body, digest) || !std::equal(digest.begin(), digest.end(), body.end())) {
    return RecordState::kDamaged;
  }
  Reader in(body);
  std::array<std::uint8_t, kMagic.size()> magic {};
  std::uint32_t format = 0;
  std::u16string version;
  if (!in.Raw(magic) || magic != kMagic) return RecordState::kDamaged;
  if (!in.U32(format) || !in.Text(version)) return RecordState::kDamaged;
  // Judged before anything further is parsed, as another version may lay out the rest differently.
  if (format != kFormat || version != ProgramVersion()) return RecordState::kOtherVersion;
  QuickRecord read;
  std::uint64_t count = 0;
  if (!in.Text(read.baseFolder) || !in.Text(read.listPath) || !in.U64(count)) return RecordState::kDamaged;
  // Divides rather than multiplies, since a huge count times 72 could wrap to a matching size.
  // With 144 bytes left only a count of 2 passes; with 150 none does.
  if (count != in.Left() / kEncodedEntrySize || in.Left() % kEncodedEntrySize != 0) return RecordState::kDamaged;
  if (read.baseFolder != baseFolder || read.listPath != listPath) return RecordState::kOtherInstall;
  read.entries.resize(static_cast<std::size_t>(count));
  for (RecordEntry& entry : read.entries) {
    if (!ReadEntry(in, entry)) return RecordState::kDamaged;
  }
  // Filled only here: every earlier return leaves `record` as emptied at the top, with no
  // half-read entries.
  record = std::move(read);
  return RecordState::kUsable;
}

}  // namespace orvex::quick
