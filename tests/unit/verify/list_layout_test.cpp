// Lists in the three layouts: which layout a file is read in, the entries
// each line gives, every line that is told (warning or error) with its
// number, the lines written for each layout, and the messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "text/utf.h"
#include "verify/list_file_reader.h"
#include "verify/list_layout.h"

namespace orvex::verify {
namespace {

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;
using Notes = std::vector<std::tuple<std::size_t, LineProblem, bool>>;  // line, problem, is an error

#define D "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
#define DU "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"
constexpr std::u16string_view kD = u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr auto kOrvex = ListLayout::kOrvex;
constexpr auto kGnu = ListLayout::kSha256sum;
constexpr auto kBsd = ListLayout::kBsd;
constexpr auto kRead = ListRead::kRead;
constexpr auto kNone = ListRead::kNoEntries;

struct ReadCase {
  const char* name;
  std::string bytes;
  std::optional<ListLayout> forced;
  ListLayout layout;
  ListRead status;
  Entries entries;
  Notes notes;
};

std::u16string Dg() { return std::u16string(kD); }

const std::vector<ReadCase>& ReadCases() {
  static const std::vector<ReadCase> cases = {
      // The GNU layout.
      {"text mode", D "  a.txt\n", {}, kGnu, kRead, {{u"a.txt", Dg()}}, {}},
      {"binary mode", D " *dir/b.txt\n", {}, kGnu, kRead, {{u"dir\\b.txt", Dg()}}, {}},
      {"upper-case digest", DU "  a", {}, kGnu, kRead, {{u"a", Dg()}}, {}},
      {"./ prefix dropped", D "  ./sub/c d.txt\n" D "  ././e", {}, kGnu, kRead,
       {{u"sub\\c d.txt", Dg()}, {u"e", Dg()}}, {}},
      {"both separators", D "  a\\b/c", {}, kGnu, kRead, {{u"a\\b\\c", Dg()}}, {}},
      {"escaped name", "\\" D "  n\\nl\\\\x\\ry", {}, kGnu, kRead, {{u"n\nl\\x\ry", Dg()}}, {}},
      {"non-ASCII and = in a name", D "  \xC3\xA9t\xC3\xA9=1.txt", {}, kGnu, kRead, {{u"\u00E9t\u00E9=1.txt", Dg()}},
       {}},
      {"blanks and # comments pass", "# made by hand, x=y\n\n" D "  a\r\n", {}, kGnu, kRead, {{u"a", Dg()}}, {}},
      {"the window maker's list", "\xEF\xBB\xBF" D " *a.txt\r\n *Orvex_filelist.qpk\r\n", {}, kGnu, kRead,
       {{u"a.txt", Dg()}, {u"Orvex_filelist.qpk", u""}}, {{2, LineProblem::kNoDigest, false}}},
      {"bad escape", "\\" D "  a\\tb\n" D "  c", {}, kGnu, kRead, {{u"c", Dg()}},
       {{1, LineProblem::kBadEscape, true}}},
      {"short digest", D "  a\n1234  b.cfg\n", {}, kGnu, kRead, {{u"a", Dg()}},
       {{2, LineProblem::kDigestNotHex, true}}},
      {"an MD5 list", "d41d8cd98f00b204e9800998ecf8427e  a\n", {}, kGnu, kNone, {},
       {{1, LineProblem::kDigestNotHex, true}}},
      {"garbage line", D "  a\ngarbage line\n", {}, kGnu, kRead, {{u"a", Dg()}},
       {{2, LineProblem::kNotAnEntry, true}}},
      {"garbage before the first entry", "garbage\n" D "  a", {}, kGnu, kRead, {{u"a", Dg()}},
       {{1, LineProblem::kNotAnEntry, true}}},
      {"one blank only", D " a", {}, kOrvex, kNone, {}, {{1, LineProblem::kNotAnEntry, false}}},
      {"no name", D "  a\n" D "  \n" D "  ./", {}, kGnu, kRead, {{u"a", Dg()}},
       {{2, LineProblem::kNotAnEntry, true}, {3, LineProblem::kNotAnEntry, true}}},
      {"a tag line among GNU lines", D "  a\nSHA256 (b) = " D, {}, kGnu, kRead, {{u"a", Dg()}},
       {{2, LineProblem::kOtherLayout, true}}},
      {"an own line among GNU lines", D "  a\nb=" D, {}, kGnu, kRead, {{u"a", Dg()}},
       {{2, LineProblem::kOtherLayout, true}}},
      // The BSD tag layout.
      {"tag line", "SHA256 (a b.txt) = " D "\n", {}, kBsd, kRead, {{u"a b.txt", Dg()}}, {}},
      {"tag with ./ and folders", "SHA256 (./x/y) = " DU, {}, kBsd, kRead, {{u"x\\y", Dg()}}, {}},
      {"name holding ') = '", "SHA256 (x) = y) = " D, {}, kBsd, kRead, {{u"x) = y", Dg()}}, {}},
      {"escaped tag line", "\\SHA256 (n\\nl) = " D, {}, kBsd, kRead, {{u"n\nl", Dg()}}, {}},
      {"other hashes' tags", "MD5 (a) = d41d8cd98f00b204e9800998ecf8427e\nSHA1 (b) = 00\nSHA512 (c) = 00\n", {}, kBsd,
       kNone, {},
       {{1, LineProblem::kOtherAlgorithm, true},
        {2, LineProblem::kOtherAlgorithm, true},
        {3, LineProblem::kOtherAlgorithm, true}}},
      {"tag with a short or no digest", "SHA256 (a) = abc\nSHA256 (b) = ", {}, kBsd, kNone, {},
       {{1, LineProblem::kDigestNotHex, true}, {2, LineProblem::kDigestNotHex, true}}},
      {"a GNU line among tag lines", "SHA256 (a) = " D "\n" D "  b", {}, kBsd, kRead, {{u"a", Dg()}},
       {{2, LineProblem::kOtherLayout, true}}},
      // The program's own layout keeps every entry and only warns.
      {"own layout warns", "garbage line\na=" D "\r\nb.cfg=1234\n//ReadSize=5", {}, kOrvex, kRead,
       {{u"a", Dg()}, {u"b.cfg", u"1234"}}, {{1, LineProblem::kNotAnEntry, false}, {3, LineProblem::kDigestNotHex, false}}},
      {"GNU lines in an own list are not entries", "a=" D "\n" D "  b\n", {}, kOrvex, kRead, {{u"a", Dg()}},
       {{2, LineProblem::kNotAnEntry, false}}},
      {"comments only", "// x\n\n", {}, kOrvex, kNone, {}, {}},
      // A forced layout.
      {"forced GNU over an own list", "a=" D, kGnu, kGnu, kNone, {}, {{1, LineProblem::kOtherLayout, true}}},
      {"forced own layout over a GNU list with =", D "  x=y", kOrvex, kOrvex, kRead,
       {{std::u16string(kD) + u"  x", u"y"}}, {{1, LineProblem::kDigestNotHex, false}}},
      {"forced tag layout over a GNU list", D "  a", kBsd, kBsd, kNone, {}, {{1, LineProblem::kOtherLayout, true}}},
  };
  return cases;
}

TEST(ListInAnyLayout, ReadTable) {
  for (const ReadCase& c : ReadCases()) {
    HashList list;
    list.entries.push_back({u"stale", u"stale"});
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    const LayoutListRead read = ParseListInAnyLayout(list, {data, c.bytes.size()}, c.forced);
    EXPECT_EQ(read.layout, c.layout) << c.name;
    EXPECT_EQ(read.status, c.status) << c.name;
    Entries entries;
    for (const auto& entry : list.entries) entries.emplace_back(entry.relativePath, entry.digest);
    EXPECT_EQ(entries, c.entries) << c.name;
    Notes notes;
    for (const ListNote& note : read.notes) notes.emplace_back(note.line, note.problem, note.isError);
    EXPECT_EQ(notes, c.notes) << c.name;
    bool anyError = false;
    for (const auto& note : c.notes) anyError |= std::get<2>(note);
    EXPECT_EQ(read.HasErrors(), anyError) << c.name;
  }
}

// The window's runs read exactly the own layout: whatever layout a file is
// in, an own-layout read of it gives the window's entries.
TEST(ListInAnyLayout, OwnLayoutReadsAsTheWindowDoes) {
  for (const ReadCase& c : ReadCases()) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    HashList windowList, ownList;
    const bool windowRead = ParseHashListBytes(windowList, {data, c.bytes.size()});
    const LayoutListRead read = ParseListInAnyLayout(ownList, {data, c.bytes.size()}, ListLayout::kOrvex);
    EXPECT_EQ(read.status == ListRead::kRead, windowRead) << c.name;
    ASSERT_EQ(ownList.entries.size(), windowList.entries.size()) << c.name;
    for (std::size_t i = 0; i < ownList.entries.size(); ++i) {
      EXPECT_EQ(ownList.entries[i].relativePath, windowList.entries[i].relativePath) << c.name;
      EXPECT_EQ(ownList.entries[i].digest, windowList.entries[i].digest) << c.name;
    }
    EXPECT_EQ(ownList.readSize, windowList.readSize) << c.name;
  }
}

// Read entry by entry from a file, every case gives what the whole read gives.
TEST(ListInAnyLayout, FileReaderReadsAsTheWholeRead) {
  test::TempDir dir;
  for (std::size_t i = 0; i < ReadCases().size(); ++i) {
    const ReadCase& c = ReadCases()[i];
    ListFileReader reader;
    std::string why;
    ASSERT_TRUE(reader.Open(dir.Write("list" + std::to_string(i), c.bytes), c.forced, why)) << c.name;
    EXPECT_EQ(reader.Layout(), c.layout) << c.name;
    for (int pass = 0; pass < 2; ++pass) {
      Notes notes;
      reader.SetNoteSink([&](ListNote&& note) { notes.emplace_back(note.line, note.problem, note.isError); });
      Entries entries;
      HashListEntry entry;
      while (reader.Next(entry)) entries.emplace_back(entry.relativePath, entry.digest);
      EXPECT_EQ(entries, c.entries) << c.name << ", pass " << pass;
      EXPECT_EQ(notes, c.notes) << c.name << ", pass " << pass;
      HashList whole;
      (void)ParseListInAnyLayout(whole, {reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()},
                                 c.forced);
      EXPECT_EQ(reader.ReadSize(), whole.readSize) << c.name;
      ASSERT_TRUE(reader.Rewind()) << c.name;
    }
  }
}

TEST(ListInAnyLayout, LayoutNames) {
  EXPECT_EQ(ListLayoutNamed(u"orvex"), ListLayout::kOrvex);
  EXPECT_EQ(ListLayoutNamed(u"sha256sum"), ListLayout::kSha256sum);
  EXPECT_EQ(ListLayoutNamed(u"bsd"), ListLayout::kBsd);
  EXPECT_EQ(ListLayoutNamed(u"BSD"), std::nullopt);
  EXPECT_EQ(ListLayoutNamed(u"gnu"), std::nullopt);
  for (const ListLayout layout : {kOrvex, kGnu, kBsd}) {
    EXPECT_EQ(ListLayoutNamed(text::Ascii(ListLayoutName(layout))), layout);
  }
}

struct WriteCase {
  ListLayout layout;
  std::u16string path;
  std::string line;
};

TEST(ListInAnyLayout, WriteTableAndReadBack) {
  const WriteCase cases[] = {
      {kOrvex, u"a\\b c.txt", "a\\b c.txt=" D "\r\n"},
      {kGnu, u"a\\b c.txt", D "  a/b c.txt\n"},
      {kGnu, u"\u00E9t\u00E9=1", D "  \xC3\xA9t\xC3\xA9=1\n"},
      {kGnu, u"n\nl", "\\" D "  n\\nl\n"},
      {kGnu, u"d\\c\rr", "\\" D "  d/c\\rr\n"},
      {kBsd, u"a\\b c.txt", "SHA256 (a/b c.txt) = " D "\n"},
      {kBsd, u"x) = y", "SHA256 (x) = y) = " D "\n"},
      {kBsd, u"d\\n\nl", "\\SHA256 (d/n\\nl) = " D "\n"},
  };
  for (const WriteCase& c : cases) {
    const std::string name = std::string(ListLayoutName(c.layout)) + " " + text::Utf16ToUtf8(c.path);
    const std::string line = text::Utf16ToUtf8(ListLineText(c.layout, c.path, kD));
    EXPECT_EQ(line, c.line) << name;
    const std::string file = text::Utf16ToUtf8(ListFileStart(c.layout)) + line;
    HashList list;
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.data());
    const LayoutListRead read = ParseListInAnyLayout(list, {data, file.size()}, std::nullopt);
    EXPECT_EQ(read.layout, c.layout) << name;
    ASSERT_EQ(list.entries.size(), 1u) << name;
    EXPECT_EQ(list.entries[0].relativePath, c.path) << name;
    EXPECT_EQ(list.entries[0].digest, kD) << name;
  }
  EXPECT_EQ(text::Utf16ToUtf8(ListFileStart(kOrvex)), "\xEF\xBB\xBF");
  EXPECT_EQ(ListFileStart(kGnu), u"");
  EXPECT_EQ(ListFileStart(kBsd), u"");
}

