// `orvex settings` and `orvex texts` run in-process on real program folders:
// settings file, pack (made by PackWriter), user configuration, text tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "pack/pack_format.h"
#include "pack/pack_writer.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

using test::CliRun;
using test::RunCli;

using orvex::test::Utf8;

using orvex::test::Bytes;

// Builds a version 3 pack in memory and returns its bytes, which the caller writes under the name
// the program looks for. Each entry pairs a UTF-16 name with its text.
std::vector<std::uint8_t> EncryptedPack(const std::u16string& password,
                                        const std::vector<std::pair<std::u16string, std::string>>& entries) {
  pack::PackWriter writer({.version = 3,
                           .flags = pack::kFlagEncrypted | pack::kFlagIndexEncrypted | pack::kFlagFileMac,
                           .password = password});
  for (const auto& [name, content] : entries) writer.Add({.name = name, .content = Bytes(content)});
  std::vector<std::uint8_t> bytes;
  // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. If the
  // build fails, the failure is recorded and the test goes on with whatever bytes holds.
  EXPECT_TRUE(writer.Build(bytes)) << writer.Error();
  return bytes;
}

// Each test gets a temporary folder of its own as the program folder. Base() is its path in UTF-8,
// used both for --base and for building the expected output.
class ConfigCommandsTest : public testing::Test {
 protected:
  std::string Base() const { return Utf8(dir.Text()); }
  test::TempDir dir;
};

// The output has three parts: a summary in words, the places of the INI files, and one key=value
// line per setting followed by the origin of each table. Settings can look different in each:
// FileListPath is empty in the last part, while the summary shows the path that results,
// Orvex_filelist.qpk in the base folder.
TEST_F(ConfigCommandsTest, SettingsWithNothingButTheProgram) {
  const CliRun run = RunCli({"settings", "--base", Base()});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "Current Settings:\n"
            "\n"
            "Font: ＭＳ ゴシック 14px\n"
            "Language: jp\n"
            "Show OK files: Yes\n"
            "Auto start: No\n"
            "File list: " + Base() + "\\Orvex_filelist.qpk\n"
            "Pack mode: No\n"
            "\n"
            "To change settings, edit the INI files directly.\n"
            "\n"
            "The INI files:\n"
            "  Orvex.dat: " + Base() + "\\Orvex.dat\n"
            "  Orvex_config_u.txt: " + Base() + "\\Orvex_config_u.txt (not there: the defaults hold)\n"
            "\n"
            "X=-1\n"
            "Y=-1\n"
            "Width=700\n"
            "Height=500\n"
            "Maximized=0\n"
            "ConfigFilePath=\n"
            "FolderName=Orvex\n"
            "Password=(empty)\n"
            "AutoStart=0\n"
            "ShowOkFiles=1\n"
            "FontName=ＭＳ ゴシック\n"
            "FontSize=14\n"
            "Language=jp\n"
            "FileListPath=\n"
            "GuiFilePath=\n"
            "MessageFilePath=\n"
            "MemoBgColor=#121212\n"
            "MemoTextColor=#FFFFFF\n"
            "HashThreads=0\n"
            "QuickStart=0\n"
            "RepairSource=\n"
            "Orvex_config_u.txt=defaults\n"
            "Orvex_gui_u.txt=defaults\n"
            "Orvex_message_u.txt=defaults\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "the diagnostic never writes Orvex.dat";
}

