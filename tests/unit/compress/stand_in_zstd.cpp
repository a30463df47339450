// A stand-in libzstd.dll for the Windows tests of the DLL-loading path. It
// exports the five names the codec resolves, over a trivial format that is not
// Zstandard: a frame is its content size as 8 bytes little-endian (all ones:
// size not recorded) followed by the content, stored as is.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr unsigned long long kContentSizeUnknown = 0ULL - 1;
constexpr unsigned long long kContentSizeError = 0ULL - 2;
// Error results as libzstd returns them: the negated error number; the
// numbers are those of corruption_detected and dstSize_tooSmall.
constexpr std::size_t kErrorCorrupt = 0 - std::size_t {20};
constexpr std::size_t kErrorTooSmall = 0 - std::size_t {70};
constexpr std::size_t kErrorMax = 0 - std::size_t {120};

unsigned long long ReadSize(const unsigned char* src) {
  unsigned long long size = 0;
  for (std::size_t i = 0; i < kHeaderSize; ++i) size |= static_cast<unsigned long long>(src[i]) << (8 * i);
  return size;
}

}  // namespace

extern "C" {

__declspec(dllexport) unsigned ZSTD_isError(std::size_t code) { return code > kErrorMax ? 1u : 0u; }

__declspec(dllexport) unsigned long long ZSTD_getFrameContentSize(const void* src, std::size_t srcSize) {
  if (src == nullptr || srcSize < kHeaderSize) return kContentSizeError;
  return ReadSize(static_cast<const unsigned char*>(src));
}

__declspec(dllexport) std::size_t ZSTD_decompress(void* dst, std::size_t dstCapacity, const void* src,
                                                  std::size_t compressedSize) {
  if (src == nullptr || compressedSize < kHeaderSize) return kErrorCorrupt;
  const auto* bytes = static_cast<const unsigned char*>(src);
  const std::size_t content = compressedSize - kHeaderSize;
  const unsigned long long recorded = ReadSize(bytes);
  if (recorded != kContentSizeUnknown && recorded != content) return kErrorCorrupt;
  if (content > dstCapacity) return kErrorTooSmall;
  if (content != 0) std::memcpy(dst, bytes + kHeaderSize, content);
  return content;
}

__declspec(dllexport) std::size_t ZSTD_compressBound(std::size_t srcSize) { return srcSize + kHeaderSize; }

__declspec(dllexport) std::size_t ZSTD_compress(void* dst, std::size_t dstCapacity, const void* src,
                                                std::size_t srcSize, int /*compressionLevel*/) {
  if (dstCapacity < srcSize + kHeaderSize) return kErrorTooSmall;
  auto* out = static_cast<unsigned char*>(dst);
  for (std::size_t i = 0; i < kHeaderSize; ++i) {
    out[i] = static_cast<unsigned char>(static_cast<unsigned long long>(srcSize) >> (8 * i));
  }
  if (srcSize != 0) std::memcpy(out + kHeaderSize, src, srcSize);
  return srcSize + kHeaderSize;
}

}  // extern "C"
