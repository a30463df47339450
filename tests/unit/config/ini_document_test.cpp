// The settings-file syntax and the typed reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/ini_document.h"
#include "support/temp_dir.h"

namespace orvex::config {
namespace {

// Parses short texts and compares the resulting map of sections, then reads single keys as
// integer, boolean and string, each with a default. Parsing keeps values verbatim, so the meaning
// of blanks is settled by the typed reads: GetInt skips leading ones, GetBool does not, and
// GetString returns them. The last test feeds files and raw bytes through the same reads to cover
// the encodings and failed loads.
IniDocument Parse(std::u16string_view text) {
  IniDocument ini;
  ini.LoadText(text);
  return ini;
}

// One key of the document in flat form, so the nested maps can be compared as a simple list.
struct Entry {
  std::u16string section;
  std::u16string key;
  std::u16string value;
};

struct SyntaxCase {
  const char* name;
  std::u16string text;
  std::vector<Entry> entries;  // the whole document, in map order
};

// Comparing whole documents also catches entries that should not be there. The expected lists
// follow the order of the maps, by code unit: the empty section comes before A, and Window before
// window. A header without ] changes nothing, so in that case X still lands in A.
TEST(IniDocument, Syntax) {
  const SyntaxCase cases[] = {
      {"blanks around =", u"[Window]\nWidth = 800\n", {{u"Window", u"Width", u" 800"}}},
      {"value verbatim", u"[Pack]\nFolderName = Orvex \t\n", {{u"Pack", u"FolderName", u" Orvex \t"}}},
      {"further = stay in the value", u"[S]\nKey=a=b\n", {{u"S", u"Key", u"a=b"}}},
      {"later line wins", u"[W]\nWidth=1\nWidth=2\n", {{u"W", u"Width", u"2"}}},
      {"comments", u"[S]\n  // remark=1\n;a=1\n#b=1\n\t;c=1\nd=1 // not a comment\n",
       {{u"S", u"d", u"1 // not a comment"}}},
      {"leading blanks removed", u" \t[S]\n\t Key=1\n", {{u"S", u"Key", u"1"}}},
      {"header without ] ignored", u"[A]\n[Window\nX=1\n", {{u"A", u"X", u"1"}}},
      {"header name verbatim", u"[ Window ]\nX=1\n", {{u" Window ", u"X", u"1"}}},
      {"text after ] ignored", u"[Window] trailing ] text\nX=1\n", {{u"Window", u"X", u"1"}}},
      {"[] names the empty section", u"[A]\n[]\nX=1\n", {{u"", u"X", u"1"}}},
      {"keys before any header", u"X=1\n[A]\nY=2\n", {{u"", u"X", u"1"}, {u"A", u"Y", u"2"}}},
      {"repeated header joins", u"[A]\nX=1\n[B]\nX=2\n[A]\nY=3\n",
       {{u"A", u"X", u"1"}, {u"A", u"Y", u"3"}, {u"B", u"X", u"2"}}},
      {"line without = ignored", u"[A]\njust text\nX=1\n", {{u"A", u"X", u"1"}}},
      {"empty key", u"[A]\n =v\n", {{u"A", u"", u"v"}}},
      {"trailing blanks of key removed", u"[A]\nKey \t=v\n", {{u"A", u"Key", u"v"}}},
      {"empty value", u"[A]\nKey=\n", {{u"A", u"Key", u""}}},
      {"last line without break", u"[A]\r\nKey=v", {{u"A", u"Key", u"v"}}},
      {"CR LF removed from value", u"[A]\r\nKey=v\r\n", {{u"A", u"Key", u"v"}}},
      {"CR CR LF keeps one CR", u"[A]\r\nKey=v\r\r\n", {{u"A", u"Key", u"v\r"}}},
      {"case matters", u"[window]\nwidth=1\n[Window]\nWidth=2\n",
       {{u"Window", u"Width", u"2"}, {u"window", u"width", u"1"}}},
      {"only blanks", u"  \n\t\n", {}},
  };
  for (const SyntaxCase& c : cases) {
    const IniDocument ini = Parse(c.text);
    std::vector<Entry> got;
    for (const auto& [section, keys] : ini.sections) {
      for (const auto& [key, value] : keys) got.push_back({section, key, value});
    }
    // Stops the test on a different length, since the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(got.size(), c.entries.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].section, c.entries[i].section) << c.name;
      EXPECT_EQ(got[i].key, c.entries[i].key) << c.name;
      EXPECT_EQ(got[i].value, c.entries[i].value) << c.name;
    }
  }
}

struct IntCase {
  std::u16string line;  // in [S], key K
  std::int32_t expected;
};

// The number is read up to the first character that does not fit: 800px gives 800, 12.5 gives 12
// and 0x10 gives 0. A value outside 32 bits is not clamped: 2147483648 is one too large and yields
// the default 55.
TEST(IniDocument, GetInt) {
  // The lowest value is written as -2147483647 - 1 because 2147483648 by itself does not fit a
  // 32-bit int.
  const IntCase cases[] = {
      {u"K=800", 800},          {u"K = 800", 800},           {u"K=800px", 800},
      {u"K= 800px", 800},       {u"K=-1", -1},               {u"K=+7", 7},
      {u"K=\t 12", 12},         {u"K=007", 7},               {u"K=2147483647", 2147483647},
      {u"K=-2147483648", -2147483647 - 1},                   {u"K=2147483648", 55},
      {u"K=-2147483649", 55},   {u"K=99999999999999999999", 55},
      {u"K=", 55},              {u"K=wide", 55},             {u"K=-", 55},
      {u"K=+-1", 55},           {u"K=- 1", 55},              {u"K=0x10", 0},
      {u"K=12.5", 12},          {u"Other=1", 55},
  };
  for (const IntCase& c : cases) {
    const IniDocument ini = Parse(u"[S]\n" + c.line + u"\n");
    EXPECT_EQ(ini.GetInt(u"S", u"K", 55), c.expected) << testing::PrintToString(std::u16string(c.line));
  }
  const IniDocument ini = Parse(u"[S]\nK=1\n");
  EXPECT_EQ(ini.GetInt(u"T", u"K", 55), 55) << "missing section";
}

// Two defaults are needed to tell a value read as false from a missing one: K=2 gives false with
// both, while K= follows the default.
struct BoolCase {
  std::u16string line;
  bool expectedWithFalse;  // default false
  bool expectedWithTrue;   // default true
};

TEST(IniDocument, GetBool) {
  // The true forms here are 1, t, True, yes and Y. A blank before the 1 makes the value false even
  // when the default is true.
  const BoolCase cases[] = {
      {u"K=1", true, true},     {u"K=t", true, true},      {u"K=True", true, true},
      {u"K=yes", true, true},   {u"K=Y", true, true},      {u"K=0", false, false},
      {u"K=no", false, false},  {u"K=false", false, false}, {u"K= 1", false, false},
      {u"K=2", false, false},   {u"K=", false, true},      {u"Other=1", false, true},
  };
  for (const BoolCase& c : cases) {
    const IniDocument ini = Parse(u"[S]\n" + c.line + u"\n");
    EXPECT_EQ(ini.GetBool(u"S", u"K", false), c.expectedWithFalse) << testing::PrintToString(c.line);
    EXPECT_EQ(ini.GetBool(u"S", u"K", true), c.expectedWithTrue) << testing::PrintToString(c.line);
  }
}

TEST(IniDocument, GetString) {
  const IniDocument ini = Parse(u"Top=1\n[Pack]\nFolderName = Orvex\nPassword=\n");
  EXPECT_EQ(ini.GetString(u"Pack", u"FolderName", u"d"), u" Orvex");
  EXPECT_EQ(ini.GetString(u"Pack", u"Password", u"d"), u"") << "present and empty is not the default";
  EXPECT_EQ(ini.GetString(u"Pack", u"Missing", u"d"), u"d");
  EXPECT_EQ(ini.GetString(u"pack", u"FolderName", u"d"), u"d");
  EXPECT_EQ(ini.GetString(u"Window", u"Top", u"d"), u"d") << "keys before a header are not in a named section";
  // Keys above the first header belong to the section with the empty name and can be read from
  // there.
  EXPECT_EQ(ini.GetString(u"", u"Top", u"d"), u"1");
}

TEST(IniDocument, LoadFileAndBytes) {
  test::TempDir dir;
  IniDocument ini;
  // Gives the document old content, so the failed load below can show that it was dropped.
  ini.LoadText(u"[Old]\nA=1\n");
  EXPECT_FALSE(ini.LoadFile(dir.Join("missing.dat")));
  EXPECT_TRUE(ini.sections.empty()) << "earlier content dropped even when the open fails";

  // An empty file is a successful load without sections, and the typed reads then return their
  // defaults.
  EXPECT_TRUE(ini.LoadFile(dir.Write("empty.dat", "")));
  EXPECT_TRUE(ini.sections.empty());
  EXPECT_EQ(ini.GetInt(u"Window", u"Width", 700), 700);

  EXPECT_FALSE(ini.LoadFile(dir.MakeFolder("folder.dat"))) << "a folder cannot be read";

  const std::string utf8 = "\xEF\xBB\xBF[Window]\r\nWidth=800\r\n";
  // The digits stand in separate literals because "\0" followed directly by 0 would merge into one
  // escape and lose a byte.
  static const char kUtf16[] = "\xFF\xFE[\0W\0i\0n\0d\0o\0w\0]\0\r\0\n\0W\0i\0d\0t\0h\0=\0" "8\0" "0\0" "0\0";
  const std::string utf16(kUtf16, sizeof(kUtf16) - 1);
  // Removes the two bytes of the mark and leaves the text as it was.
  const std::string utf16NoMark = utf16.substr(2);
  ASSERT_TRUE(ini.LoadFile(dir.Write("utf8.dat", utf8)));
  EXPECT_EQ(ini.GetInt(u"Window", u"Width", 700), 800);
  ASSERT_TRUE(ini.LoadFile(dir.Write("utf16.dat", utf16)));
  EXPECT_EQ(ini.GetInt(u"Window", u"Width", 700), 800) << "UTF-16LE with its mark reads the same";
  // The load still reports success. Just the lookup shows that Window and Width were not
  // recognised, so 700 comes back.
  ASSERT_TRUE(ini.LoadFile(dir.Write("utf16nomark.dat", utf16NoMark)));
  EXPECT_EQ(ini.GetInt(u"Window", u"Width", 700), 700) << "without the mark nearly nothing is left";

  const std::vector<std::uint8_t> none;
  // Unlike an empty file, an empty byte range counts as a failed load.
  EXPECT_FALSE(ini.LoadBytes(none));
  const std::vector<std::uint8_t> bytes(utf8.begin(), utf8.end());
  ASSERT_TRUE(ini.LoadBytes(bytes));
  EXPECT_EQ(ini.GetInt(u"Window", u"Width", 700), 800);
}

}  // namespace
}  // namespace orvex::config
