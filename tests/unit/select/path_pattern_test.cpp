// Path patterns against relative paths: the glob rules within a name and
// across folders, anchoring, letter case, malformed patterns, and the lines
// of a patterns file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "select/path_pattern.h"
#include "text/utf.h"

namespace orvex::select {
namespace {

// Capitals for ASCII and Latin-1 letters: enough to show a fold at work in
// both builds, whatever the platform's own rule.
std::u16string TestCapitals(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded) {
    // Small and capital letters lie 0x20 apart in both ranges: 0x61 becomes 0x41, and 0xE9 becomes
    // 0xC9. 0xF7 is the division sign, which would turn into the multiplication sign 0xD7, and
    // 0xFF is left out because its capital lies outside Latin-1.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c = static_cast<char16_t>(c - 0x20);
  }
  return folded;
}

std::string Named(std::u16string_view pattern, std::u16string_view path) {
  return "pattern '" + text::Utf16ToUtf8(pattern) + "' against '" + text::Utf16ToUtf8(path) + "'";
}

// Builds a new filter for each call, so no pattern can influence the next. Add returns a message
// on failure and nullopt on success; a refused pattern is reported here and then matched against a
// filter that lacks it.
bool FilterMatches(std::u16string_view pattern, std::u16string_view path, CaseFold fold) {
  PathFilter filter(fold);
  const auto error = filter.Add(pattern);
  EXPECT_EQ(error, std::nullopt) << Named(pattern, path);
  return filter.Matches(path);
}

TEST(PathPattern, MatchesAsIgnoreFilesDo) {
  struct Case {
    std::u16string pattern, path;
    bool matched;
  };
  // Some rows need a second look. In "save [1].dat" the brackets form a class that takes the
  // single character 1, so the pattern matches "save 1.dat" and not the name with real brackets.
  // In "[]]x" the first "]" is a member because it directly follows the "[". The lone surrogate
  // 0xD83D is half of the letter in the class and must not match it.
  const Case cases[] = {
      // "*" and "?" stay within one name.
      {u"*.log", u"a.log", true},
      {u"*.log", u".log", true},
      {u"*.log", u"a.log.txt", false},
      {u"a?c", u"abc", true},
      {u"a?c", u"ac", false},
      {u"a?c", u"abbc", false},
      {u"x*y", u"x/y", false},
      {u"x?y", u"x/y", false},
      {u"*a*a*a*b", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {u"*a*a*a*b", u"xaxaxaxab", true},
      // No separator: a name at any depth, and a folder of that name takes
      // everything below it.
      {u"*.log", u"sub/deeper/a.log", true},
      {u"Saves", u"Saves/1.sav", true},
      {u"Saves", u"data/Saves/slot/1.sav", true},
      {u"Saves", u"Saves.bak", false},
      // A trailing "/": folders only.
      {u"Saves/", u"Saves/1.sav", true},
      {u"Saves/", u"x/Saves/1.sav", true},
      {u"Saves/", u"Saves", false},
      // A leading or inner "/" anchors at the top.
      {u"/Orvex.dat", u"Orvex.dat", true},
      {u"/Orvex.dat", u"sub/Orvex.dat", false},
      {u"Orvex.dat", u"sub/Orvex.dat", true},
      {u"logs/*.txt", u"logs/a.txt", true},
      {u"logs/*.txt", u"x/logs/a.txt", false},
      {u"logs/*.txt", u"logs/sub/a.txt", false},
      // "**" across folders.
      {u"**/x", u"x", true},
      {u"**/x", u"a/b/x", true},
      {u"**/x", u"ax", false},
      {u"a/**/b", u"a/b", true},
      {u"a/**/b", u"a/x/y/b", true},
      {u"a/**/b", u"a/xb", false},
      {u"a/**/b", u"c/a/b", false},
      {u"a/**", u"a/x", true},
      {u"a/**", u"a/x/y", true},
      {u"a/**", u"a", false},
      {u"**", u"any/thing", true},
      {u"a**b", u"axxb", true},
      {u"a**b", u"ax/xb", false},
      // Both separators, in patterns and in paths; runs of them are one.
      {u"logs\\*.txt", u"logs/a.txt", true},
      {u"logs/*.txt", u"logs\\a.txt", true},
      {u"a//b", u"a/b", true},
      // Classes, with "[[]" for a literal "[".
      {u"[abc].txt", u"b.txt", true},
      {u"[abc].txt", u"d.txt", false},
      {u"[!abc].txt", u"d.txt", true},
      {u"[^abc].txt", u"a.txt", false},
      {u"[a-c]x", u"bx", true},
      {u"[a-c]x", u"dx", false},
      {u"[]]x", u"]x", true},
      {u"[!]]x", u"]x", false},
      {u"[a-]", u"-", true},
      {u"save [[]1].dat", u"save [1].dat", true},
      {u"save [1].dat", u"save [1].dat", false},
      {u"save [1].dat", u"save 1.dat", true},
      // A letter outside the BMP is one letter.
      {u"?.txt", u"\U0001F600.txt", true},
      {u"[\U0001F600].txt", u"\U0001F600.txt", true},
      {u"[\U0001F600].txt", u"\xD83D.txt", false},
      // "!" and "#" stand for themselves where they do not start a pattern.
      {u"**/!keep", u"!keep", true},
      {u"/!keep", u"!keep", true},
      {u"#x", u"#x", true},
  };
  for (const Case& c : cases) {
    // Each row runs without a fold and again with one below, and both must agree: folding letter
    // case must not disturb the glob rules.
    EXPECT_EQ(FilterMatches(c.pattern, c.path, nullptr), c.matched) << Named(c.pattern, c.path);
    EXPECT_EQ(FilterMatches(c.pattern, c.path, TestCapitals), c.matched) << Named(c.pattern, c.path);
  }
}

// Guards against matching time that explodes with depth. Two "**" alone can share 3000 folders in
// 3001 ways, and each further one multiplies the choices, so a matcher that tried every split
// would not finish in reasonable time.
TEST(PathPattern, ManyLevelsAgainstDeepPaths) {
  std::u16string deep;
  for (int i = 0; i < 3000; ++i) deep += u"d/";
  const std::u16string patterns[] = {u"**/**/**/**/**/**/a", u"**/d/**/d/**/d/**/a", u"/**/*/**/?/**/a"};
  for (const std::u16string& pattern : patterns) {
    EXPECT_TRUE(FilterMatches(pattern, deep + u"a", nullptr)) << text::Utf16ToUtf8(pattern);
    // The path ending in "b" is the hard case, since no split can succeed and the search cannot
    // stop early at a match.
    EXPECT_FALSE(FilterMatches(pattern, deep + u"b", nullptr)) << text::Utf16ToUtf8(pattern);
  }
}

TEST(PathPattern, LetterCaseFollowsTheFold) {
  struct Case {
    std::u16string pattern, path;
    bool whenKept, whenIgnored;
  };
  // Folding must reach the pattern, the path and the members of a class. "[!a]" takes "A" while
  // case is kept, but with a fold both become "A" and the class excludes it. "[A-z]" holds "_"
  // (0x5F) as written, yet folding its ends gives A to Z, which stops at 0x5A; the row therefore
  // demands that a range also counts as written.
  const Case cases[] = {
      {u"*.LOG", u"a.log", false, true},
      {u"/orvex.dat", u"Orvex.dat", false, true},
      {u"[a-c].txt", u"B.txt", false, true},
      {u"[A-C].txt", u"b.txt", false, true},
      {u"[!a].txt", u"A.txt", true, false},
      {u"[A-z]", u"_", true, true},
      {u"\u00C9t\u00E9/", u"\u00E9T\u00C9/x", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FilterMatches(c.pattern, c.path, nullptr), c.whenKept) << Named(c.pattern, c.path);
    EXPECT_EQ(FilterMatches(c.pattern, c.path, TestCapitals), c.whenIgnored) << Named(c.pattern, c.path);
  }
}

TEST(PathPattern, ThePlatformsNameRuleDecidesLetterCase) {
#ifdef _WIN32
  // Names are expected to ignore letter case on Windows and to keep it in the other builds.
  constexpr bool kIgnored = true;
#else
  constexpr bool kIgnored = false;
#endif
  EXPECT_EQ(FilterMatches(u"/orvex.DAT", u"Orvex.dat", platform::NameComparisonKey), kIgnored);
  EXPECT_EQ(FilterMatches(u"\u00E9*", u"\u00C9t\u00E9.txt", platform::NameComparisonKey), kIgnored);
  // The same spelling has to match in both builds, whichever key the platform makes of it.
  EXPECT_TRUE(FilterMatches(u"/Orvex.dat", u"Orvex.dat", platform::NameComparisonKey));
}

TEST(PathPattern, MalformedPatternsSayWhy) {
  struct Case {
    std::u16string pattern;
    std::string why;
  };
  // A "]" directly after "[" or "[!" is a member, so "[]" and "[!]" never close. In "a/[b/c]" the
  // separator splits the names first, which leaves "[b" without its end. The two backslashes are
  // both separators with no name between them.
  const Case cases[] = {
      {u"", "empty"},
      {u"/", "names no file"},
      {u"\\\\", "names no file"},
      {u"[abc", "'[' has no ']'"},
      {u"[]", "'[' has no ']'"},
      {u"[!]", "'[' has no ']'"},
      {u"a/[b/c]", "'[' has no ']'"},
      {u"x[z-a]", "the range 'z-a' runs backwards"},
      {u"!keep", "leading '!'"},
      {u"..", "'.' and '..'"},
      {u"a/../b", "'.' and '..'"},
      {u"./a", "'.' and '..'"},
  };
  for (const Case& c : cases) {
    PathFilter filter(nullptr);
    const auto error = filter.Add(c.pattern);
    // Fatal, because the next line reads the message through the optional.
    ASSERT_TRUE(error.has_value()) << text::Utf16ToUtf8(c.pattern);
    // Looks for a part of the message, so the wording around it is free to change.
    EXPECT_NE(error->find(c.why), std::string::npos) << text::Utf16ToUtf8(c.pattern) << ": " << *error;
    // A refused pattern must leave nothing behind in the filter.
    EXPECT_TRUE(filter.Empty());
  }
}

TEST(PathPattern, PatternFileLines) {
  struct Case {
    std::string bytes;
    bool ok;
    std::vector<std::pair<std::size_t, std::u16string>> lines;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF*.log\r\n# saves\n\n  Saves/  \r\n\t/Orvex.dat\t\nlast", true,
       {{1, u"*.log"}, {4, u"Saves/"}, {5, u"/Orvex.dat"}, {6, u"last"}}},
      {"  # indented comment\n[#]x\n", true, {{2, u"[#]x"}}},
      {"caf\xC3\xA9\n", true, {{1, u"caf\u00E9"}}},
      {"", true, {}},
      {"caf\xE9\n", false, {}},
      {std::string("a\0b", 3), false, {}},
      {"\xFF\xFE*\0.\0l\0o\0g\0", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<PatternLine> lines;
    EXPECT_EQ(ReadPatternLines(c.bytes, lines), c.ok) << c.bytes;
    std::vector<std::pair<std::size_t, std::u16string>> got;
    for (const PatternLine& line : lines) got.emplace_back(line.line, line.pattern);
    // Compared for refused files as well, where the expected list is empty: a bad file yields no
    // lines, not the ones before the fault.
    EXPECT_EQ(got, c.lines) << c.bytes;
  }
}

}  // namespace
}  // namespace orvex::select
