// Many texts kept one after another in as few bytes as they allow: a text
// whose characters are all below U+0100 takes one byte a character, any
// other two, and no text has an object or an allocation of its own. What a
// text was is handed back exactly, lone surrogates and all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex::text {

class PackedTexts {
 public:
  PackedTexts() = default;
  // A moved-from one is empty and takes texts again.
  PackedTexts(PackedTexts&& other) noexcept { *this = std::move(other); }
  PackedTexts& operator=(PackedTexts&& other) noexcept;

  void Add(std::u16string_view text);
  void Clear() noexcept;
  // Keeps the first `count` texts only.
  void Truncate(std::size_t count) noexcept;
  [[nodiscard]] std::size_t Size() const noexcept { return starts_.size(); }
  [[nodiscard]] bool Empty() const noexcept { return starts_.empty(); }
  // Text `index`'s length in characters.
  [[nodiscard]] std::size_t Length(std::size_t index) const noexcept;
  // Appends text `index`, or its characters from `from` on, to `out`.
  void AppendTo(std::size_t index, std::u16string& out, std::size_t from = 0) const;
  [[nodiscard]] std::u16string Get(std::size_t index) const;
  [[nodiscard]] char16_t At(std::size_t index, std::size_t column) const noexcept;

 private:
  // 64 KiB: a block's unused end costs little, and blocks never move.
  static constexpr std::size_t kBlockBytes = 1 << 16;
  void Write(const std::uint8_t* bytes, std::size_t count);
  void Read(std::uint64_t position, std::uint8_t* out, std::size_t count) const noexcept;
  [[nodiscard]] std::uint64_t End(std::size_t index) const noexcept;

  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
  std::uint64_t used_ = 0;             // bytes written over all blocks
  std::deque<std::uint64_t> starts_;  // each text's first byte, shifted left by one, the low bit set when wide
};

}  // namespace orvex::text