// Follows a setting through its sources. Orvex.dat names the pack, through FolderName=Data, and
// its password. The pack supplies the user configuration, which in turn points at a message table
// on disk.
TEST_F(ConfigCommandsTest, SettingsFromPackAndDisk) {
  // The first three bytes are a UTF-8 byte order mark, which must not become part of the [Window]
  // section name; X=10 in the output shows that it did not.
  dir.Write("Orvex.dat",
            "\xEF\xBB\xBF[Window]\r\nX=10\r\nY=20\r\nWidth=800\r\nHeight=600\r\nMaximized=1\r\n"
            "[Config]\r\nConfigFilePath=ignored.txt\r\n[Pack]\r\nFolderName=Data\r\nPassword=s3cret!\r\n"
            "[App]\r\nAutoStart=1\r\nShowOkFiles=0\r\n");
  // Both sections apply: [default] gives the font, and [jp] adds its keys on top because the
  // language is still jp when the file is read. The Language=en found there then becomes the
  // reported language. A colour may lack the "#" and mix its letter cases: 0a0B0c is printed as
  // #0A0B0C.
  dir.Write("Data.qpk", EncryptedPack(u"s3cret!", {{u"Orvex_config_u.txt",
                                                     "[default]\r\nFontName=Consolas\r\nFontSize=12\r\n"
                                                     "FileListPath=lists\\main.qpk\r\nMemoBgColor=#FF8000\r\n"
                                                     "[jp]\r\nLanguage=en\r\nMessageFilePath=msg\\m.txt\r\n"
                                                     "MemoTextColor=0a0B0c\r\nHashThreads=3\r\nQuickStart=1\r\n"
                                                     "RepairSource=https://cdn.example.com/game/\r\n"},
                                                    {u"Orvex_gui_u.txt", "NStartMenu.caption=Go\r\n"}}));
  // A decoy: ConfigFilePath names this file, but the pack has its own configuration and comes
  // first. The font size printed is 12, not 40, while the path is still shown along with the
  // reason it is passed over.
  dir.Write("ignored.txt", "[default]\r\nFontSize=40\r\n");
  // The pack holds no message table, so this one is taken from disk through MessageFilePath, and
  // the last output line says "disk" where the other two say "pack".
  dir.Write("msg/m.txt", "VerifyError=bad\r\n");
  const CliRun run = RunCli({"settings", "--base", Base()});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out,
            "Current Settings:\n"
            "\n"
            "Font: Consolas 12px\n"
            "Language: en\n"
            "Show OK files: No\n"
            "Auto start: Yes\n"
            "File list: " + Base() + "\\lists\\main.qpk\n"
            "Pack mode: Yes\n"
            "\n"
            "To change settings, edit the INI files directly.\n"
            "\n"
            "The INI files:\n"
            "  Orvex.dat: " + Base() + "\\Orvex.dat\n"
            "  Orvex_config_u.txt: " + Base() + "\\ignored.txt (now read from the pack Data.qpk, which comes first)\n"
            "\n"
            "X=10\n"
            "Y=20\n"
            "Width=800\n"
            "Height=600\n"
            "Maximized=1\n"
            "ConfigFilePath=ignored.txt\n"
            "FolderName=Data\n"
            "Password=(set)\n"
            "AutoStart=1\n"
            "ShowOkFiles=0\n"
            "FontName=Consolas\n"
            "FontSize=12\n"
            "Language=en\n"
            "FileListPath=lists\\main.qpk\n"
            "GuiFilePath=\n"
            "MessageFilePath=msg\\m.txt\n"
            "MemoBgColor=#FF8000\n"
            "MemoTextColor=#0A0B0C\n"
            "HashThreads=3\n"
            "QuickStart=1\n"
            "RepairSource=https://cdn.example.com/game/\n"
            "Orvex_config_u.txt=pack\n"
            "Orvex_gui_u.txt=pack\n"
            "Orvex_message_u.txt=disk " + Base() + "\\msg\\m.txt\n");
  // The exact comparison above covers this as well, but this check keeps holding when the expected
  // text is edited.
  EXPECT_EQ(run.out.find("s3cret"), std::string::npos) << "the password is never printed";
}

// A pack that does not open with the given password is passed over without an error: the exit
// status is 0 and the pack mode is "No". The sizes tell the sources apart, 30 in the pack and 20
// on disk.
TEST_F(ConfigCommandsTest, SettingsWithAWrongPasswordReadTheDisk) {
  // No FolderName is given, so the default "Orvex" applies and Orvex.qpk is the pack that gets
  // tried.
  dir.Write("Orvex.dat", "[Pack]\r\nPassword=wrong\r\n");
  dir.Write("Orvex.qpk", EncryptedPack(u"right", {{u"Orvex_config_u.txt", "[default]\r\nFontSize=30\r\n"}}));
  dir.Write("Orvex_config_u.txt", "[default]\r\nFontSize=20\r\n");
  const CliRun run = RunCli({"settings", "--base", Base()});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("Font: ＭＳ ゴシック 20px\nLanguage: jp\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nPack mode: No\n"), std::string::npos);
  EXPECT_NE(run.out.find("\nOrvex_config_u.txt=disk " + Base() + "\\Orvex_config_u.txt\n"), std::string::npos);
}

TEST_F(ConfigCommandsTest, SettingsDefaultToTheCurrentFolder) {
  dir.Write("Orvex.dat", "[App]\r\nAutoStart=1\r\n");
  // The current folder belongs to the whole process, so it is saved here and restored right after
  // the run, before any check. Windows also refuses to remove a folder that is some process's
  // current one, which would get in the way of deleting the temporary folder.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  const CliRun run = RunCli({"settings"});
  std::filesystem::current_path(previous);
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("Auto start: Yes\n"), std::string::npos) << run.out;
}

