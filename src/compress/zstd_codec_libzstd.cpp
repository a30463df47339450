// The libzstd entry points from a linked library: Debian's libzstd in the
// Linux build, a static MinGW libzstd in a Windows build whose machine has one.
#include <zstd.h>

#include "compress/zstd_api.h"

namespace orvex::compress::detail {

static_assert(ZSTD_CONTENTSIZE_UNKNOWN == kContentSizeUnknown && ZSTD_CONTENTSIZE_ERROR == kContentSizeError);

const ZstdApi& Zstd() noexcept {
  static constexpr ZstdApi kLinked {&ZSTD_getFrameContentSize, &ZSTD_decompress, &ZSTD_isError, &ZSTD_compress,
                                    &ZSTD_compressBound};
  return kLinked;
}

}  // namespace orvex::compress::detail
