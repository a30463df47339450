// The codec over libzstd, the same in every build.
#include "compress/zstd_codec.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <new>

namespace orvex::compress {

FrameSize GetFrameContentSize(std::span<const std::uint8_t> frame, std::uint64_t& size) noexcept {
  size = 0;
  const unsigned long long content = ZSTD_getFrameContentSize(frame.data(), frame.size());
  if (content == ZSTD_CONTENTSIZE_UNKNOWN) return FrameSize::kUnknown;
  if (content == ZSTD_CONTENTSIZE_ERROR) return FrameSize::kError;
  size = content;
  return FrameSize::kKnown;
}

bool Compress(std::span<const std::uint8_t> input, int level, std::vector<std::uint8_t>& frame) {
  frame.clear();
  // Room for the worst case, so that compression cannot run out of space.
  const std::size_t bound = ZSTD_compressBound(input.size());
  if (bound == 0 || ZSTD_isError(bound) != 0) return false;
  frame.resize(bound);
  const std::size_t size = ZSTD_compress(frame.data(), frame.size(), input.data(), input.size(), level);
  if (ZSTD_isError(size) != 0 || size > frame.size()) {
    frame.clear();
    return false;
  }
  frame.resize(size);
  return true;
}

struct FrameDecoder::Context {
  ZSTD_DCtx* stream = nullptr;
  Context() noexcept : stream(ZSTD_createDCtx()) {}
  ~Context() { ZSTD_freeDCtx(stream); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
};

FrameDecoder::FrameDecoder() : context_(new (std::nothrow) Context) {}

FrameDecoder::~FrameDecoder() = default;

bool FrameDecoder::Reset() noexcept {
  atFrameEnd_ = false;
  reason_.clear();
  if (context_ == nullptr || context_->stream == nullptr) return false;
  return ZSTD_isError(ZSTD_DCtx_reset(context_->stream, ZSTD_reset_session_only)) == 0;
}

FrameDecoder::Status FrameDecoder::Decode(std::span<const std::uint8_t>& input, std::span<std::uint8_t> output,
                                          std::size_t& written) noexcept {
  written = 0;
  if (context_ == nullptr || context_->stream == nullptr) {
    reason_ = "the decoder could not be made";
    return Status::kUndecodable;
  }
  ZSTD_inBuffer in {input.data(), input.size(), 0};
  ZSTD_outBuffer out {output.data(), output.size(), 0};
  const std::size_t result = ZSTD_decompressStream(context_->stream, &out, &in);
  input = input.subspan(in.pos);
  written = out.pos;
  if (ZSTD_isError(result) != 0) {
    reason_ = ZSTD_getErrorName(result);
    atFrameEnd_ = false;
    switch (ZSTD_getErrorCode(result)) {
      // Sound frames this decoder will not take on: a window beyond its
      // memory limit, or no memory for the window.
      case ZSTD_error_frameParameter_windowTooLarge:
      case ZSTD_error_memory_allocation:
        return Status::kUndecodable;
      default:
        return Status::kDamaged;
    }
  }
  // 0: a frame was completed and flushed whole. A call that was given
  // nothing and gave nothing changes nothing (after a frame's end libzstd
  // answers it with the size of the next frame's header).
  if (in.size != 0 || written != 0) atFrameEnd_ = result == 0 && input.empty();
  return Status::kOk;
}

}  // namespace orvex::compress
