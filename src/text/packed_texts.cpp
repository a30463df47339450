// Packed texts: the bytes of all texts in fixed blocks, one start each.
#include "text/packed_texts.h"

#include <algorithm>
#include <cstring>

namespace orvex::text {
namespace {

// Keeps all texts as one run of bytes cut into equal blocks, with a start position for each text
// that also tells its width. Add notes the start and sends the bytes through Write; AppendTo and
// At find them again through Read. No length is stored: a text ends where the next one starts, so
// texts are only added or dropped at the end.
bool Narrow(std::u16string_view text) noexcept {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
}

}  // namespace

// Fills the last block first and opens another just when a byte needs it: with 65530 bytes used,
// ten more put six in the first block and four in the second.
void PackedTexts::Write(const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const std::size_t offset = used_ % kBlockBytes;
    if (offset == 0 && used_ / kBlockBytes == blocks_.size()) {
      blocks_.push_back(std::make_unique<std::uint8_t[]>(kBlockBytes));
    }
    const std::size_t piece = std::min(count, kBlockBytes - offset);
    std::memcpy(blocks_[used_ / kBlockBytes].get() + offset, bytes, piece);
    used_ += piece;
    bytes += piece;
    count -= piece;
  }
}

// Goes byte by byte across blocks because, after a narrow text of odd length, a wide character's
// two bytes can fall in different blocks. The range must lie below `used_`; nothing checks it.
void PackedTexts::Read(std::uint64_t position, std::uint8_t* out, std::size_t count) const noexcept {
  while (count > 0) {
    const std::size_t offset = position % kBlockBytes;
    const std::size_t piece = std::min(count, kBlockBytes - offset);
    std::memcpy(out, blocks_[position / kBlockBytes].get() + offset, piece);
    position += piece;
    out += piece;
    count -= piece;
  }
}

void PackedTexts::Add(std::u16string_view text) {
  const bool narrow = Narrow(text);
  // Taken before any byte is written. A wide text starting at byte 5 is noted as 11; an empty text
  // counts as narrow and takes no bytes.
  starts_.push_back(used_ << 1 | (narrow ? 0 : 1));
  if (!narrow) {
    for (const char16_t c : text) {
      const std::uint8_t pair[2] = {static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>(c >> 8)};
      Write(pair, 2);
    }
    return;
  }
  std::uint8_t bytes[256];
  while (!text.empty()) {
    const std::size_t piece = std::min(text.size(), sizeof bytes);
    for (std::size_t i = 0; i < piece; ++i) bytes[i] = static_cast<std::uint8_t>(text[i]);
    Write(bytes, piece);
    text.remove_prefix(piece);
  }
}

PackedTexts& PackedTexts::operator=(PackedTexts&& other) noexcept {
  if (this == &other) return *this;
  blocks_ = std::move(other.blocks_);
  starts_ = std::move(other.starts_);
  used_ = other.used_;
  other.Clear();
  return *this;
}

void PackedTexts::Clear() noexcept {
  blocks_.clear();
  starts_.clear();
  used_ = 0;
}

void PackedTexts::Truncate(std::size_t count) noexcept {
  if (count >= starts_.size()) return;
  used_ = starts_[count] >> 1;
  starts_.resize(count);
  // Rounded up, so 65536 bytes keep one block and 65537 keep two.
  blocks_.resize((used_ + kBlockBytes - 1) / kBlockBytes);
}

std::uint64_t PackedTexts::End(std::size_t index) const noexcept {
  return index + 1 < starts_.size() ? starts_[index + 1] >> 1 : used_;
}

std::size_t PackedTexts::Length(std::size_t index) const noexcept {
  const std::uint64_t start = starts_[index];
  // The width bit halves a wide text's byte count: from byte 5 to byte 11 are six bytes, three
  // characters.
  return static_cast<std::size_t>((End(index) - (start >> 1)) >> (start & 1));
}

void PackedTexts::AppendTo(std::size_t index, std::u16string& out, std::size_t from) const {
  const std::uint64_t start = starts_[index];
  const bool wide = (start & 1) != 0;
  const std::size_t length = Length(index);
  if (from >= length) return;
  std::uint64_t position = (start >> 1) + (wide ? 2 * from : from);
  std::size_t left = length - from;
  out.reserve(out.size() + left);
  std::uint8_t bytes[512];
  while (left > 0) {
    const std::size_t piece = std::min(left, wide ? sizeof bytes / 2 : sizeof bytes);
    Read(position, bytes, wide ? 2 * piece : piece);
    for (std::size_t i = 0; i < piece; ++i) {
      out += wide ? static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8) : static_cast<char16_t>(bytes[i]);
    }
    position += wide ? 2 * piece : piece;
    left -= piece;
  }
}

std::u16string PackedTexts::Get(std::size_t index) const {
  std::u16string text;
  AppendTo(index, text);
  return text;
}

char16_t PackedTexts::At(std::size_t index, std::size_t column) const noexcept {
  const std::uint64_t start = starts_[index];
  const bool wide = (start & 1) != 0;
  // The second byte stays zero for a narrow text, so one expression serves both widths.
  std::uint8_t bytes[2] = {0, 0};
  Read((start >> 1) + (wide ? 2 * column : column), bytes, wide ? 2 : 1);
  return static_cast<char16_t>(bytes[0] | bytes[1] << 8);
}

}  // namespace orvex::text
