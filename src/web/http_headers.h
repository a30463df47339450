// Reading the response headers the range reads depend on, the same way for
// every platform's HTTP library.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "web/http_client.h"

namespace orvex::web {

// One header line ("Name: value", with or without its CRLF) into `response`:
// Content-Length, Content-Range, ETag and Last-Modified; names in any case,
// other headers and malformed values ignored.
void ReadHeaderLine(std::string_view line, HttpResponse& response);

// "bytes first-last/total" (total may be "*"); false when malformed or when
// last < first.
[[nodiscard]] bool ParseContentRange(std::string_view value, std::uint64_t& first, std::uint64_t& last,
                                     std::optional<std::uint64_t>& total);

}  // namespace orvex::web
