// Web addresses of repair sources: which are read, which refused and why,
// and the percent-encoded addresses of listed files below a folder.
#include <gtest/gtest.h>

#include "web/web_address.h"

namespace orvex::web {
namespace {

struct AddressCase {
  std::u16string_view source;
  bool accepted;
  const char* textOrReason;  // the checked address, or words of the reason
  // Compared only for accepted addresses, so the refused rows leave it out.
  bool folder = false;
};

// Scheme and host come back in lower case, while port and path stay as given. A missing path
// becomes "/" and counts as a folder, but a query after a final slash makes the address a file.
// Ports 0 and 99999 fall outside 1 to 65535 and are reported as a bad host.
TEST(WebAddressTest, AcceptsHttpAndHttpsOnly) {
  const AddressCase cases[] = {
      {u"https://cdn.example.com/Game.qpk", true, "https://cdn.example.com/Game.qpk"},
      {u"HTTP://CDN.Example.com:8080/files/", true, "http://cdn.example.com:8080/files/", true},
      {u"https://cdn.example.com", true, "https://cdn.example.com/", true},
      {u"https://[::1]:8443/p.qpk", true, "https://[::1]:8443/p.qpk"},
      {u"https://cdn.example.com/p.qpk?token=abc", true, "https://cdn.example.com/p.qpk?token=abc"},
      {u"https://cdn.example.com/dir/?x=1", true, "https://cdn.example.com/dir/?x=1", false},
      {u"ftp://cdn.example.com/p.qpk", false, "only http:// and https://"},
      {u"file:///etc/passwd", false, "only http:// and https://"},
      {u"https://user:pw@cdn.example.com/p.qpk", false, "user name or password"},
      {u"https://user@cdn.example.com/p.qpk", false, "user name or password"},
      {u"https:///p.qpk", false, "no valid host"},
      {u"https://cdn.example.com:0/p.qpk", false, "no valid host"},
      {u"https://cdn.example.com:99999/p.qpk", false, "no valid host"},
      {u"https://cdn.example.com/a b.qpk", false, "percent-encode"},
      {u"https://cdn.example.com/\u00e9.qpk", false, "percent-encode"},
      {u"https://cdn.example.com/p.qpk#part", false, "fragment"},
  };
  for (const AddressCase& c : cases) {
    WebAddress address;
    std::string reason;
    const bool accepted = ParseWebAddress(c.source, address, reason);
    // Stops at the first mismatch, because the branch below relies on the outcome being the
    // expected one.
    ASSERT_EQ(accepted, c.accepted) << std::string(c.textOrReason);
    if (accepted) {
      EXPECT_EQ(address.text, c.textOrReason);
      EXPECT_EQ(address.folder, c.folder) << address.text;
    } else {
      EXPECT_NE(reason.find(c.textOrReason), std::string::npos) << reason;
    }
  }
}

// Recognition is wider than acceptance: ftp counts as a web address here although ParseWebAddress
// refuses it. A single letter before the colon is taken as a drive, and a space cannot be part of
// a scheme.
TEST(WebAddressTest, TellsWebAddressesFromLocalPaths) {
  EXPECT_TRUE(LooksLikeWebAddress(u"https://x/"));
  EXPECT_TRUE(LooksLikeWebAddress(u"ftp://x/"));
  EXPECT_TRUE(LooksLikeWebAddress(u"svn+ssh://x/"));
  EXPECT_FALSE(LooksLikeWebAddress(u"C://games/pack.qpk"));  // a drive letter
  EXPECT_FALSE(LooksLikeWebAddress(u"C:\\games\\pack.qpk"));
  EXPECT_FALSE(LooksLikeWebAddress(u"/srv/files/pack.qpk"));
  EXPECT_FALSE(LooksLikeWebAddress(u"my folder://x"));
}

TEST(WebAddressTest, FileAddressesArePercentEncodedUtf8) {
  WebAddress folder;
  std::string reason;
  // The folder's text ends in a slash, so the encoded path follows it directly.
  ASSERT_TRUE(ParseWebAddress(u"https://cdn.example.com/game/", folder, reason));
  // Backslashes become slashes, and letters, digits and "-", "_", "." and "~" stay as they are.
  // Other characters are encoded byte by byte in UTF-8, so U+00E9 gives %C3%A9. A literal "%" must
  // become %25, or the server would read it as the start of an escape.
  const std::pair<std::u16string_view, const char*> cases[] = {
      {u"data\\a.bin", "https://cdn.example.com/game/data/a.bin"},
      {u"data/sub/x-y_z.~1", "https://cdn.example.com/game/data/sub/x-y_z.~1"},
      {u"name with space \u00e9.txt", "https://cdn.example.com/game/name%20with%20space%20%C3%A9.txt"},
      {u"a%b?c#d&e+f", "https://cdn.example.com/game/a%25b%3Fc%23d%26e%2Bf"},
      {u"\u65e5\u672c.dat", "https://cdn.example.com/game/%E6%97%A5%E6%9C%AC.dat"},
  };
  for (const auto& [path, expected] : cases) {
    std::string address;
    ASSERT_TRUE(FileAddress(folder, path, address)) << expected;
    EXPECT_EQ(address, expected);
  }
  // Refused are "." and ".." parts, which could lead out of the folder, and empty parts, whether
  // from a doubled or leading backslash or an empty path.
  for (const std::u16string_view path : {u"..\\x", u"a\\..\\..\\x", u"a\\.\\b", u"a\\\\b", u"\\x", u""}) {
    std::string address;
    EXPECT_FALSE(FileAddress(folder, path, address)) << address;
  }
}

}  // namespace
}  // namespace orvex::web
