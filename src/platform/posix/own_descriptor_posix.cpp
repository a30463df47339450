// Recognising the names of the program's own descriptors.
#include "platform/posix/own_descriptor_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <string>

namespace orvex::platform::posix {
namespace {

// The number after `prefix`, all of the rest of `path`.
std::optional<int> NumberAfter(std::string_view path, std::string_view prefix) {
  if (!path.starts_with(prefix)) return std::nullopt;
  const std::string_view digits = path.substr(prefix.size());
  int number = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Each test stops a different input: no digits at all, a number too large for int, trailing text
  // as in "1x", and a minus sign, which from_chars accepts.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || number < 0) {
    return std::nullopt;
  }
  return number;
}

// Judges by spelling alone, without touching the file system; whether the descriptor is open is
// left to OwnDescriptorNamed.
std::optional<int> DescriptorNamed(std::string_view path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  // The process id is looked up on each call, so the prefix also fits a forked child.
  const std::string ownProcess = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                        std::string_view("/proc/thread-self/fd/"), std::string_view(ownProcess)}) {
    if (const auto number = NumberAfter(path, prefix)) return number;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> OwnDescriptorNamed(std::string_view path) {
  const auto descriptor = DescriptorNamed(path);
  // F_GETFD only reads the descriptor's flags, so it tells an open descriptor from a closed one
  // without changing it.
  if (!descriptor || ::fcntl(*descriptor, F_GETFD) < 0) return std::nullopt;
  return descriptor;
}

}  // namespace orvex::platform::posix
