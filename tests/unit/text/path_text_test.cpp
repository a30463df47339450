// Windows-style path text: parent folder, file name and trailing separators,
// roots included.
#include <gtest/gtest.h>

#include "text/extended_path_cases.h"
#include "text/path_text.h"
#include "text/utf.h"

namespace orvex::text {
namespace {

// Either separator splits the path, and the last one decides: the backslash in "mixed\\a/b" stays
// in the parent. A file directly under the root keeps "/" as its parent, a bare name has an empty
// parent, and a path that ends in a separator has an empty name.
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

// The third and fifth rows are the edges. "D:x.bin" has a drive letter but no separator after it
// and still stands alone, while "\\lead.bin" with its single leading separator is joined and so
// ends up with two.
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
    // A row whose expected text equals its path is an absolute one, so the one column serves both
    // functions. The empty path becomes "C:\\Game\\" and therefore counts as not absolute.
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
  // Each row is copied because DropTrailingSeparators changes its argument in place.
  for (Case c : cases) {
    // Taken before the call, so that a failure names the input and not the shortened text.
    const std::string name = Utf16ToUtf8(c.folder);
    DropTrailingSeparators(c.folder);
    EXPECT_EQ(c.folder, c.expected) << name;
  }
}

// Long paths reach the Windows file functions in their extended form, cleaned
// up first since the prefix turns Windows' own clean-up off.
TEST(PathText, ExtendedLengthPath) {
  for (const ExtendedPathCase& c : ExtendedPathCases()) {
    EXPECT_EQ(Utf16ToUtf8(ExtendedLengthPath(c.path)), Utf16ToUtf8(c.expected)) << c.name;
  }
}

// A part that ends in a dot or a blank is reported wherever it stands in the path, except for "."
// and "..", which are steps and not names. Three dots are neither, so "..." is reported, and a
// leading dot as in ".hidden" is not.
TEST(PathText, PartsWindowsTrims) {
  struct Case {
    std::u16string path;
    bool trimmed;
  };
  const Case cases[] = {
      {u"data\\file", false},  {u"data.\\file", true},  {u"data\\file.", true},   {u"data \\file", true},
      {u"data\\file ", true},  {u"a/b./c", true},        {u".\\data\\..\\f", false}, {u"...", true},
      {u"data\\.hidden", false}, {u"file.txt", false},  {u"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasPartWindowsTrims(c.path), c.trimmed) << Utf16ToUtf8(c.path);
}

}  // namespace
}  // namespace orvex::text
