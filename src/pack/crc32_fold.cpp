// Folding CRC-32 with PCLMULQDQ. The constants are powers of x modulo the
// CRC-32 polynomial, bit-reflected: x^(4*128+32) and x^(4*128-32) for the
// four-lane fold, x^(128+32) and x^(128-32) for the one-lane fold, x^64 for
// the last 64 bits, then the polynomial and its Barrett quotient.
#include "pack/crc32_fold.h"

#include <immintrin.h>

namespace orvex::pack::detail {
namespace {

constexpr long long kFold4Low = 0x154442bd4, kFold4High = 0x1c6e41596;
constexpr long long kFold1Low = 0x1751997d0, kFold1High = 0x0ccaa009e;
constexpr long long kFold64 = 0x163cd6124;
constexpr long long kPolynomial = 0x1db710641, kBarrett = 0x1f7011641;

#define ORVEX_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))

ORVEX_FOLD_TARGET inline __m128i Load(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Moves `lanes` 128 bits further along the message and adds `next`.
ORVEX_FOLD_TARGET inline __m128i Fold(__m128i lanes, __m128i constants, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(lanes, constants, 0x00);
  const __m128i high = _mm_clmulepi64_si128(lanes, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

ORVEX_FOLD_TARGET std::uint32_t Reduce(__m128i x) {
  const __m128i mask32 = _mm_setr_epi32(-1, 0, -1, 0);
  // 128 to 64 bits.
  const __m128i fold1 = _mm_set_epi64x(kFold1High, kFold1Low);
  x = _mm_xor_si128(_mm_srli_si128(x, 8), _mm_clmulepi64_si128(x, fold1, 0x10));
  // 64 to 32 bits.
  const __m128i fold64 = _mm_set_epi64x(0, kFold64);
  x = _mm_xor_si128(_mm_srli_si128(x, 4), _mm_clmulepi64_si128(_mm_and_si128(x, mask32), fold64, 0x00));
  // Barrett reduction to the remainder.
  const __m128i poly = _mm_set_epi64x(kBarrett, kPolynomial);
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, mask32), poly, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, mask32), poly, 0x00);
  return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

}  // namespace

bool CpuCanFold() noexcept {
  static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return supported;
}

ORVEX_FOLD_TARGET std::uint32_t Crc32Fold(std::uint32_t state, const std::uint8_t* data, std::size_t size) noexcept {
  __m128i x1 = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(static_cast<int>(state)));
  __m128i x2 = Load(data + 16);
  __m128i x3 = Load(data + 32);
  __m128i x4 = Load(data + 48);
  data += 64;
  size -= 64;

  const __m128i fold4 = _mm_set_epi64x(kFold4High, kFold4Low);
  for (; size >= 64; data += 64, size -= 64) {
    x1 = Fold(x1, fold4, Load(data));
    x2 = Fold(x2, fold4, Load(data + 16));
    x3 = Fold(x3, fold4, Load(data + 32));
    x4 = Fold(x4, fold4, Load(data + 48));
  }

  const __m128i fold1 = _mm_set_epi64x(kFold1High, kFold1Low);
  x1 = Fold(x1, fold1, x2);
  x1 = Fold(x1, fold1, x3);
  x1 = Fold(x1, fold1, x4);
  for (; size >= 16; data += 16, size -= 16) x1 = Fold(x1, fold1, Load(data));

  return Reduce(x1);
}

}  // namespace orvex::pack::detail
