// The codec's logic over the libzstd entry points, the same in every build.
#include "compress/zstd_codec.h"

#include "compress/zstd_api.h"

namespace orvex::compress {

using detail::Zstd;

FrameSize GetFrameContentSize(std::span<const std::uint8_t> frame, std::uint64_t& size) noexcept {
  size = 0;
  const detail::ZstdApi& zstd = Zstd();
  if (!zstd.CanDecompress()) return FrameSize::kError;
  const unsigned long long content = zstd.getFrameContentSize(frame.data(), frame.size());
  if (content == detail::kContentSizeUnknown) return FrameSize::kUnknown;
  if (content == detail::kContentSizeError) return FrameSize::kError;
  size = content;
  return FrameSize::kKnown;
}

bool Decompress(std::span<const std::uint8_t> frame, std::span<std::uint8_t> out, std::size_t& written) noexcept {
  written = 0;
  const detail::ZstdApi& zstd = Zstd();
  // No input holds no frame (libzstd would report zero bytes decoded).
  if (!zstd.CanDecompress() || frame.empty()) return false;
  const std::size_t result = zstd.decompress(out.data(), out.size(), frame.data(), frame.size());
  if (zstd.isError(result) != 0 || result > out.size()) return false;
  written = result;
  return true;
}

bool Compress(std::span<const std::uint8_t> input, int level, std::vector<std::uint8_t>& frame) {
  frame.clear();
  const detail::ZstdApi& zstd = Zstd();
  if (!zstd.CanCompress()) return false;
  // Room for the worst case, so that compression cannot run out of space.
  const std::size_t bound = zstd.compressBound(input.size());
  if (bound == 0 || zstd.isError(bound) != 0) return false;
  frame.resize(bound);
  const std::size_t size = zstd.compress(frame.data(), frame.size(), input.data(), input.size(), level);
  if (zstd.isError(size) != 0 || size > frame.size()) {
    frame.clear();
    return false;
  }
  frame.resize(size);
  return true;
}

bool IsAvailable() noexcept { return Zstd().CanDecompress(); }

}  // namespace orvex::compress
