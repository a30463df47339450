// Where the user configuration and the two text tables come from: the pack
// next to the program (made here by PackWriter) or the disk, in the start-up
// order, with the settings file always on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/support_files.h"
#include "config/text_keys.h"
#include "pack/data_source.h"
#include "pack/pack_format.h"
#include "pack/pack_writer.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/utf.h"

namespace orvex::config {
namespace {

using Kind = SupportFileOrigin::Kind;

using orvex::test::Bytes;

// Runs the start-up load against temporary folders filled with disk files, packs or both, and
// checks where each support file came from and which values took effect. MakePack builds a pack
// from PackEntry records, and LoadFrom runs LoadConfiguration and gathers the outcome in a Loaded.
// The order matters: the ini file names the pack and its password, the user configuration sets the
// language and the table paths, and the two text tables follow. Each source holds different
// values, so a result also shows its origin.
struct PackEntry {
  std::u16string name;
  std::string content;
};

// A version 3 pack with every protection, or an unprotected one without a password.
std::vector<std::uint8_t> MakePack(const std::vector<PackEntry>& entries, const std::u16string& password,
                                   int version = 3) {
  // Without a password the flags stay 0.
  std::uint16_t flags = 0;
  if (!password.empty()) {
    flags = pack::kFlagEncrypted | pack::kFlagIndexEncrypted;
    // These three protections are added for version 3 alone; versions 1 and 2 get just the first
    // two flags.
    if (version == 3) flags |= pack::kFlagFileMac | pack::kFlagCountsEncrypted | pack::kFlagDataKeystream;
  }
  pack::PackWriter writer({.version = version, .flags = flags, .password = password});
  for (const PackEntry& e : entries) writer.Add({.name = e.name, .content = Bytes(e.content)});
  std::vector<std::uint8_t> bytes;
  // EXPECT and not ASSERT, because the fatal form returns without a value and does not compile in
  // a function that returns one.
  EXPECT_TRUE(writer.Build(bytes)) << writer.Error();
  return bytes;
}

// The outcome of one start-up. The pack state is stored as a plain flag because the data source
// does not outlive LoadFrom.
struct Loaded {
  AppIni appIni;
  UserConfig userConfig;
  TextTable guiTexts;
  TextTable messageTexts;
  ConfigOrigins origins;
  bool packOpen = false;
};

// Goes through the whole start-up with fresh records, so a value that differs from a default was
// loaded from the folder. The folder must be filled before the call.
Loaded LoadFrom(const test::TempDir& dir) {
  Loaded loaded;
  pack::DataSource dataSource;
  loaded.origins = LoadConfiguration(dir.Text(), loaded.appIni, dataSource, loaded.userConfig, loaded.guiTexts,
                                     loaded.messageTexts);
  // Has to be asked here, before the data source is destroyed on return.
  loaded.packOpen = dataSource.IsPackOpen();
  return loaded;
}

// Font size 20 marks the disk, 30 the pack, and 14 means that neither was read.
constexpr char kDiskConfig[] = "[default]\r\nFontSize=20\r\nLanguage=en\r\n";
// The font name stands in the [jp] section, which applies while the language is jp, the default.
constexpr char kPackConfig[] = "[default]\r\nFontSize=30\r\n[jp]\r\nFontName=Pack Font\r\n";
constexpr char kDiskGui[] = "NStartMenu.caption=Disk Start\r\n";
constexpr char kPackGui[] = "NStartMenu.caption=Pack Start\r\n";
constexpr char kDiskMessage[] = "VerifyError=Disk broken\r\n";
constexpr char kPackMessage[] = "VerifyError=Pack broken\r\n";

TEST(LoadConfiguration, NothingButTheProgram) {
  test::TempDir dir;
  const Loaded loaded = LoadFrom(dir);
  EXPECT_FALSE(loaded.packOpen);
  EXPECT_EQ(loaded.appIni.iniPath, dir.Text() + u"\\Orvex.dat");
  EXPECT_EQ(loaded.appIni.width, 700);
  EXPECT_EQ(loaded.userConfig.fontSize, 14);
  EXPECT_EQ(loaded.userConfig.language, u"jp");
  EXPECT_TRUE(loaded.guiTexts.texts.empty());
  EXPECT_TRUE(loaded.messageTexts.texts.empty());
  // The tables learn the language from the user configuration even when no file is found.
  EXPECT_EQ(loaded.guiTexts.language, u"jp");
  for (const SupportFileOrigin* origin :
       {&loaded.origins.userConfig, &loaded.origins.guiTexts, &loaded.origins.messageTexts}) {
    EXPECT_EQ(origin->kind, Kind::kDefaults);
  }
  // A table without entries still yields a text, the built-in one of that place.
  EXPECT_EQ(LookupText(loaded.guiTexts, text_place::kWindowTitle), u"File Integrity Check");
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "start-up writes nothing";
}

TEST(LoadConfiguration, FromDiskAtDefaultAndConfiguredPaths) {
  test::TempDir dir;
  dir.Write("Orvex.dat", "[Config]\r\nConfigFilePath=conf\\user.txt\r\n");
  // The configured paths use backslashes while the files are made with forward slashes, so the
  // load has to map one to the other.
  dir.Write("conf/user.txt",
            "[default]\r\nLanguage=en\r\nGuiFilePath=lang\\gui.txt\r\nMemoBgColor=#FF0000\r\n");
  dir.Write("Orvex_config_u.txt", "[default]\r\nFontSize=50\r\n");  // not the configured one
  dir.Write("lang/gui.txt", "NStartMenu.caption=Go\r\n[jp]\r\nNStartMenu.caption=Japanese\r\n");
  dir.Write("Orvex_message_u.txt", kDiskMessage);
  const Loaded loaded = LoadFrom(dir);
  EXPECT_FALSE(loaded.packOpen);
  EXPECT_EQ(loaded.origins.userConfig.kind, Kind::kDisk);
  EXPECT_EQ(loaded.origins.userConfig.diskPath, dir.Text() + u"\\conf\\user.txt");
  EXPECT_EQ(loaded.origins.guiTexts.kind, Kind::kDisk);
  EXPECT_EQ(loaded.origins.guiTexts.diskPath, dir.Text() + u"\\lang\\gui.txt");
  EXPECT_EQ(loaded.origins.messageTexts.diskPath, dir.Text() + u"\\Orvex_message_u.txt");
  // The file at the default path says 50, so 14 proves that it was not read as well.
  EXPECT_EQ(loaded.userConfig.fontSize, 14);
  // The text gives red first, while the stored number has red in its lowest byte: #FF0000 becomes
  // 0x000000FF.
  EXPECT_EQ(loaded.userConfig.memoBgColor, 0x000000FFu);
  EXPECT_EQ(loaded.guiTexts.language, u"en");
  EXPECT_EQ(loaded.messageTexts.language, u"en");
  EXPECT_EQ(LookupText(loaded.guiTexts, text_place::kStartMenu), u"Go") << "Language en ignores [jp]";
  EXPECT_EQ(LookupText(loaded.messageTexts, text_place::kBrokenLine), u"Disk broken");
}

TEST(LoadConfiguration, PackHoldingAllThreeWinsOverDiskAndConfiguredPaths) {
  // Three versions with and without a password make six packs. In the plain runs the ini file has
  // an empty Password line.
  for (const int version : {1, 2, 3}) {
    for (const std::u16string& password : {std::u16string(), std::u16string(u"pässwörd")}) {
      const std::string what = "version " + std::to_string(version) + (password.empty() ? " plain" : " encrypted");
      test::TempDir dir;
      // The password goes into the file as UTF-8 and has to come back as the same characters, or
      // the encrypted packs would not open.
      dir.Write("Orvex.dat", "[Config]\r\nConfigFilePath=user.txt\r\n[Pack]\r\nPassword=" +
                                 text::Utf16ToUtf8(password) + "\r\n");
      // Each support file also exists on disk with other content, at the configured path too, so a
      // read of the wrong source changes a checked value.
      dir.Write("user.txt", kDiskConfig);
      dir.Write("Orvex_config_u.txt", kDiskConfig);
      dir.Write("Orvex_gui_u.txt", kDiskGui);
      dir.Write("Orvex_message_u.txt", kDiskMessage);
      dir.Write("Orvex.qpk", MakePack({{u"Orvex_config_u.txt", kPackConfig},
                                       {u"Orvex_gui_u.txt", kPackGui},
                                       {u"Orvex_message_u.txt", kPackMessage}},
                                      password, version));
      const Loaded loaded = LoadFrom(dir);
      EXPECT_TRUE(loaded.packOpen) << what;
      EXPECT_EQ(loaded.origins.userConfig.kind, Kind::kPack) << what;
      EXPECT_EQ(loaded.origins.guiTexts.kind, Kind::kPack) << what;
      EXPECT_EQ(loaded.origins.messageTexts.kind, Kind::kPack) << what;
      EXPECT_EQ(loaded.userConfig.fontSize, 30) << what;
      EXPECT_EQ(loaded.userConfig.fontName, u"Pack Font") << what;
      // The disk configuration sets en, so jp shows that it was not merged with the one from the
      // pack.
      EXPECT_EQ(loaded.userConfig.language, u"jp") << what;
      EXPECT_EQ(LookupText(loaded.guiTexts, text_place::kStartMenu), u"Pack Start") << what;
      EXPECT_EQ(LookupText(loaded.messageTexts, text_place::kBrokenLine), u"Pack broken") << what;
    }
  }
}

// One support file across the pack's states and the disk's.
enum class PackState { kNone, kEntry, kEmptyEntry, kNoEntry, kWrongPassword };

// Crosses the state of the pack with the presence of disk files. The size and the caption tell
// which content took effect, the kind what the loader reported.
struct PrecedenceCase {
  const char* name;
  PackState pack;
  bool onDisk;
  Kind expectedKind;
  std::int32_t expectedFontSize;           // user configuration
  std::u16string expectedStartCaption;     // GUI texts
};

// An entry that exists but is empty still counts as found: the origin is the pack, the disk is not
// read, and the defaults 14 and Start remain. A missing entry or a pack that does not open lets
// the disk file through.
TEST(LoadConfiguration, PackVersusDiskPrecedence) {
  const PrecedenceCase cases[] = {
      {"no pack, file on disk", PackState::kNone, true, Kind::kDisk, 20, u"Disk Start"},
      {"no pack, no file", PackState::kNone, false, Kind::kDefaults, 14, u"Start"},
      {"entry present wins over disk", PackState::kEntry, true, Kind::kPack, 30, u"Pack Start"},
      {"entry present, no file", PackState::kEntry, false, Kind::kPack, 30, u"Pack Start"},
      {"empty entry keeps defaults, disk not read", PackState::kEmptyEntry, true, Kind::kPack, 14, u"Start"},
      {"entry missing falls back to disk", PackState::kNoEntry, true, Kind::kDisk, 20, u"Disk Start"},
      {"entry missing, no file", PackState::kNoEntry, false, Kind::kDefaults, 14, u"Start"},
      {"wrong password reads the disk", PackState::kWrongPassword, true, Kind::kDisk, 20, u"Disk Start"},
      {"wrong password, no file", PackState::kWrongPassword, false, Kind::kDefaults, 14, u"Start"},
  };
  for (const PrecedenceCase& c : cases) {
    test::TempDir dir;
    // Only the wrong-password case needs encryption; key derivation is slow under Wine.
    const bool encrypted = c.pack == PackState::kWrongPassword;
    // The pack below is made with another password, so this one cannot open it.
    if (encrypted) dir.Write("Orvex.dat", "[Pack]\r\nPassword=right\r\n");
    if (c.onDisk) {
      dir.Write("Orvex_config_u.txt", "[default]\r\nFontSize=20\r\n");
      dir.Write("Orvex_gui_u.txt", kDiskGui);
    }
    // One unrelated entry goes into each pack, so the case without the wanted entries still has a
    // pack with something in it.
    std::vector<PackEntry> entries {{u"other.txt", "x"}};
    // The pack with the wrong password does hold both files, so reading it anyway would show as
    // size 30.
    if (c.pack == PackState::kEntry || c.pack == PackState::kWrongPassword) {
      entries.push_back({u"Orvex_config_u.txt", kPackConfig});
      entries.push_back({u"Orvex_gui_u.txt", kPackGui});
    } else if (c.pack == PackState::kEmptyEntry) {
      entries.push_back({u"Orvex_config_u.txt", ""});
      entries.push_back({u"Orvex_gui_u.txt", ""});
    }
    if (c.pack != PackState::kNone) {
      dir.Write("Orvex.qpk", MakePack(entries, encrypted ? u"wrong" : u""));
    }
    const Loaded loaded = LoadFrom(dir);
    // An open pack and the origin of a file are separate matters: a pack that lacks the entry is
    // open although the file comes from disk.
    const bool packExpected = c.pack != PackState::kNone && c.pack != PackState::kWrongPassword;
    EXPECT_EQ(loaded.packOpen, packExpected) << c.name;
    EXPECT_EQ(loaded.origins.userConfig.kind, c.expectedKind) << c.name;
    EXPECT_EQ(loaded.origins.guiTexts.kind, c.expectedKind) << c.name;
    EXPECT_EQ(loaded.userConfig.fontSize, c.expectedFontSize) << c.name;
    EXPECT_EQ(LookupText(loaded.guiTexts, text_place::kStartMenu), c.expectedStartCaption) << c.name;
    // No case supplies a message file, on disk or in the pack, so its origin is the defaults
    // throughout.
    EXPECT_EQ(loaded.origins.messageTexts.kind, Kind::kDefaults) << c.name;
  }
}

struct PackNameCase {
  const char* name;
  std::string iniLine;  // in [Pack]
  std::string packFile;
  bool opens;
};

// The value is used verbatim with .qpk added. "FolderName = Orvex" gives " Orvex" and so looks for
// " Orvex.qpk", and an empty value looks for ".qpk", not for the default name.
TEST(LoadConfiguration, PackNameComesFromFolderName) {
  const PackNameCase cases[] = {
      {"default name", "", "Orvex.qpk", true},
      {"FolderName=Data", "FolderName=Data", "Data.qpk", true},
      {"FolderName=Data ignores Orvex.qpk", "FolderName=Data", "Orvex.qpk", false},
      {"present and empty", "FolderName=", ".qpk", true},
      {"blank after = is part of the name", "FolderName = Orvex", "Orvex.qpk", false},
      {"blank after = finds the blank name", "FolderName = Orvex", " Orvex.qpk", true},
  };
  for (const PackNameCase& c : cases) {
    test::TempDir dir;
    dir.Write("Orvex.dat", "[Pack]\r\n" + c.iniLine + "\r\n");
    // The pack holds the GUI texts and nothing like them is on disk, so the caption alone tells
    // whether it was opened.
    dir.Write(c.packFile, MakePack({{u"Orvex_gui_u.txt", kPackGui}}, u""));
    const Loaded loaded = LoadFrom(dir);
    EXPECT_EQ(loaded.packOpen, c.opens) << c.name;
    EXPECT_EQ(LookupText(loaded.guiTexts, text_place::kStartMenu), c.opens ? u"Pack Start" : u"Start") << c.name;
  }
}

TEST(LoadConfiguration, NoPackMeansNoFolderModeEither) {
  // A folder named after FolderName plays no part: files are read beside the program.
  test::TempDir dir;
  // The two files carry different captions, so reading the one inside the folder would give Pack
  // Start.
  dir.Write("Orvex/Orvex_gui_u.txt", kPackGui);
  dir.Write("Orvex_gui_u.txt", kDiskGui);
  const Loaded loaded = LoadFrom(dir);
  EXPECT_EQ(LookupText(loaded.guiTexts, text_place::kStartMenu), u"Disk Start");
}

TEST(LoadConfiguration, LanguageFromThePackSteersTablesFromDisk) {
  test::TempDir dir;
  // The default language jp selects this section, and the section then sets the language to en.
  // The tables loaded afterwards must follow the new value.
  dir.Write("Orvex.qpk", MakePack({{u"Orvex_config_u.txt", "[jp]\r\nLanguage=en\r\nMessageFilePath=m.txt\r\n"}}, u""));
  dir.Write("Orvex_gui_u.txt", "NStartMenu.caption=Go\r\n[jp]\r\nNStartMenu.caption=JP\r\n");
  dir.Write("m.txt", "VerifyError=from m\r\n");
  const Loaded loaded = LoadFrom(dir);
  EXPECT_EQ(loaded.origins.userConfig.kind, Kind::kPack);
  EXPECT_EQ(loaded.origins.guiTexts.kind, Kind::kDisk);
  EXPECT_EQ(loaded.origins.messageTexts.diskPath, dir.Text() + u"\\m.txt");
  // With en in force the [jp] line of the disk table is passed over. If the tables still used jp,
  // this would be JP.
  EXPECT_EQ(LookupText(loaded.guiTexts, text_place::kStartMenu), u"Go");
  EXPECT_EQ(LookupText(loaded.messageTexts, text_place::kBrokenLine), u"from m");
}

TEST(ReadSupportFile, EntryNamesMatchAsThePackNormalisesThem) {
  test::TempDir dir;
  // The entry is stored in capitals and asked for by the name in kGuiTextFileName, so the match
  // must not depend on case.
  dir.Write("Orvex.qpk", MakePack({{u"ORVEX_GUI_U.TXT", kPackGui}}, u""));
  pack::DataSource dataSource;
  ASSERT_TRUE(dataSource.Open(dir.Text(), u"Orvex", u""));
  std::vector<std::uint8_t> bytes;
  // The disk path names a file that does not exist, so the bytes can come from the pack alone.
  const SupportFileOrigin origin = ReadSupportFile(dataSource, kGuiTextFileName, dir.Join("none.txt"), bytes);
  EXPECT_EQ(origin.kind, Kind::kPack);
  EXPECT_EQ(bytes, Bytes(kPackGui));
}

TEST(LoadTextTables, EmptyPackEntryLeavesTheTableAsItWas) {
  test::TempDir dir;
  dir.Write("Orvex.qpk", MakePack({{u"Orvex_gui_u.txt", ""}, {u"Orvex_message_u.txt", ""}}, u""));
  // Would change the looked-up text if the empty entry were treated as missing.
  dir.Write("Orvex_message_u.txt", "VerifyError=disk\r\n");
  pack::DataSource dataSource;
  ASSERT_TRUE(dataSource.Open(dir.Text(), u"Orvex", u""));
  TextTable gui;
  TextTable message;
  // An entry put in beforehand shows whether the load clears the table.
  gui.texts[u"Kept"] = u"yes";
  const TextTableOrigins origins = LoadTextTables(gui, message, dir.Text(), UserConfig {}, dataSource);
  EXPECT_EQ(origins.gui.kind, Kind::kPack);
  EXPECT_EQ(origins.message.kind, Kind::kPack);
  // The third argument is returned when the key is absent, so "no" would mean that the table had
  // been emptied.
  EXPECT_EQ(LookupText(gui, u"Kept", u"no"), u"yes");
  EXPECT_EQ(LookupText(message, text_place::kBrokenLine), u"Detected a broken file.");
}

}  // namespace
}  // namespace orvex::config
