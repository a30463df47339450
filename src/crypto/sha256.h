// Streaming SHA-256 (FIPS 180-4) over OpenSSL's libcrypto, which uses the
// CPU's SHA instructions (or AVX2) where it has them, in both builds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace orvex::crypto {

inline constexpr std::size_t kSha256Size = 32;
using Sha256Digest = std::array<std::uint8_t, kSha256Size>;

// A digest computation. A failed construction or update leaves the stream
// failed until Restart; Finish then reports failure too.
class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;

  [[nodiscard]] bool Ok() const noexcept;
  [[nodiscard]] bool Update(std::span<const std::uint8_t> data) noexcept;
  // Valid once; the stream is failed afterwards until Restart.
  [[nodiscard]] bool Finish(Sha256Digest& digest) noexcept;
  // Begins a new digest with the same context: cheaper than a new stream when
  // many short messages are hashed in a row.
  [[nodiscard]] bool Restart() noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

[[nodiscard]] bool Sha256Once(std::span<const std::uint8_t> data, Sha256Digest& digest) noexcept;

}  // namespace orvex::crypto
