// A byte vector that wipes its contents (crypto::SecureZero) whenever it is
// destroyed, so decrypted work buffers and key copies never outlive their use.
#pragma once

#include <cstdint>
#include <vector>

#include "crypto/cipher.h"

namespace orvex::pack {

inline void WipeBytes(std::vector<std::uint8_t>& bytes) noexcept {
  crypto::SecureZero(bytes.data(), bytes.size());
  bytes.clear();
}

class SecureBuffer {
 public:
  SecureBuffer() = default;
  explicit SecureBuffer(std::size_t size) : bytes_(size) {}
  ~SecureBuffer() { WipeBytes(bytes_); }
  SecureBuffer(const SecureBuffer&) = delete;
  SecureBuffer& operator=(const SecureBuffer&) = delete;

  std::vector<std::uint8_t>& operator*() noexcept { return bytes_; }
  std::vector<std::uint8_t>* operator->() noexcept { return &bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace orvex::pack