// The key table's keys in order, each with its first place's default.
const char kDefaultTexts[] =
    "MainForm.caption=File Integrity Check\n"
    "ResultMemo.list=File Integrity Check Tool.,Select Start from the menu.\n"
    "NFileMenu.caption=File\n"
    "NStartMenu.caption=Start\n"
    "NCancelMenu.caption=Cancel\n"
    "NCloseMenu.caption=Exit\n"
    "NEditMenu.caption=Edit\n"
    "NCopyMenu.caption=Copy result to clipboard\n"
    "NSaveResultMenu.caption=Save result to file...\n"
    "NViewMenu.caption=View\n"
    "NViewFilterAll.caption=Show All\n"
    "NViewFilterOk.caption=Show OK only\n"
    "NViewFilterBroken.caption=Show Broken only\n"
    "NViewFilterNotFound.caption=Show Not Found only\n"
    "NToolsMenu.caption=Tools\n"
    "NToolsMakeList.caption=Make hashed list\n"
    "NToolsRepair.caption=Repair broken files...\n"
    "NRepairDownload.caption=Download from %1\n"
    "NToolsQuickCheck.caption=Quick check\n"
    "NToolsWatchStart.caption=Start Watch\n"
    "NToolsWatchStop.caption=Stop Watch\n"
    "NToolsComparePrev.caption=Compare with previous\n"
    "NToolsSettings.caption=Settings...\n"
    "NHelpMenu.caption=Help\n"
    "NAboutMenu.caption=Version info...\n"
    "FilelistError=Verify list file not found.\n"
    "VerifyModeStart01=File verify check mode.\n"
    "VerifyModeStart02=Get CRC and compare file.\n"
    "VerifyModeEnd01=Verify done.\n"
    "CancelStop=Process canceled.\n"
    "ResultNoBroken=No error. There were no problems.\n"
    "ResultBrokenCount= files broken!\n"
    "ResultFileBroken=Broken file exists!!! This application does not run properly.\n"
    "StreamFileNotFound=File not found.\n"
    "VerifyError=Detected a broken file.\n"
    "CloudRecallAsk=Some listed files are only in the cloud: checking them downloads them. Download and check them? "
    "(No leaves them unread, as not downloaded.)\n"
    "RepairDownloadPlan=%1 to put back, %2 to download from %3\n";

// The table above is compared as a whole, so the order of the keys counts as well as their texts.
// A new key must be added there at its proper place.
TEST_F(ConfigCommandsTest, TextsWithoutTablesAreTheDefaults) {
  const CliRun run = RunCli({"texts", "--base", Base()});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, kDefaultTexts);
}

// One set of tables and its effect. An empty string means that the file is not written at all,
// which is different from an empty file.
struct TextsCase {
  const char* name;
  std::string config;  // Orvex_config_u.txt on disk
  std::string gui;     // Orvex_gui_u.txt on disk
  std::string message; // Orvex_message_u.txt in the pack, when not empty
  std::vector<std::string> changedLines;  // lines that differ from the defaults, in order
};

