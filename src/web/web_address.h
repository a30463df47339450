// Web addresses of a repair source: only http:// and https://, no user name
// or password in them, a pack (any name) or a folder (ending in "/").
#pragma once

#include <string>
#include <string_view>

namespace orvex::web {

struct WebAddress {
  std::string text;      // as given, checked: the scheme and host in lower case
  std::string host;      // the host as written (without port), for the user
  bool https = false;
  bool folder = false;   // the path ends in "/": loose files below it
};

// Whether `source` is meant as a web address ("scheme://…"): such a source
// is read from the web or refused, never taken for a local path.
[[nodiscard]] bool LooksLikeWebAddress(std::u16string_view source);

// Checks `source`; false with the reason in words ("only http:// and
// https:// addresses can be read", "a web address may not hold a user name
// or password", …).
[[nodiscard]] bool ParseWebAddress(std::u16string_view source, WebAddress& address, std::string& reason);

// The address of a listed file below a folder address: the relative path's
// parts ("\" or "/" between them) in UTF-8, percent-encoded. False for a
// path with an empty, "." or ".." part, which names no file below the folder.
[[nodiscard]] bool FileAddress(const WebAddress& folder, std::u16string_view relativePath, std::string& address);

}  // namespace orvex::web
