// Text tables: syntax, the "[jp]" overlay, lookup and the key table.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "config/text_keys.h"
#include "config/text_table.h"
#include "support/temp_dir.h"

namespace orvex::config {
namespace {

// Tables are parsed from bytes in memory, with the language set before the load, and then asked
// for a key with a default to fall back on. The first tests fix the syntax and what a reload or a
// failed load does to earlier entries. The next ones compare kTextPlaces with a written-out list
// and fill numbered placeholders. The last test joins both halves by looking up places, which
// bring their own key and default, in loaded and empty tables.
TextTable Load(std::string_view bytes, std::u16string_view language = u"jp") {
  TextTable table;
  table.language = std::u16string(language);
  table.LoadBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  return table;
}

// One file and one lookup in it. An expected "DEF" means the key was not found, which keeps a
// missing key apart from a key whose text is empty.
struct LookupCase {
  const char* name;
  std::string file;
  std::u16string language;
  std::u16string key;
  std::u16string expected;  // with the default "DEF"
};

TEST(TextTable, SyntaxAndOverlay) {
  const std::string both = "A=base A\nB=base B\n[jp]\nA=jp A\nC=jp C\n";
  // A header needs "[" as the first character of its line, and only one containing "[jp]" opens
  // the overlay; pairs under other headers join the base. The overlay wins wherever it stands in
  // the file, while inside the base a later pair replaces an earlier one. Spaces before "=" are
  // cut but a tab stays in the key. The UTF-16 row passes its length of 8 because the bytes
  // contain zeros; read as UTF-8, the text ends after "K", before any "=".
  const LookupCase cases[] = {
      {"jp: key in both shows the [jp] text", both, u"jp", u"A", u"jp A"},
      {"jp: key only in base", both, u"jp", u"B", u"base B"},
      {"jp: key only in [jp]", both, u"jp", u"C", u"jp C"},
      {"jp: key in neither", both, u"jp", u"D", u"DEF"},
      {"en: [jp] ignored", both, u"en", u"A", u"base A"},
      {"en: [jp]-only key falls back", both, u"en", u"C", u"DEF"},
      {"blank before = kept in text", "NStartMenu.caption = Go\n", u"jp", u"NStartMenu.caption", u" Go"},
      {"leading blanks make another key", "  NStartMenu.caption=Go\n", u"jp", u"NStartMenu.caption", u"DEF"},
      {"tab before = stays in the key", "NStartMenu.caption\t=Go\n", u"jp", u"NStartMenu.caption", u"DEF"},
      {"tab key found with the tab", "K\t=Go\n", u"jp", u"K\t", u"Go"},
      {"empty text is not the default", "K=\n", u"jp", u"K", u""},
      {"[jp] Japanese opens [jp]", "K=base\n[jp] Japanese\nK=jp\n", u"jp", u"K", u"jp"},
      {"[JP] is a base section", "K=base\n[JP]\nK=other\n", u"jp", u"K", u"other"},
      {"[ja] is a base section", "[jp]\nK=jp\n[ja]\nK=ja\n", u"en", u"K", u"ja"},
      {"[jp] overrides a later [en] section", "[jp]\nK=jp\n[en]\nK=en\n", u"jp", u"K", u"jp"},
      {"[jp] anywhere in the header line", "[x][jp]\nK=jp\n", u"jp", u"K", u"jp"},
      {"indented [jp] is not a header", "K=base\n [jp]\nK=x\n", u"jp", u"K", u"x"},
      {"comments", "//K=1\n#K=2\n;K=3\n", u"jp", u"K", u"DEF"},
      {"indented comment is a key line", " //K=1\n", u"jp", u" //K", u"1"},
      {"later pair replaces", "K=1\nK=2\n", u"jp", u"K", u"2"},
      {"no escapes", "K=a\\nb\n", u"jp", u"K", u"a\\nb"},
      {"value verbatim with =", "K= a=b \r\n", u"jp", u"K", u" a=b "},
      {"UTF-8 mark skipped", "\xEF\xBB\xBFK=v\n", u"jp", u"K", u"v"},
      {"UTF-16 gives no usable keys", std::string("\xFF\xFEK\0=\0v\0", 8), u"jp", u"K", u"DEF"},
      {"last line without break", "K=v", u"jp", u"K", u"v"},
      {"CR CR LF keeps one CR", "K=v\r\r\n", u"jp", u"K", u"v\r"},
      {"keys compare exactly", "k=v\n", u"jp", u"K", u"DEF"},
  };
  for (const LookupCase& c : cases) {
    // Every row loads a fresh table, so no entry can leak from one case into the next.
    EXPECT_EQ(LookupText(Load(c.file, c.language), c.key, u"DEF"), c.expected) << c.name;
  }
}

TEST(TextTable, LoadReplacesEverythingFromEarlierLoads) {
  // One base entry and one [jp] entry, so the size of 1 after the next load shows that both kinds
  // were dropped.
  TextTable table = Load("A=1\n[jp]\nB=2\n");
  table.LoadBytes(std::vector<std::uint8_t> {'C', '=', '3'});
  EXPECT_EQ(table.texts.size(), 1u);
  EXPECT_EQ(LookupText(table, u"A", u"DEF"), u"DEF");
  // Empty input counts as a load as well and leaves an empty table, not the previous one.
  table.LoadBytes({});
  EXPECT_TRUE(table.texts.empty());
}

TEST(TextTable, LoadFile) {
  test::TempDir dir;
  TextTable table = Load("A=1\n");
  EXPECT_FALSE(table.LoadFile(dir.Join("missing.txt")));
  EXPECT_EQ(LookupText(table, u"A", u"DEF"), u"1") << "a file that cannot be opened leaves the table";
  // The table still has the language "jp" from Load, so the [jp] text hides B=2. A is gone because
  // a successful load replaces the earlier entries.
  EXPECT_TRUE(table.LoadFile(dir.Write("t.txt", "B=2\r\n[jp]\r\nB=\xE9\x96\x8B\xE5\xA7\x8B\r\n")));
  EXPECT_EQ(LookupText(table, u"A", u"DEF"), u"DEF");
  EXPECT_EQ(LookupText(table, u"B", u"DEF"), u"開始");
}

TEST(TableLanguage, OnlyExactEnIsEnglish) {
  EXPECT_EQ(TableLanguage(u"en"), u"en");
  // The match is exact: another case, a trailing blank or an empty name all give "jp".
  for (const std::u16string_view other : {u"jp", u"ja", u"JP", u"fr", u"EN", u"en ", u""}) {
    EXPECT_EQ(TableLanguage(other), u"jp") << testing::PrintToString(std::u16string(other));
  }
}

TEST(TextKeys, KeyTableOrderTablesAndFirstDefaults) {
  // One key with the defaults of its places in table order. A key used in several places can have
  // a different default in each, as MainForm.caption does.
  struct Key {
    std::u16string_view key;
    TextTableId table;
    std::vector<std::u16string_view> defaults;
  };
  using enum TextTableId;
  // Order counts here, for the keys and for the defaults inside a key. A place added to
  // kTextPlaces needs its entry at the same position in this list.
  const Key expected[] = {
      {u"MainForm.caption", kGui, {u"File Integrity Check", u"Orvex"}},
      {u"ResultMemo.list", kGui, {u"File Integrity Check Tool.,Select Start from the menu."}},
      {u"NFileMenu.caption", kGui, {u"File"}},
      {u"NStartMenu.caption", kGui, {u"Start"}},
      {u"NCancelMenu.caption", kGui, {u"Cancel"}},
      {u"NCloseMenu.caption", kGui, {u"Exit"}},
      {u"NEditMenu.caption", kGui, {u"Edit"}},
      {u"NCopyMenu.caption", kGui, {u"Copy result to clipboard"}},
      {u"NSaveResultMenu.caption", kGui, {u"Save result to file..."}},
      {u"NViewMenu.caption", kGui, {u"View"}},
      {u"NViewFilterAll.caption", kGui, {u"Show All"}},
      {u"NViewFilterOk.caption", kGui, {u"Show OK only"}},
      {u"NViewFilterBroken.caption", kGui, {u"Show Broken only"}},
      {u"NViewFilterNotFound.caption", kGui, {u"Show Not Found only"}},
      {u"NToolsMenu.caption", kGui, {u"Tools"}},
      {u"NToolsMakeList.caption", kGui, {u"Make hashed list"}},
      {u"NToolsRepair.caption", kGui, {u"Repair broken files..."}},
      {u"NRepairDownload.caption", kGui, {u"Download from %1"}},
      {u"NToolsQuickCheck.caption", kGui, {u"Quick check"}},
      {u"NToolsWatchStart.caption", kGui, {u"Start Watch"}},
      {u"NToolsWatchStop.caption", kGui, {u"Stop Watch"}},
      {u"NToolsComparePrev.caption", kGui, {u"Compare with previous"}},
      {u"NToolsSettings.caption", kGui, {u"Settings..."}},
      {u"NHelpMenu.caption", kGui, {u"Help"}},
      {u"NAboutMenu.caption", kGui, {u"Version info..."}},
      {u"FilelistError", kMessage, {u"Verify list file not found.", u"Error"}},
      {u"VerifyModeStart01", kMessage, {u"File verify check mode.", u"Verifying..."}},
      {u"VerifyModeStart02", kMessage, {u"Get CRC and compare file.", u"Verifying..."}},
      {u"VerifyModeEnd01", kMessage, {u"Verify done."}},
      {u"CancelStop", kMessage, {u"Process canceled.", u"Canceled"}},
      {u"ResultNoBroken", kMessage, {u"No error. There were no problems.", u"OK"}},
      {u"ResultBrokenCount", kMessage, {u" files broken!"}},
      {u"ResultFileBroken", kMessage,
       {u"Broken file exists!!! This application does not run properly.", u"Error"}},
      {u"StreamFileNotFound", kMessage, {u"File not found."}},
      {u"VerifyError", kMessage, {u"Detected a broken file."}},
      {u"CloudRecallAsk", kMessage,
       {u"Some listed files are only in the cloud: checking them downloads them. Download and check them? "
        u"(No leaves them unread, as not downloaded.)"}},
      {u"RepairDownloadPlan", kMessage, {u"%1 to put back, %2 to download from %3"}},
  };
  // Group the places by key, keeping their order; a key's places must stand together.
  std::vector<Key> got;
  for (const TextPlace& place : kTextPlaces) {
    // Only the last group is compared, so a key that returns after another one opens a second
    // group. Places A, B, A give three groups instead of two, and the size check below fails.
    if (got.empty() || got.back().key != place.key) {
      got.push_back({place.key, place.table, {}});
    }
    // This holds trivially for the first place of a group; it catches a later place that names
    // another table for the same key.
    EXPECT_EQ(place.table, got.back().table) << testing::PrintToString(std::u16string(place.key));
    got.back().defaults.push_back(place.defaultText);
  }
  // Must stop the test on a mismatch, since the loop below uses one index for both lists.
  ASSERT_EQ(got.size(), std::size(expected));
  for (std::size_t i = 0; i < got.size(); ++i) {
    const std::string name = testing::PrintToString(std::u16string(expected[i].key));
    EXPECT_EQ(got[i].key, expected[i].key) << i;
    EXPECT_EQ(got[i].table, expected[i].table) << name;
    EXPECT_EQ(got[i].defaults, expected[i].defaults) << name;
  }
}

TEST(TextKeys, PlaceholdersTakeTheirValues) {
  const std::u16string values[] = {u"3 files", u"41.2 MiB", u"cdn.example.com"};
  struct Case {
    std::u16string_view text;
    // How many of the values above are passed. A number beyond it stays in the text, so "%2" with
    // one value remains "%2".
    std::size_t valueCount;
    std::u16string_view expected;
  };
  // Numbers start at 1 and may come in any order or repeat, which lets a translation reorder them.
  // A "%" without a usable number after it is copied as it is: in "%%1" the first "%" stays and
  // "%1" is filled, giving "%3 files".
  const Case cases[] = {
      {u"%1 to put back, %2 to download from %3", 3, u"3 files to put back, 41.2 MiB to download from cdn.example.com"},
      {u"%3 から %2 をダウンロード (%1)", 3, u"cdn.example.com から 41.2 MiB をダウンロード (3 files)"},
      {u"%1%1", 1, u"3 files3 files"},
      {u"Download from %1", 1, u"Download from 3 files"},
      {u"%2 and %4", 3, u"41.2 MiB and %4"},
      {u"%2", 1, u"%2"},
      {u"100% done %", 3, u"100% done %"},
      {u"%%1", 3, u"%3 files"},
      {u"%0 %a", 3, u"%0 %a"},
      {u"", 3, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FillPlaceholders(c.text, std::span(values, c.valueCount)), c.expected)
        << testing::PrintToString(std::u16string(c.text));
  }
  // The first value looks like a placeholder itself. Filling the result again would turn "%2 x"
  // into "x x".
  const std::u16string tricky[] = {u"%2", u"x"};
  EXPECT_EQ(FillPlaceholders(u"%1 %2", tricky), u"%2 x") << "a value is not filled in again";
}

TEST(TextKeys, LookupAtAPlace) {
  TextTable gui = Load("MainForm.caption=Checker\n");
  // Stays empty, so the lookup through TableFor can only return the default of its place.
  const TextTable message;
  // Both places share the key MainForm.caption, so one entry changes both texts. Once the entries
  // are cleared, each place returns its own default.
  EXPECT_EQ(LookupText(gui, text_place::kWindowTitle), u"Checker");
  EXPECT_EQ(LookupText(gui, text_place::kBoxCaption), u"Checker");
  EXPECT_EQ(LookupText(TableFor(TextTableId::kMessage, gui, message), text_place::kFileBrokenStatus), u"Error");
  gui.texts.clear();
  EXPECT_EQ(LookupText(gui, text_place::kWindowTitle), u"File Integrity Check");
  EXPECT_EQ(LookupText(gui, text_place::kBoxCaption), u"Orvex");
}

}  // namespace
}  // namespace orvex::config
