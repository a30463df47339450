// "Orvex.dat": reading, the first-close template, and the in-place update of
// the window keys on real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/app_ini.h"
#include "support/temp_dir.h"

namespace orvex::config {
namespace {

// Runs the read, template and rewrite functions against real files in the fixture's temporary
// folder, which is built anew for each test along with the fixture. A test puts raw bytes at the
// ini path, calls ReadAppIni, SaveAppIni, WriteIniTemplate or RewriteWindowSection, then compares
// the record or the exact bytes on disk. WithPath ties a record to the folder; a default AppIni
// has an empty path and reaches no file. SaveAppIni chooses between template and rewrite by
// whether the file exists, so a Put before the save decides which branch is tested.
class AppIniTest : public testing::Test {
 protected:
  // Sets just the path. The other fields keep the defaults of AppIni, which is where expected
  // values such as 700 and 500 come from in tests that set nothing else.
  AppIni WithPath() const {
    AppIni ini;
    ini.iniPath = IniPathFor(dir.Text());
    return ini;
  }
  // Gives the raw bytes, so the byte order mark and the CR LF breaks take part in each comparison.
  std::string Written() const { return dir.Read("Orvex.dat"); }
  void Put(std::string_view bytes) const { dir.Write("Orvex.dat", bytes); }
  test::TempDir dir;
};

TEST(AppIniDefaults, AreTheDocumentedOnes) {
  const AppIni ini;
  // The remark above X in the template explains -1 as "centre the window on the first start".
  EXPECT_EQ(ini.x, -1);
  EXPECT_EQ(ini.y, -1);
  EXPECT_EQ(ini.width, 700);
  EXPECT_EQ(ini.height, 500);
  EXPECT_FALSE(ini.maximized);
  EXPECT_EQ(ini.configFilePath, u"");
  EXPECT_EQ(ini.folderName, u"Orvex");
  EXPECT_EQ(ini.password, u"");
  EXPECT_FALSE(ini.autoStart);
  EXPECT_TRUE(ini.showOkFiles);
  EXPECT_EQ(ini.iniPath, u"");
  // The folder and the file name are joined with a backslash on each platform, and the folder text
  // is not altered.
  EXPECT_EQ(IniPathFor(u"C:\\Games\\X"), u"C:\\Games\\X\\Orvex.dat");
}

TEST_F(AppIniTest, MissingFileKeepsEveryFieldAndCreatesNothing) {
  AppIni ini = WithPath();
  ini.width = 1234;  // not a default: a missing file must leave it alone
  ReadAppIni(ini);
  EXPECT_EQ(ini.width, 1234);
  // A read must not create the file: SaveAppIni takes a missing file as the sign that the template
  // is still to be written.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Orvex.dat"));
}

TEST_F(AppIniTest, ReadsEveryKey) {
  // The input mixes the forms a number may take: 800px stops at the p and gives 800, and the blank
  // before 600 is skipped. The last line has no break and must still count.
  Put("\xEF\xBB\xBF[Window]\r\nX=10\r\nY=-20\r\nWidth=800px\r\nHeight= 600\r\nMaximized=yes\r\n"
      "[Config]\r\nConfigFilePath=conf\\user.txt\r\n[Pack]\r\nFolderName=Data\r\nPassword= secret \r\n"
      "[App]\r\nAutoStart=1\r\nShowOkFiles=0");
  AppIni ini = WithPath();
  ReadAppIni(ini);
  EXPECT_EQ(ini.x, 10);
  EXPECT_EQ(ini.y, -20);
  EXPECT_EQ(ini.width, 800);
  EXPECT_EQ(ini.height, 600);
  EXPECT_TRUE(ini.maximized);
  EXPECT_EQ(ini.configFilePath, u"conf\\user.txt");
  EXPECT_EQ(ini.folderName, u"Data");
  // Strings are kept verbatim, so both blanks stay, unlike the blank before 600.
  EXPECT_EQ(ini.password, u" secret ");
  EXPECT_TRUE(ini.autoStart);
  EXPECT_FALSE(ini.showOkFiles);
}

TEST_F(AppIniTest, BadOrMissingValuesTakeTheirDefaults) {
  // X and Y stand in a section whose name differs in case, wide has no digits to parse, and the
  // value of Maximized starts with a blank, which a boolean read does not skip.
  Put("[window]\nX=5\nY=5\n[Window]\nWidth=wide\nMaximized= 1\n[Pack]\nFolderName=\n");
  AppIni ini = WithPath();
  // Start values that differ from the defaults show that a missing key is reset, not skipped: x
  // goes from 99 back to -1.
  ini.x = 99;
  ini.height = 99;
  ini.autoStart = true;
  ini.showOkFiles = false;
  ReadAppIni(ini);
  EXPECT_EQ(ini.x, -1) << "[window] in lower case is another section";
  EXPECT_EQ(ini.y, -1);
  EXPECT_EQ(ini.width, 700);
  EXPECT_EQ(ini.height, 500);
  EXPECT_FALSE(ini.maximized) << "a blank after = reads false";
  EXPECT_EQ(ini.folderName, u"") << "present and empty is not the default";
  EXPECT_FALSE(ini.autoStart);
  EXPECT_TRUE(ini.showOkFiles);
}

TEST_F(AppIniTest, EmptyFileGivesDefaults) {
  // A file of zero bytes counts as read, so width goes from 1 to 700. A missing file would have
  // left the 1.
  Put("");
  AppIni ini = WithPath();
  ini.width = 1;
  ReadAppIni(ini);
  EXPECT_EQ(ini.width, 700);
}

TEST_F(AppIniTest, EmptyIniPathDoesNothing) {
  AppIni ini;
  ini.width = 1;
  ReadAppIni(ini);
  EXPECT_EQ(ini.width, 1);
  // An empty path must not pass for a file that is yet to be created, or the save would go on to
  // the template.
  EXPECT_FALSE(SaveAppIni(ini));
  EXPECT_FALSE(WriteIniTemplate(ini));
  EXPECT_FALSE(RewriteWindowSection(ini));
}

// The complete file of the first close, byte for byte.
std::string ExpectedTemplate(const std::string& x, const std::string& y, const std::string& width,
                             const std::string& height, const std::string& maximized,
                             const std::string& configFilePath, const std::string& folderName,
                             const std::string& password, const std::string& autoStart,
                             const std::string& showOkFiles) {
  // The values arrive as finished text, so the number formatting of the code under test is
  // compared with literals and not with a second formatter.
  const std::string lines[] = {
      "// Orvex.ini",
      "// アプリケーション動作設定ファイル",
      "// ウィンドウ位置・サイズは終了時に自動保存されます",
      "// ユーザー設定は Orvex_config_u.txt で行ってください",
      "",
      "[Window]",
      "// ウィンドウ左上座標 (-1 = 初回起動時はセンター表示 / 終了時に自動更新)",
      "X=" + x,
      "Y=" + y,
      "// ウィンドウサイズ（終了時に自動更新）",
      "Width=" + width,
      "Height=" + height,
      "// 最大化状態で起動するか (1=はい / 0=いいえ / 終了時に自動更新)",
      "Maximized=" + maximized,
      "",
      "[Config]",
      "// ユーザー設定ファイルのパス",
      "// 空欄の場合は EXE と同じフォルダの Orvex_config_u.txt を使用",
      "ConfigFilePath=" + configFilePath,
      "",
      "[Pack]",
      "// Orvex フォルダのパック化ファイル名（FolderName.qpk）",
      "// EXE隣に Orvex.qpk があればパックから読み込み、なければフォルダ直読み",
      "FolderName=" + folderName,
      "// パック暗号化パスワード（Balerで作成時に設定したパスワード）",
      "// 暗号化なしの場合は空欄のままにしてください",
      "Password=" + password,
      "",
      "[App]",
      "// 起動時に自動でチェックを開始するか (1=はい / 0=いいえ)",
      "AutoStart=" + autoStart,
      "// 正常ファイルも結果ログに表示するか (1=表示 / 0=非表示)",
      "ShowOkFiles=" + showOkFiles,
  };
  // Counts blank lines too. A forgotten comma would join two neighbouring literals into one line,
  // and the changed count then stops the build.
  static_assert(std::size(lines) == 33);
  std::string text = "\xEF\xBB\xBF";
  // The last line gets its CR LF as well, so the file ends with a break.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST_F(AppIniTest, FirstCloseWritesTheTemplate) {
  AppIni ini = WithPath();
  // The five window values all differ from their defaults, so a template that wrote a default in
  // place of a field would not match.
  ini.x = 120;
  ini.y = -8;
  ini.width = 1024;
  ini.height = 768;
  ini.maximized = true;
  // No Put came before, so the file is missing and the save takes the template branch.
  ASSERT_TRUE(SaveAppIni(ini));
  EXPECT_EQ(Written(), ExpectedTemplate("120", "-8", "1024", "768", "1", "", "Orvex", "", "0", "1"));

  // Read back, the file gives the same record.
  AppIni back = WithPath();
  ReadAppIni(back);
  EXPECT_EQ(back.x, 120);
  EXPECT_EQ(back.y, -8);
  EXPECT_EQ(back.width, 1024);
  EXPECT_EQ(back.height, 768);
  EXPECT_TRUE(back.maximized);
  EXPECT_EQ(back.folderName, u"Orvex");
  EXPECT_TRUE(back.showOkFiles);
}

TEST_F(AppIniTest, TemplateCarriesEveryCurrentValueVerbatim) {
  AppIni ini = WithPath();
  ini.configFilePath = u"D:\\cfg\\user.txt";
  // The leading blank must reach the file as it is, because a read gives string values back
  // verbatim. The password below adds a non-ASCII letter that has to come out as UTF-8.
  ini.folderName = u" Data";
  ini.password = u"pä ss";
  ini.autoStart = true;
  ini.showOkFiles = false;
  ASSERT_TRUE(WriteIniTemplate(ini));
  EXPECT_EQ(Written(), ExpectedTemplate("-1", "-1", "700", "500", "0", "D:\\cfg\\user.txt", " Data", "pä ss", "1", "0"));
}

TEST_F(AppIniTest, TemplateReplacesAnExistingFile) {
  // Far longer than the template, so an overwrite that did not cut the old file would leave a tail
  // of z behind.
  Put(std::string(10000, 'z'));
  ASSERT_TRUE(WriteIniTemplate(WithPath()));
  EXPECT_EQ(Written(), ExpectedTemplate("-1", "-1", "700", "500", "0", "", "Orvex", "", "0", "1"));
}

// One file before and after the rewrite. The input may or may not start with a mark; the result is
// compared with one put in front.
struct RewriteCase {
  const char* name;
  std::string before;
  std::string after;  // without the byte order mark that every rewrite writes
};

// A matching line under [Window] is replaced whole: "  Width = 640 ; old" becomes "Width=640",
// losing indent, blanks and trailing text. An empty value still counts as a key line, so "X ="
// becomes "X=10", while "Height" without = is copied. Other lines keep their text, and just their
// breaks are brought to CR LF.
TEST_F(AppIniTest, RewriteWindowSectionOnRealFiles) {
  // New placement: X=10, Y=-20, Width=640, Height=480, Maximized=1.
  const RewriteCase cases[] = {
      {"plain section",
       "[Window]\r\nX=1\r\nY=2\r\nWidth=3\r\nHeight=4\r\nMaximized=0\r\n",
       "[Window]\r\nX=10\r\nY=-20\r\nWidth=640\r\nHeight=480\r\nMaximized=1\r\n"},
      {"indented key with blanks and trailing text",
       "[Window]\r\n  Width = 640 ; old\r\n\tX\t=5\r\n",
       "[Window]\r\nWidth=640\r\nX=10\r\n"},
      {"blank after = is rewritten", "[Window]\nMaximized= 1\n", "[Window]\r\nMaximized=1\r\n"},
      {"lower-case [window] is not updated",
       "[window]\r\nX=1\r\nWidth=3\r\n",
       "[window]\r\nX=1\r\nWidth=3\r\n"},
      {"missing keys are not added", "[Window]\r\nWidth=3\r\n", "[Window]\r\nWidth=640\r\n"},
      {"no [Window] section", "[App]\r\nAutoStart=1\r\n", "[App]\r\nAutoStart=1\r\n"},
      {"several [Window] sections",
       "[Window]\r\nX=1\r\n[App]\r\nX=1\r\n[Window]\r\nX=2\r\nX=3\r\n",
       "[Window]\r\nX=10\r\n[App]\r\nX=1\r\n[Window]\r\nX=10\r\nX=10\r\n"},
      {"[Window] anywhere in a header line, header copied as it stands",
       "  [Config][Window] x\r\nY=1\r\n[Config]\r\nY=1\r\n",
       "  [Config][Window] x\r\nY=-20\r\n[Config]\r\nY=1\r\n"},
      {"comments, blanks, other keys and lines without = stay",
       "[Window]\r\n// X=1\r\n;Y=1\r\n# Width=1\r\n  \r\n\r\nTitle = keep me \r\nHeight\r\nX =\r\n",
       "[Window]\r\n// X=1\r\n;Y=1\r\n# Width=1\r\n  \r\n\r\nTitle = keep me \r\nHeight\r\nX=10\r\n"},
      {"keys are exact", "[Window]\r\nx=1\r\nWIDTH=2\r\nXpos=3\r\n", "[Window]\r\nx=1\r\nWIDTH=2\r\nXpos=3\r\n"},
      {"keys before any header stay", "X=1\r\n[Window]\r\nX=1\r\n", "X=1\r\n[Window]\r\nX=10\r\n"},
      {"LF and CR CR LF become CR LF; final break added",
       "[Window]\nX=1\r\r\nname=a\r\r\n[App]\nAutoStart=1",
       "[Window]\r\nX=10\r\nname=a\r\n[App]\r\nAutoStart=1\r\n"},
      {"UTF-8 mark and text kept", "\xEF\xBB\xBF// 設定\r\n[Window]\r\nX=1\r\n", "// 設定\r\n[Window]\r\nX=10\r\n"},
      {"mark alone", "\xEF\xBB\xBF", ""},
  };
  AppIni ini = WithPath();
  ini.x = 10;
  ini.y = -20;
  ini.width = 640;
  ini.height = 480;
  ini.maximized = true;
  for (const RewriteCase& c : cases) {
    // The file is put back before each of the two calls, since the first one has already changed
    // it.
    Put(c.before);
    // True means the file was written, not that a key was found: the case with no [Window] section
    // also succeeds.
    EXPECT_TRUE(RewriteWindowSection(ini)) << c.name;
    // For the input of a mark alone this expects a file of just those three bytes.
    EXPECT_EQ(Written(), "\xEF\xBB\xBF" + c.after) << c.name;
    // The close-time path takes the same road when the file exists.
    Put(c.before);
    EXPECT_TRUE(SaveAppIni(ini)) << c.name;
    EXPECT_EQ(Written(), "\xEF\xBB\xBF" + c.after) << c.name;
  }
}

TEST_F(AppIniTest, RewriteTurnsUtf16IntoUtf8) {
  // The literal is split before the digit 1 because "\0" followed directly by 1 would be read as
  // the single octal escape \01.
  static const char kUtf16[] =
      "\xFF\xFE[\0W\0i\0n\0d\0o\0w\0]\0\r\0\n\0X\0=\0" "1\0\r\0\n\0/\0/\0\xDD\x8A\r\0\n\0";  // "//" U+8ADD
  // The explicit length carries the embedded zero bytes along, and the minus 1 leaves out the
  // terminator the compiler adds.
  Put(std::string(kUtf16, sizeof(kUtf16) - 1));
  AppIni ini = WithPath();
  ini.x = 77;
  ASSERT_TRUE(SaveAppIni(ini));
  // DD 8A is U+8ADD in little-endian order and becomes E8 AB 9D in UTF-8. The text after the key
  // line thus survives the change of encoding.
  EXPECT_EQ(Written(), "\xEF\xBB\xBF[Window]\r\nX=77\r\n//\xE8\xAB\x9D\r\n");
}

TEST_F(AppIniTest, RewriteLeavesAnEmptyFileEmpty) {
  Put("");
  AppIni ini = WithPath();
  // The file exists, so the template is not used, and the rewrite reports false without adding
  // even a mark.
  EXPECT_FALSE(SaveAppIni(ini));
  EXPECT_EQ(Written(), "");
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Orvex.dat"));
}

TEST_F(AppIniTest, RewriteLeavesAFileThatDecodesOnlyInPartAlone) {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes inside the strings. Writing back just a decoded part would
  // lose the rest, such as the [App] section in the second case, so the expected outcome is a
  // refusal with the bytes untouched.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-16LE without its mark", "[\0W\0i\0n\0d\0o\0w\0]\0\r\0\n\0X\0=\0" "1\0\r\0\n\0"s},
      {"stray zero byte", "[Window]\r\nX=1\r\n\0[App]\r\nAutoStart=1\r\n"s},
      {"zero byte after the UTF-8 mark", "\xEF\xBB\xBF\0[Window]\r\nX=1\r\n"s},
  };
  AppIni ini = WithPath();
  // Differs from the X=1 in the files, so a rewrite that went ahead would show.
  ini.x = 77;
  for (const auto& c : cases) {
    Put(c.bytes);
    EXPECT_FALSE(SaveAppIni(ini)) << c.name;
    EXPECT_EQ(Written(), c.bytes) << c.name;
  }
}

TEST_F(AppIniTest, RewriteOfAMissingFileWritesNothing) {
  // Called directly, the rewrite does not fall back to the template; that choice belongs to
  // SaveAppIni.
  EXPECT_FALSE(RewriteWindowSection(WithPath()));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Orvex.dat"));
}

TEST_F(AppIniTest, SaveDecidesByExistenceNotByContent) {
  // A file that exists but holds nothing usable is rewritten, never replaced by the template.
  Put("just some text\r\n");
  // With no [Window] section nothing is updated, yet the save succeeds and the mark is added.
  ASSERT_TRUE(SaveAppIni(WithPath()));
  EXPECT_EQ(Written(), "\xEF\xBB\xBFjust some text\r\n");
}

}  // namespace
}  // namespace orvex::config