// Lists just the lines that differ from the defaults, by walking the output and kDefaultTexts side
// by side. A change to a default text then does not touch the cases here.
TEST_F(ConfigCommandsTest, TextsFollowTablesLanguageAndPack) {
  // Covers three rules of the format. Spaces before "=" are dropped from the key, but those after
  // it stay in the value, so " = Go" yields " Go". An empty value replaces the default instead of
  // falling back to it. Lines under [jp] override the ones above when the language is jp.
  const std::string gui = "MainForm.caption=Checker\r\nNStartMenu.caption = Go\r\nNCancelMenu.caption=\r\n"
                          "[jp]\r\nNStartMenu.caption=開始\r\n";
  // The first case has no configuration file and so runs in the default language, jp. The expected
  // lines stand in the order of the key table, not of the file: CancelStop comes before
  // VerifyError although the pack has them the other way round.
  const TextsCase cases[] = {
      {"jp overlays the base texts", "", gui, "",
       {"MainForm.caption=Checker", "NStartMenu.caption=開始", "NCancelMenu.caption="}},
      {"en ignores [jp]", "[default]\r\nLanguage=en\r\n", gui, "",
       {"MainForm.caption=Checker", "NStartMenu.caption= Go", "NCancelMenu.caption="}},
      {"message texts from the pack", "", "", "VerifyError=Kaputt\r\nCancelStop=Stop\r\n",
       {"CancelStop=Stop", "VerifyError=Kaputt"}},
  };
  for (const TextsCase& c : cases) {
    // A new folder for each case, so that no table from the case before is found.
    test::TempDir folder;
    if (!c.config.empty()) folder.Write("Orvex_config_u.txt", c.config);
    if (!c.gui.empty()) folder.Write("Orvex_gui_u.txt", c.gui);
    if (!c.message.empty()) {
      // A version 2 pack with neither flags nor password, so it opens without an Orvex.dat to name
      // one.
      pack::PackWriter writer({.version = 2});
      writer.Add({.name = u"Orvex_message_u.txt", .content = Bytes(c.message)});
      std::vector<std::uint8_t> bytes;
      ASSERT_TRUE(writer.Build(bytes)) << writer.Error();
      folder.Write("Orvex.qpk", bytes);
      // The same key with another text on disk. If the disk were read in place of the pack, "from
      // disk" would appear among the changed lines.
      folder.Write("Orvex_message_u.txt", "VerifyError=from disk\r\n");
    }
    const CliRun run = RunCli({"texts", "--base", Utf8(folder.Text())});
    EXPECT_EQ(run.code, 0) << c.name;
    std::vector<std::string> changed;
    std::string_view got = run.out;
    std::string_view defaults = kDefaultTexts;
    // Takes one line from each side per turn. Stopping as soon as either side runs out keeps the
    // views within their texts; the check after the loop catches lines left over.
    while (!got.empty() && !defaults.empty()) {
      const std::string_view line = got.substr(0, got.find('\n'));
      const std::string_view defaultLine = defaults.substr(0, defaults.find('\n'));
      // Compares the keys before the first "=". A missing, extra or misplaced key is thus reported
      // as such and not mistaken for a changed text.
      EXPECT_EQ(line.substr(0, line.find('=')), defaultLine.substr(0, defaultLine.find('='))) << c.name;
      if (line != defaultLine) changed.emplace_back(line);
      // The extra 1 steps over the newline, which is not part of line.
      got.remove_prefix(line.size() + 1);
      defaults.remove_prefix(defaultLine.size() + 1);
    }
    // Both sides must end on the same turn; a remainder on one of them means that the number of
    // keys differs.
    EXPECT_TRUE(got.empty() && defaults.empty()) << c.name;
    EXPECT_EQ(changed, c.changedLines) << c.name;
  }
}

// These are mistakes in the command line, so they end with 2 before any settings or texts are
// printed.
TEST(ConfigCommands, ArgumentErrorsExitTwo) {
  test::TempDir dir;
  const std::string file = Utf8(dir.Write("file.txt", "x"));
  // --base must name an existing folder: a missing path and a plain file are both refused. It may
  // be given once, and an empty value is refused even if a good one follows. A last --base without
  // a value is an error although the first one was complete.
  const std::vector<std::vector<std::string>> cases = {
      {"settings", "--base"},
      {"settings", "extra"},
      {"settings", "--base", Utf8(dir.Join("missing"))},
      {"settings", "--base", file},
      {"settings", "--base", Utf8(dir.Text()), "--base", Utf8(dir.Text())},
      {"settings", "--base", ""},
      {"settings", "--base", "", "--base", Utf8(dir.Text())},
      {"settings", "--base", Utf8(dir.Text()), "--base"},
      {"texts", "--base"},
      {"texts", "--fast"},
      {"texts", "--base", Utf8(dir.Join("missing"))},
  };
  for (const auto& args : cases) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.code, 2) << testing::PrintToString(args);
    // The closing hint names the subcommand, args[0], and has to be the last thing written. The
    // reason in front of it is not compared, so its wording is free to change.
    EXPECT_TRUE(run.err.ends_with("\nRun 'orvex " + args[0] + " --help' for the usage.\n"))
        << testing::PrintToString(args) << run.err;
    EXPECT_EQ(run.out, "") << testing::PrintToString(args);
  }
}

// The usage appears in two places that must be kept in step: each command's own --help and the
// general one, which lists both commands.
TEST(ConfigCommands, HelpAndUsage) {
  for (const char* command : {"settings", "texts"}) {
    const CliRun run = RunCli({command, "--help"});
    EXPECT_EQ(run.code, 0) << command;
    EXPECT_NE(run.out.find(std::string("Usage: orvex ") + command + " [--base DIR]"), std::string::npos);
  }
  const CliRun help = RunCli({"--help"});
  EXPECT_NE(help.out.find("settings [--base DIR]"), std::string::npos);
  EXPECT_NE(help.out.find("texts [--base DIR]"), std::string::npos);
}

}  // namespace
}  // namespace orvex::cli
