// Windows-style path text: parent folder, file name and trailing separators,
// roots included.
#include <gtest/gtest.h>

#include "text/path_text.h"
#include "text/utf.h"

namespace orvex::text {
namespace {

TEST(PathText, ParentAndFileName) {
  struct Case {
    std::u16string path, parent, name;
  };
  const Case cases[] = {
      {u"C:\\Game\\list.txt", u"C:\\Game", u"list.txt"},
      {u"data/sub/x.bin", u"data/sub", u"x.bin"},
      {u"mixed\\a/b", u"mixed\\a", u"b"},
      {u"/list.txt", u"/", u"list.txt"},
      {u"list.txt", u"", u"list.txt"},
      {u"folder\\", u"folder", u""},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParentFolder(c.path), c.parent) << Utf16ToUtf8(c.path);
    EXPECT_EQ(FileNamePart(c.path), c.name) << Utf16ToUtf8(c.path);
  }
}

TEST(PathText, AbsoluteFormsStandAloneOthersAreJoined) {
  struct Case {
    std::u16string path, expected;
  };
  const Case cases[] = {
      {u"data\\a.pak", u"C:\\Game\\data\\a.pak"},
      {u"D:\\x.bin", u"D:\\x.bin"},
      {u"D:x.bin", u"D:x.bin"},
      {u"\\\\server\\share\\f", u"\\\\server\\share\\f"},
      {u"\\lead.bin", u"C:\\Game\\\\lead.bin"},
      {u"a", u"C:\\Game\\a"},
      {u"", u"C:\\Game\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinToFolder(u"C:\\Game", c.path), c.expected) << Utf16ToUtf8(c.path);
    EXPECT_EQ(IsAbsolutePath(c.path), c.expected == c.path) << Utf16ToUtf8(c.path);
  }
}

TEST(PathText, DropTrailingSeparatorsKeepsRoots) {
  struct Case {
    std::u16string folder, expected;
  };
  const Case cases[] = {
      {u"C:\\Game\\\\", u"C:\\Game"}, {u"out//", u"out"}, {u"C:\\", u"C:\\"},  {u"/", u"/"},
      {u"//", u"/"},                  {u"plain", u"plain"}, {u"", u""},
  };
  for (Case c : cases) {
    const std::string name = Utf16ToUtf8(c.folder);
    DropTrailingSeparators(c.folder);
    EXPECT_EQ(c.folder, c.expected) << name;
  }
}

// Long paths reach the Windows file functions in their extended form, cleaned
// up first since the prefix turns Windows' own clean-up off.
TEST(PathText, ExtendedLengthPath) {
  // `Pad(n, prefix)` is `prefix` followed by "\x..." so that the whole path has n characters.
  const auto pad = [](std::size_t length, std::u16string prefix) {
    prefix += u"\\";
    prefix += std::u16string(length - prefix.size(), u'x');
    return prefix;
  };
  const std::u16string tail(300, u'y');
  struct Case {
    const char* name;
    std::u16string path, expected;
  };
  const Case cases[] = {
      {"short drive path stands", u"C:\\Game\\a.pak", u"C:\\Game\\a.pak"},
      {"short path keeps its dots", u"C:\\Game\\.\\x\\..\\a.pak", u"C:\\Game\\.\\x\\..\\a.pak"},
      {"247 characters stand", pad(247, u"C:\\g"), pad(247, u"C:\\g")},
      {"248 characters are extended", pad(248, u"C:\\g"), u"\\\\?\\" + pad(248, u"C:\\g")},
      {"259 characters", pad(259, u"C:\\g"), u"\\\\?\\" + pad(259, u"C:\\g")},
      {"260 characters", pad(260, u"C:\\g"), u"\\\\?\\" + pad(260, u"C:\\g")},
      {"261 characters", pad(261, u"C:\\g"), u"\\\\?\\" + pad(261, u"C:\\g")},
      {"forward slashes", u"D:/game/" + tail + u"/a.pak", u"\\\\?\\D:\\game\\" + tail + u"\\a.pak"},
      {"dot, dot-dot and doubled separators", u"C:\\g\\.\\x\\..\\\\" + tail + u"\\a.pak",
       u"\\\\?\\C:\\g\\" + tail + u"\\a.pak"},
      {"dot-dot never leaves the drive", u"C:\\..\\..\\" + tail, u"\\\\?\\C:\\" + tail},
      {"trailing separators dropped", u"C:\\g\\" + tail + u"\\\\", u"\\\\?\\C:\\g\\" + tail},
      {"drive root keeps its separator", u"C:\\" + tail + u"\\..", u"\\\\?\\C:\\"},
      {"wildcard pattern kept", u"C:\\g\\" + tail + u"\\*", u"\\\\?\\C:\\g\\" + tail + u"\\*"},
      {"network path", u"\\\\server\\share\\" + tail, u"\\\\?\\UNC\\server\\share\\" + tail},
      {"network path with slashes", u"//server/share/" + tail, u"\\\\?\\UNC\\server\\share\\" + tail},
      {"dot-dot never leaves the share", u"\\\\server\\share\\..\\..\\" + tail,
       u"\\\\?\\UNC\\server\\share\\" + tail},
      {"already extended", u"\\\\?\\C:\\g\\.\\" + tail, u"\\\\?\\C:\\g\\.\\" + tail},
      {"device path", u"\\\\.\\C:\\" + tail, u"\\\\.\\C:\\" + tail},
      {"relative path", u"g\\" + tail, u"g\\" + tail},
      {"drive-relative path", u"C:g\\" + tail, u"C:g\\" + tail},
      {"rooted path without a drive", u"\\g\\" + tail, u"\\g\\" + tail},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf16ToUtf8(ExtendedLengthPath(c.path)), Utf16ToUtf8(c.expected)) << c.name;
  }
}

}  // namespace
}  // namespace orvex::text
