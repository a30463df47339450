// Which listed paths repair may write, by their text: the same answers in
// both builds, since lists move between systems.
#include <gtest/gtest.h>

#include "repair/path_check.h"
#include "text/utf.h"

namespace orvex::repair {
namespace {

TEST(StaysInFolder, PathsByTheirText) {
  struct Case {
    std::u16string path;
    bool inside;
  };
  const Case cases[] = {
      {u"a.pak", true},
      {u"data\\a.pak", true},
      {u"data/sub/a.pak", true},
      {u"data\\..\\a.pak", true},
      {u".\\a.pak", true},
      {u"data\\\\a.pak", true},
      {u"\\a.pak", true},  // joined as "base\\a.pak", still below the base
      {u"a..b", true},
      {u".hidden", true},
      {u"", false},
      {u"..", false},
      {u"..\\a.pak", false},
      {u"../a.pak", false},
      {u"data\\..\\..\\a.pak", false},
      {u"data\\..", false},  // the base folder itself
      {u"C:\\a.pak", false},
      {u"C:a.pak", false},
      {u"\\\\server\\share\\a.pak", false},
      {u"a.pak:stream", false},
      {u"... \\a.pak", false},
      {u"data\\.. \\..\\a.pak", false},
      // Windows drops a trailing dot or blank in normal paths and keeps it in
      // long ones: one list line would name two files.
      {u"data.\\a.pak", false},
      {u"data \\a.pak", false},
      {u"data\\a.pak.", false},
      {u"data\\a.pak ", false},
      {u"data\\a.pak. .", false},
      {u"data\\.\\a.pak", true},
      {u"a\u0001b", false},
      {u"CON", false},
      {u"con.txt", false},
      {u"data\\aux\\a.pak", false},
      {u"data/NUL .pak", false},
      {u"lpt1", false},
      {u"COM\u00B9", false},
      {u"console.txt", true},
      {u"COM10", true},
  };
  for (const Case& c : cases) EXPECT_EQ(StaysInFolder(c.path), c.inside) << text::Utf16ToUtf8(c.path);
}

}  // namespace
}  // namespace orvex::repair
