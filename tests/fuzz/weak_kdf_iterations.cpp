// The PBKDF2 iteration count of the pack library that the pack fuzz target and
// its seed maker link: one iteration instead of 500000, so that every mutated
// encrypted version 2 or 3 input costs microseconds to open and the code after
// the password check gets fuzzed. Packs made with it open nowhere else; no
// product or test binary links this file (the pack unit tests check 500000).
#include "pack/pack_crypto.h"

namespace orvex::pack {

const std::uint32_t kPbkdf2Iterations = 1;

}  // namespace orvex::pack
