// Zstandard frames for pack entries through libzstd: Debian's in the Linux
// build; in the Windows build the same version, built from Debian's source
// package and linked into every program. Whole frames for the writer, and a
// decoder that takes a frame piece by piece so that an entry of any size is
// read with the same memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvex::compress {

enum class FrameSize { kKnown, kUnknown, kError };

// Reads the content size recorded in a frame header (kUnknown: the frame does
// not record it; kError: not a frame header). `size` is 0 unless kKnown.
[[nodiscard]] FrameSize GetFrameContentSize(std::span<const std::uint8_t> frame, std::uint64_t& size) noexcept;

// One frame with the content size recorded (pack writer only); `frame` is
// replaced, and empty on failure.
[[nodiscard]] bool Compress(std::span<const std::uint8_t> input, int level, std::vector<std::uint8_t>& frame);

// Decodes one frame (or frames written one after another) from input given in
// pieces of any size. Memory is bounded by the frame's window, whatever the
// content's size.
class FrameDecoder {
 public:
  enum class Status {
    kOk,
    kDamaged,      // not a valid frame: corrupt, or a checksum that does not match
    kUndecodable,  // valid, but this decoder cannot decode it (see Reason)
  };

  FrameDecoder();
  ~FrameDecoder();
  FrameDecoder(const FrameDecoder&) = delete;
  FrameDecoder& operator=(const FrameDecoder&) = delete;

  // Forgets any frame in progress. False when the decoder could not be made.
  [[nodiscard]] bool Reset() noexcept;

  // Decodes from the front of `input` (which is advanced past what was taken)
  // into `output`; `written` is the number of bytes produced. Call again with
  // the rest of the input, or with none, while `written` fills `output`: the
  // decoder may hold decoded bytes back for lack of room.
  [[nodiscard]] Status Decode(std::span<const std::uint8_t>& input, std::span<std::uint8_t> output,
                              std::size_t& written) noexcept;

  // Whether the input so far ends exactly at the end of a frame, everything
  // decoded and handed out.
  [[nodiscard]] bool AtFrameEnd() const noexcept { return atFrameEnd_; }

  // Why the last Decode gave kUndecodable or kDamaged, in libzstd's words.
  [[nodiscard]] const std::string& Reason() const noexcept { return reason_; }

 private:
  struct Context;
  std::unique_ptr<Context> context_;
  bool atFrameEnd_ = false;
  std::string reason_;
};

}  // namespace orvex::compress
