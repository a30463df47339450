// Response headers that the range reads depend on.
#include "web/http_headers.h"

#include <charconv>

namespace orvex::web {
namespace {

// Picks the few headers that range reads need out of raw header lines and stores them on an
// HttpResponse. A line is split at its first colon, both sides are trimmed, and the name is
// compared without regard to case. Numbers go through a strict parser: a malformed length is
// dropped, and a malformed range leaves hasContentRange false.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Handles ASCII letters only, so the result does not depend on the locale as std::tolower
    // would.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Digits only, the whole text, no overflow.
bool ParseNumber(std::string_view text, std::uint64_t& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit without reporting an error, so "12x"
  // is caught only by the check of `end`.
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool ParseContentRange(std::string_view value, std::uint64_t& first, std::uint64_t& last,
                       std::optional<std::uint64_t>& total) {
  value = Trim(value);
  if (!value.starts_with("bytes ")) return false;
  value.remove_prefix(6);
  const std::size_t dash = value.find('-');
  const std::size_t slash = value.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return false;
  // `first` and `last` may already be overwritten when this fails, so a caller has to go by the
  // return value.
  if (!ParseNumber(Trim(value.substr(0, dash)), first) ||
      !ParseNumber(Trim(value.substr(dash + 1, slash - dash - 1)), last) || last < first) {
    return false;
  }
  const std::string_view totalText = Trim(value.substr(slash + 1));
  total.reset();
  if (totalText == "*") return true;
  std::uint64_t size = 0;
  // Positions count from 0 and `last` is inclusive, so a total of 1000 allows 999 at most.
  if (!ParseNumber(totalText, size) || size <= last) return false;
  total = size;
  return true;
}

void ReadHeaderLine(std::string_view line, HttpResponse& response) {
  // Only the first colon splits the line; a Last-Modified time has colons of its own.
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  const std::string_view name = Trim(line.substr(0, colon));
  const std::string_view value = Trim(line.substr(colon + 1));
  if (SameName(name, "content-length")) {
    std::uint64_t length = 0;
    if (ParseNumber(value, length)) response.contentLength = length;
  } else if (SameName(name, "content-range")) {
    response.hasContentRange = ParseContentRange(value, response.rangeFirst, response.rangeLast, response.rangeTotal);
  } else if (SameName(name, "etag")) {
    response.etag = value;
  } else if (SameName(name, "last-modified")) {
    response.lastModified = value;
  }
}

}  // namespace orvex::web
