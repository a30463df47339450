// The PBKDF2 iteration count of pack versions 2 and 3, as every reader and
// writer of real packs must use it. Kept alone in this file so that no build
// option can change it: a build that wants another count (the fuzz targets)
// links its own definition instead of this one.
#include "pack/pack_crypto.h"

namespace orvex::pack {

const std::uint32_t kPbkdf2Iterations = 500000;

}  // namespace orvex::pack