TEST(ListInAnyLayout, NoteTexts) {
  struct Case {
    ListNote note;
    ListLayout layout;
    const char* text;
  };
  const Case cases[] = {
      {{7, LineProblem::kNotAnEntry, u"", false}, kOrvex, "list line 7: not an entry, skipped"},
      {{9, LineProblem::kDigestNotHex, u"", false}, kOrvex, "list line 9: the digest is not 64 hexadecimal digits"},
      {{7, LineProblem::kNotAnEntry, u"", true}, kGnu, "list line 7: not an entry"},
      {{2, LineProblem::kDigestNotHex, u"32", true}, kGnu,
       "list line 2: the digest is not 64 hexadecimal digits (it has 32)"},
      {{3, LineProblem::kOtherAlgorithm, u"MD5", true}, kBsd, "list line 3: the tag MD5 names another hash; only SHA256 can be checked"},
      {{4, LineProblem::kBadEscape, u"", true}, kGnu,
       "list line 4: the escaped name holds a '\\' that is not \\\\, \\n or \\r"},
      {{5, LineProblem::kOtherLayout, u"bsd", true}, kGnu,
       "list line 5: a line of the bsd layout in a list of the sha256sum layout"},
      {{6, LineProblem::kNoDigest, u"", false}, kGnu,
       "list line 6: no digest: the file could not be hashed when the list was made"},
  };
  for (const Case& c : cases) EXPECT_EQ(ListNoteText(c.note, c.layout), c.text);
}

}  // namespace
}  // namespace orvex::verify
