// Temporary file names and the leftovers among them, the same on every platform.
#include "platform/temporary_names.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

namespace orvex::platform {
namespace {

// Builds temporary file names from the process id, that process's start time and a counter, and
// later parses such names to ask whether their writer still runs. Both name tests share one strict
// parser, so a name it refuses is never taken for a leftover. The start time tells a writer from a
// later process that was given the same id.
constexpr std::string_view kPrefix = ".orvex=";

// The hex numbers after the prefix; nothing when the name has another form.
std::optional<std::vector<std::uint64_t>> Numbers(std::string_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  const char* at = name.data() + kPrefix.size();
  const char* const end = name.data() + name.size();
  for (;;) {
    std::uint64_t value = 0;
    const auto [next, error] = std::from_chars(at, end, value, 16);
    // An empty part, as in "1--2", and a number above 64 bits both fail here.
    if (error != std::errc() || next == at) return std::nullopt;
    numbers.push_back(value);
    if (next == end) break;
    if (*next != '-' || numbers.size() == 3) return std::nullopt;
    at = next + 1;
  }
  if (numbers.size() < 2) return std::nullopt;
  return numbers;
}

}  // namespace

std::string NewTemporaryName() {
  static std::atomic<unsigned> counter {0};
  static const std::uint64_t start = [] {
    std::uint64_t started = 0;
    (void)ProcessStartOf(OwnProcessId(), started);
    return started;
  }();
  // The longest name takes 7 + 16 + 1 + 16 + 1 + 8 = 49 characters, so it fits with its end mark.
  char name[64];
  std::snprintf(name, sizeof name, ".orvex=%llx-%llx-%x", static_cast<unsigned long long>(OwnProcessId()),
                static_cast<unsigned long long>(start), counter++);
  return name;
}

bool IsTemporaryName(std::u16string_view name) {
  if (name.size() > 64) return false;
  std::string narrow;
  for (const char16_t c : name) {
    // Checked before the cast, which would otherwise cut U+012E down to a plain full stop.
    if (c > 0x7f) return false;
    narrow += static_cast<char>(c);
  }
  return Numbers(narrow).has_value();
}

bool IsLeftoverName(std::string_view name) {
  const std::optional<std::vector<std::uint64_t>> numbers = Numbers(name);
  if (!numbers) return false;
  std::uint64_t start = 0;
  // ".orvex=1a-5-0" gives id 26 and start 5: if process 26 now runs with start 9, the name is a
  // leftover.
  switch (ProcessStartOf(numbers->front(), start)) {
    case ProcessState::kGone: return true;
    // A start of 0 was not known to the writer.
    case ProcessState::kRunning: return numbers->size() == 3 && (*numbers)[1] != 0 && start != (*numbers)[1];
    case ProcessState::kUnknown: return false;
  }
  return false;
}

}  // namespace orvex::platform
