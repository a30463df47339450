// The user configuration's sections, value rules and colours.
#include <gtest/gtest.h>

#include <string>

#include "config/user_config.h"

namespace orvex::config {
namespace {

// Settings text is parsed as an INI document and applied to a fresh UserConfig, first the section
// "default" and then "jp". A value accepted from the second section therefore overrides the first,
// and a refused one leaves what was there, down to the built-in default. The tests use this to
// tell refused values from accepted ones, setting by setting. ParseColor is also called directly,
// to check its result and its output parameter.
UserConfig Apply(std::u16string_view text) {
  IniDocument ini;
  ini.LoadText(text);
  UserConfig config;
  ApplyConfigSection(config, ini, u"default");
  ApplyConfigSection(config, ini, u"jp");
  return config;
}

TEST(UserConfig, Defaults) {
  const UserConfig config;
  // Full-width letters and katakana, so the same name typed in ASCII would not compare equal.
  EXPECT_EQ(config.fontName, u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF");
  EXPECT_EQ(config.fontSize, 14);
  EXPECT_EQ(config.language, u"jp");
  EXPECT_EQ(config.fileListPath, u"");
  EXPECT_EQ(config.guiFilePath, u"");
  EXPECT_EQ(config.messageFilePath, u"");
  EXPECT_EQ(config.memoBgColor, 0x00121212u);
  EXPECT_EQ(config.memoTextColor, 0x00FFFFFFu);
  EXPECT_EQ(config.repairSource, u"");
}

TEST(UserConfig, SectionJpAppliesAfterDefaultWhateverTheLanguage) {
  // Language=en does not stop the [jp] section from being applied: here "jp" is a fixed section
  // name, not the chosen language.
  const UserConfig config = Apply(u"[jp]\nFontSize=16\n[default]\nFontSize=12\nLanguage=en\n");
  EXPECT_EQ(config.fontSize, 16) << "jp is applied second even when it comes first in the file";
  EXPECT_EQ(config.language, u"en");
}

TEST(UserConfig, OtherSectionsAndCasesAreIgnored) {
  // Nothing here may take effect: a key before any header, a section that is not applied, and
  // section and key names in another case. The results are the defaults.
  const UserConfig config = Apply(u"FontSize=20\n[en]\nFontSize=30\nLanguage=en\n[default]\nfontsize=40\n"
                                  u"[Default]\nFontSize=50\n[JP]\nFontSize=60\n");
  EXPECT_EQ(config.fontSize, 14);
  EXPECT_EQ(config.language, u"jp");
}

struct FontSizeCase {
  std::u16string value;
  std::int32_t expected;
};

TEST(UserConfig, FontSizeRange) {
  // Sizes from 6 to 72 are taken, both ends included. Others are refused, not clamped, so 73 gives
  // the default 14 and not 72. Parsing skips a leading blank and stops at the first character that
  // is no digit, so "12.5" gives 12 and "20px" gives 20.
  const FontSizeCase cases[] = {
      {u"6", 6},   {u"72", 72}, {u"5", 14},     {u"73", 14},  {u"big", 14}, {u"12.5", 12},
      {u" 20", 20}, {u"20px", 20}, {u"", 14},   {u"-10", 14}, {u"+8", 8},   {u"99999999999", 14},
  };
  for (const FontSizeCase& c : cases) {
    EXPECT_EQ(Apply(u"[default]\nFontSize=" + c.value + u"\n").fontSize, c.expected)
        << testing::PrintToString(c.value);
  }
  EXPECT_EQ(Apply(u"[default]\nFontSize=12\n[jp]\nFontSize=5\n").fontSize, 12) << "a bad value keeps the earlier one";
}

TEST(UserConfig, HashThreadsRange) {
  struct Case {
    std::u16string text;
    std::uint32_t expected;
  };
  // Zero is both the default and a valid value. The last two rows tell them apart: an explicit 0
  // in [jp] replaces the 4, while an empty value keeps it. 257 falls back to 0 and is not cut to
  // 256.
  const Case cases[] = {
      {u"", 0},
      {u"[default]\nHashThreads=1\n", 1},
      {u"[default]\nHashThreads=256\n", 256},
      {u"[default]\nHashThreads=257\n", 0},
      {u"[default]\nHashThreads=-1\n", 0},
      {u"[default]\nHashThreads=two\n", 0},
      {u"[default]\nHashThreads=4\n[jp]\nHashThreads=0\n", 0},
      {u"[default]\nHashThreads=4\n[jp]\nHashThreads=\n", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(Apply(c.text).hashThreads, c.expected) << testing::PrintToString(c.text);
}

// Only an address the download code reads is taken; anything else leaves
// the earlier value, and no value means no web source.
TEST(UserConfig, RepairSourceTakesOnlyReadableWebAddresses) {
  struct Case {
    std::u16string text;
    std::u16string expected;
  };
  // The scheme matches in any case, but the address is kept as written. The row with a blank after
  // "=" is refused because values reach the check untrimmed. User data before the host, a blank
  // inside and a missing host are refused too.
  const Case cases[] = {
      {u"", u""},
      {u"[default]\nRepairSource=https://cdn.example.com/game/spare.qpk\n", u"https://cdn.example.com/game/spare.qpk"},
      {u"[default]\nRepairSource=http://127.0.0.1:8080/files/\n", u"http://127.0.0.1:8080/files/"},
      {u"[default]\nRepairSource=HTTPS://Example.com/a.qpk\n", u"HTTPS://Example.com/a.qpk"},
      {u"[default]\nRepairSource=ftp://example.com/a.qpk\n", u""},
      {u"[default]\nRepairSource=C:\\spare\\a.qpk\n", u""},
      {u"[default]\nRepairSource=example.com/a.qpk\n", u""},
      {u"[default]\nRepairSource=https://user:pw@example.com/a.qpk\n", u""},
      {u"[default]\nRepairSource=https://example.com/a b.qpk\n", u""},
      {u"[default]\nRepairSource= https://example.com/a.qpk\n", u""},
      {u"[default]\nRepairSource=https://\n", u""},
      {u"[default]\nrepairsource=https://example.com/a.qpk\n", u""},
      {u"[default]\nRepairSource=https://a.example/x.qpk\n[jp]\nRepairSource=https://b.example/\n",
       u"https://b.example/"},
      {u"[default]\nRepairSource=https://a.example/x.qpk\n[jp]\nRepairSource=\n", u"https://a.example/x.qpk"},
      {u"[default]\nRepairSource=https://a.example/x.qpk\n[jp]\nRepairSource=nonsense\n",
       u"https://a.example/x.qpk"},
      {u"[en]\nRepairSource=https://a.example/x.qpk\n", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Apply(c.text).repairSource, c.expected) << testing::PrintToString(c.text);
  }
}

TEST(UserConfig, TextsNeedAValuePathsDoNot) {
  // [jp] repeats every key except MessageFilePath, which therefore keeps its value from [default].
  // An empty value is ignored for the name and the language but replaces a path.
  const UserConfig config = Apply(
      u"[default]\nFontName=Consolas\nLanguage=en\nFileListPath=lists\\main.qpk\nGuiFilePath=g.txt\n"
      u"MessageFilePath=m.txt\n"
      u"[jp]\nFontName=\nLanguage=\nFileListPath=\nGuiFilePath= \n");
  EXPECT_EQ(config.fontName, u"Consolas") << "an empty FontName is not taken";
  EXPECT_EQ(config.language, u"en") << "an empty Language is not taken";
  EXPECT_EQ(config.fileListPath, u"") << "an empty path cancels the earlier one";
  EXPECT_EQ(config.guiFilePath, u" ") << "paths are verbatim";
  EXPECT_EQ(config.messageFilePath, u"m.txt");
}

TEST(UserConfig, ColoursChangeOnlyWhenTheyParse) {
  EXPECT_EQ(Apply(u"[default]\nMemoBgColor=#FF0000\n").memoBgColor, 0x000000FFu);
  EXPECT_EQ(Apply(u"[default]\nMemoTextColor=00ff80\n").memoTextColor, 0x0080FF00u);
  EXPECT_EQ(Apply(u"[default]\nMemoBgColor=#FF0000\n[jp]\nMemoBgColor=red\n").memoBgColor, 0x000000FFu);
  EXPECT_EQ(Apply(u"[default]\nMemoBgColor=\n").memoBgColor, 0x00121212u);
}

struct ColorCase {
  std::u16string text;
  bool ok;
  ColorRef expected;  // when ok
};

TEST(ParseColor, Cases) {
  // Accepted is exactly six ASCII hex digits after at most one "#", with no blanks around them.
  // #123456 shows the byte order best: 12 ends up lowest, giving 0x00563412. The full-width F is
  // refused although it looks like a hex digit.
  const ColorCase cases[] = {
      {u"#FF0000", true, 0x000000FF}, {u"FF0000", true, 0x000000FF},  {u"#ff0000", true, 0x000000FF},
      {u"#00FF00", true, 0x0000FF00}, {u"#0000FF", true, 0x00FF0000},  {u"#123456", true, 0x00563412},
      {u"aBcDeF", true, 0x00EFCDAB},  {u"#000000", true, 0x00000000},  {u"#FFFFFF", true, 0x00FFFFFF},
      {u"#F00", false, 0},            {u"red", false, 0},              {u"#FF00000", false, 0},
      {u"", false, 0},                {u"#", false, 0},                {u" #FF0000", false, 0},
      {u"#FF0000 ", false, 0},        {u"##FF0000", false, 0},         {u"#GG0000", false, 0},
      {u"0xFF00", false, 0},          {u"#\uFF26F0000", false, 0},     {u"-FFFFF", false, 0},
  };
  for (const ColorCase& c : cases) {
    // A start value that no accepted row expects, so the second check shows that a refused text
    // leaves the output untouched and an accepted one really writes it.
    ColorRef color = 0xABCDEF;
    EXPECT_EQ(ParseColor(c.text, color), c.ok) << testing::PrintToString(c.text);
    EXPECT_EQ(color, c.ok ? c.expected : 0xABCDEFu) << testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace orvex::config
