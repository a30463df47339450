// Checking web addresses and building the addresses of listed files.
#include "web/web_address.h"

#include "text/utf.h"

namespace orvex::web {
namespace {

// ASCII letters only, independent of the locale; other bytes pass unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerText(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = Lower(c);
  return lower;
}

// CheckAuthority uses this set for host names too, so a character added here is also accepted
// there.
bool IsSchemeChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' ||
         c == u'-' || c == u'.';
}

// Letters, digits and "-._~" stand as they are in a path part; every other
// byte of its UTF-8 is percent-encoded.
bool IsUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Works byte by byte on UTF-8, so "é" (C3 A9) becomes "%C3%A9". The cast to unsigned keeps bytes
// from 0x80 up from giving a negative index into kHex. A "%" in a name is encoded as well, to
// "%25".
void AppendEncoded(std::string_view part, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : part) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
}

bool CheckPort(std::string_view port) {
  // Five digits at most keep the value at or below 99999, so the sum cannot overflow before the
  // range test. Leading zeros pass: "00080" is port 80.
  if (port.empty() || port.size() > 5) return false;
  unsigned value = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value >= 1 && value <= 65535;
}

// "host", "host:port", "[v6]" or "[v6]:port"; `host` gets the host alone.
bool CheckAuthority(std::string_view authority, std::string& host, std::string& reason) {
  // Tested before the split at ":", which a password could also hold. This is the one failure that
  // sets its own reason; the others leave the wording to ParseWebAddress.
  if (authority.find('@') != std::string_view::npos) {
    reason = "a web address may not hold a user name or password";
    return false;
  }
  std::string_view port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(0, close + 1);
    const std::string_view rest = authority.substr(close + 1);
    // After the bracket comes either nothing or ":" and a port. For "[::1]:8080" the host is
    // "[::1]" and the port "8080"; the return below refuses "[]".
    if (!rest.empty() && (rest.front() != ':' || !CheckPort(port = rest.substr(1)))) return false;
    return close > 1;
  }
  // An IPv6 address without brackets fails here: "::1" splits at its last colon into host ":" and
  // port "1", and ":" is no host character.
  const std::size_t colon = authority.rfind(':');
  host = authority.substr(0, colon);
  if (colon != std::string_view::npos && !CheckPort(authority.substr(colon + 1))) return false;
  if (host.empty()) return false;
  for (const char c : host) {
    if (!IsSchemeChar(static_cast<char16_t>(c)) && c != '_') return false;
  }
  return true;
}

}  // namespace

bool LooksLikeWebAddress(std::u16string_view source) {
  const std::size_t mark = source.find(u"://");
  if (mark == std::u16string_view::npos || mark < 2) return false;  // "C://" is a drive
  for (std::size_t i = 0; i < mark; ++i) {
    if (!IsSchemeChar(source[i])) return false;
  }
  return true;
}

// The fields of `address` are filled only after the last check, so a failure leaves it empty, with
// the reason set.
bool ParseWebAddress(std::u16string_view source, WebAddress& address, std::string& reason) {
  address = WebAddress {};
  reason = "not a valid web address";
  const std::string text = text::Utf16ToUtf8(std::u16string(source));
  // Past this loop the text is printable ASCII, which the byte-wise lower-casing and host checks
  // below rely on. Host names in other scripts are refused here too.
  for (const char c : text) {
    // Spaces, controls and other bytes an address never holds unencoded.
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F || c == '"' || c == '<' ||
        c == '>' || c == '\\' || c == '{' || c == '}' || c == '|' || c == '^' || c == '`') {
      reason = "a web address may hold no spaces or other characters outside its alphabet (percent-encode them)";
      return false;
    }
  }
  const std::size_t mark = text.find("://");
  const std::string scheme = LowerText(std::string_view(text).substr(0, mark));
  if (mark == std::string::npos || (scheme != "http" && scheme != "https")) {
    reason = "only http:// and https:// addresses can be read";
    return false;
  }
  const std::string_view rest = std::string_view(text).substr(mark + 3);
  // For "Host:8080/Files/" after the scheme, the authority is "Host:8080" and the path "/Files/".
  // With no path at all "/" is used, so a bare host counts as a folder.
  const std::size_t pathStart = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, pathStart);
  std::string_view path = pathStart == std::string_view::npos ? std::string_view("/") : rest.substr(pathStart);
  if (path.find('#') != std::string_view::npos) {
    reason = "a web address of a source may not hold a fragment (#)";
    return false;
  }
  std::string host;
  if (!CheckAuthority(authority, host, reason)) {
    if (reason.empty() || reason == "not a valid web address") reason = "the address names no valid host";
    return false;
  }
  // Reached with a query right after the host, as in "host?x"; the general reason set at the top
  // stands.
  if (!path.starts_with('/')) return false;
  address.https = scheme == "https";
  address.host = LowerText(host);
  // An address with a query is taken as a pack even when it ends in "/", since file names appended
  // to it would land in the query.
  address.folder = path.find('?') == std::string_view::npos && path.ends_with('/');
  // The path keeps its case, because servers may tell "/Data" from "/data".
  address.text = scheme + "://" + LowerText(authority) + std::string(path);
  return true;
}

// Appends directly to folder.text, so that must end in "/", as it does when ParseWebAddress set
// `folder`. On false `address` may hold a half-built text.
bool FileAddress(const WebAddress& folder, std::u16string_view relativePath, std::string& address) {
  address = folder.text;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = relativePath.find_first_of(u"\\/", start);
    const std::u16string_view part = relativePath.substr(start, end == std::u16string_view::npos ? end : end - start);
    // A leading, doubled or trailing separator gives an empty part and is refused like "..".
    if (part.empty() || part == u"." || part == u"..") return false;
    // Encoded part by part, so that separators stay plain: "data\my file.txt" is appended as
    // "data/my%20file.txt".
    AppendEncoded(text::Utf16ToUtf8(std::u16string(part)), address);
    if (end == std::u16string_view::npos) return true;
    address += '/';
    start = end + 1;
  }
}

}  // namespace orvex::web
