// How the text after the program name becomes the hashed-list path that overrides the configured one.
#include <gtest/gtest.h>

#include <string>

#include "app/command_line.h"
#include "text/utf.h"

namespace orvex::app {
namespace {

TEST(ListPathFromCommandLine, QuotedPathAloneOtherwiseTheWholeText) {
  struct Case {
    const char* name;
    std::u16string commandLine, expected;
  };
  const Case cases[] = {
      {"empty: no override", u"", u""},
      {"quoted path", u"\"C:\\Game Files\\list.txt\"", u"C:\\Game Files\\list.txt"},
      {"quoted path followed by another word", u"\"C:\\Game Files\\list.txt\" /extra", u"C:\\Game Files\\list.txt"},
      {"quoted path with non-ASCII names", u"\"D:\\ゲーム\\一覧.txt\"", u"D:\\ゲーム\\一覧.txt"},
      {"unterminated quote runs to the end", u"\"C:\\Game Files\\list.txt", u"C:\\Game Files\\list.txt"},
      {"lone double quote", u"\"", u""},
      {"empty quotes", u"\"\"", u""},
      {"empty quotes followed by a word", u"\"\" C:\\list.txt", u""},
      // Unquoted text is taken whole, so a path with spaces works without quotes.
      {"unquoted path with spaces", u"C:\\Game Files\\list.txt", u"C:\\Game Files\\list.txt"},
      {"unquoted path followed by another word", u"C:\\list.txt /extra", u"C:\\list.txt /extra"},
      {"blanks around an unquoted path kept", u"  C:\\list.txt  ", u"  C:\\list.txt  "},
      {"quote after a leading blank kept", u" \"C:\\list.txt\"", u" \"C:\\list.txt\""},
      {"quote inside the text kept", u"C:\\a\"b\".txt", u"C:\\a\"b\".txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ListPathFromCommandLine(c.commandLine), c.expected) << text::Utf16ToUtf8(c.commandLine);
  }
}

}  // namespace
}  // namespace orvex::app
