// The path rule for the tool's own files, and the settings box text.
#include <gtest/gtest.h>

#include <string>

#include "config/resolve_path.h"
#include "config/settings_text.h"

namespace orvex::config {
namespace {

// Checks pure text functions that touch no disk: the rule that joins a configured path to the
// program folder, the choice of the hash list path built on that rule, and the text of the
// settings box. PathCase pairs a configured path with the result for the fixed folder C:\Games\X.
struct PathCase {
  std::u16string configured;
  std::u16string expected;
};

TEST(ResolvePath, Cases) {
  const std::u16string base = u"C:\\Games\\X";
  // A path stays as it is when it starts with two backslashes or has a colon as its second
  // character, whatever the first one is, so 1: is kept while : and ab:c are joined. A single
  // leading backslash does not count as absolute and leads to a double one. An empty path takes
  // the default name.
  const PathCase cases[] = {
      {u"", u"C:\\Games\\X\\Orvex_config_u.txt"},
      {u"conf\\user.txt", u"C:\\Games\\X\\conf\\user.txt"},
      {u"D:\\cfg\\user.txt", u"D:\\cfg\\user.txt"},
      {u"D:cfg", u"D:cfg"},
      {u"\\\\server\\share\\user.txt", u"\\\\server\\share\\user.txt"},
      {u"\\\\", u"\\\\"},
      {u"\\cfg\\user.txt", u"C:\\Games\\X\\\\cfg\\user.txt"},
      {u"..\\up.txt", u"C:\\Games\\X\\..\\up.txt"},
      {u"a/b.txt", u"C:\\Games\\X\\a/b.txt"},
      {u" spaced .txt", u"C:\\Games\\X\\ spaced .txt"},
      {u"x", u"C:\\Games\\X\\x"},
      {u":", u"C:\\Games\\X\\:"},
      {u"1:", u"1:"},
      {u"ab:c", u"C:\\Games\\X\\ab:c"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(ResolvePath(base, c.configured, u"Orvex_config_u.txt"), c.expected)
        << testing::PrintToString(c.configured);
  }
  EXPECT_EQ(ResolvePath(u"C:\\", u"", u"a.txt"), u"C:\\\\a.txt") << "nothing is normalised";
}

TEST(HashListPath, OverrideThenFileListPath) {
  UserConfig config;
  // With neither an override nor a configured path the default name is used.
  EXPECT_EQ(HashListPath(u"C:\\G", u"", config), u"C:\\G\\Orvex_filelist.qpk");
  config.fileListPath = u"lists\\main.qpk";
  EXPECT_EQ(HashListPath(u"C:\\G", u"", config), u"C:\\G\\lists\\main.qpk");
  config.fileListPath = u"E:\\main.qpk";
  EXPECT_EQ(HashListPath(u"C:\\G", u"", config), u"E:\\main.qpk");
  // The override in the second argument wins over the configured path and is not joined to the
  // folder, so a relative one stays relative.
  EXPECT_EQ(HashListPath(u"C:\\G", u"other list.txt", config), u"other list.txt") << "shown unchanged";
}

TEST(SettingsText, DefaultsWithoutPack) {
  // The list path is passed in ready-made and printed as it is. The last argument decides the pack
  // mode line.
  const std::u16string text = BuildSettingsText(UserConfig {}, AppIni {}, u"C:\\G\\Orvex_filelist.qpk", false);
  EXPECT_EQ(text,
            u"Current Settings:\r\n"
            u"\r\n"
            u"Font: ＭＳ ゴシック 14px\r\n"
            u"Language: jp\r\n"
            u"Show OK files: Yes\r\n"
            u"Auto start: No\r\n"
            u"File list: C:\\G\\Orvex_filelist.qpk\r\n"
            u"Pack mode: No\r\n"
            u"\r\n"
            u"To change settings, edit the INI files directly.");
}

TEST(SettingsText, ChangedValues) {
  UserConfig config;
  config.fontName = u"Consolas";
  config.fontSize = 9;
  config.language = u"en";
  AppIni ini;
  // Both switches are turned against their defaults, so swapped Yes and No lines would show.
  ini.showOkFiles = false;
  ini.autoStart = true;
  EXPECT_EQ(BuildSettingsText(config, ini, u"list.txt", true),
            u"Current Settings:\r\n\r\nFont: Consolas 9px\r\nLanguage: en\r\nShow OK files: No\r\n"
            u"Auto start: Yes\r\nFile list: list.txt\r\nPack mode: Yes\r\n\r\n"
            u"To change settings, edit the INI files directly.");
}

}  // namespace
}  // namespace orvex::config
