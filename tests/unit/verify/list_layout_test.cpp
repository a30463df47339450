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

// A macro and not a constant, so that the compiler joins it with the literals beside it into one
// line of a list. DU holds the same digits in upper case, for the cases where the digest read must
// come out in lower case.
#define D "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
#define DU "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"
// The same digits as D in UTF-16, to compare with what is read. The two must be changed together.
constexpr std::u16string_view kD = u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr auto kOrvex = ListLayout::kOrvex;
constexpr auto kGnu = ListLayout::kSha256sum;
constexpr auto kBsd = ListLayout::kBsd;
constexpr auto kRead = ListRead::kRead;
constexpr auto kNone = ListRead::kNoEntries;

// An empty forced leaves the layout to be found from the lines, and layout is the one the read
// must settle on. Notes are expected in the order of their lines.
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

// A literal's bytes, zero bytes included.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  // N counts the literal's closing zero, which is left off. Giving the length keeps the zero bytes
  // inside, where a string built from the pointer alone would stop at the first.
  return std::string(text, N - 1);
}

// The table is built at the first call and lives until the program ends, so the tests can hold
// references into it.
const std::vector<ReadCase>& ReadCases() {
  // The first line that fits a layout settles it for the whole file, so garbage above it does not:
  // it is only told. If no line fits, the own layout is taken. In a GNU list the first entry also
  // settles the blanks: after D " a" the line D "  b" names " b", while after D "  a" the line D "
  // b" is no entry. Outside the own layout a wrong line is an error and gives no entry; a name
  // with no digest at all is the exception, kept with an empty digest and a warning. In the UTF-16
  // case the line feed's own zero byte makes a second line, hence two notes.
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
      // Blanks as `sha256sum -c` reads them.
      {"one blank, as other tools write it", D " a\n" D " b c", {}, kGnu, kRead, {{u"a", Dg()}, {u"b c", Dg()}}, {}},
      {"after one-blank lines a second blank starts the name", D " a\n" D "  b", {}, kGnu, kRead,
       {{u"a", Dg()}, {u" b", Dg()}}, {}},
      {"after two-blank lines a one-blank line is no entry", D "  a\n" D " b", {}, kGnu, kRead, {{u"a", Dg()}},
       {{2, LineProblem::kNotAnEntry, true}}},
      {"blanks and tabs before the digest", "  " D "  a\n\t\\" D " *n\\nl", {}, kGnu, kRead,
       {{u"a", Dg()}, {u"n\nl", Dg()}}, {}},
      {"a tab after the digest", D "\ta\n", {}, kGnu, kRead, {{u"a", Dg()}}, {}},
      {"a tab and a blank after the digest", D "\t b\n" D "\t*c", {}, kGnu, kRead, {{u"b", Dg()}, {u"c", Dg()}}, {}},
      {"a short digest and one blank is no line of the layout", "d41d8cd98f00b204e9800998ecf8427e a\n", {}, kOrvex,
       kNone, {}, {{1, LineProblem::kNotAnEntry, false}}},
      {"an own line that starts with a hex word", "add on.pak=" D "\n", {}, kOrvex, kRead, {{u"add on.pak", Dg()}},
       {}},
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
      {"OpenSSL's spelling", "SHA256(a)= " D "\nSHA2-256(b c)= " DU, {}, kBsd, kRead, {{u"a", Dg()}, {u"b c", Dg()}},
       {}},
      {"blanks and tabs around =", "  SHA256 (a)\t=\t" D "\nSHA256 (b)=" D "\n\\SHA256(n\\nl) =" D, {}, kBsd, kRead,
       {{u"a", Dg()}, {u"b", Dg()}, {u"n\nl", Dg()}}, {}},
      {"an own line with parentheses", "music (1)=" D "\nSHA1(x)=1", {}, kOrvex, kRead,
       {{u"music (1)", Dg()}, {u"SHA1(x)", u"1"}}, {{2, LineProblem::kDigestNotHex, false}}},
      {"a GNU line among tag lines", "SHA256 (a) = " D "\n" D "  b", {}, kBsd, kRead, {{u"a", Dg()}},
       {{2, LineProblem::kOtherLayout, true}}},
      // The program's own layout keeps every entry and only warns.
      {"own layout warns", "garbage line\na=" D "\r\nb.cfg=1234\n//ReadSize=5", {}, kOrvex, kRead,
       {{u"a", Dg()}, {u"b.cfg", u"1234"}}, {{1, LineProblem::kNotAnEntry, false}, {3, LineProblem::kDigestNotHex, false}}},
      {"GNU lines in an own list are not entries", "a=" D "\n" D "  b\n", {}, kOrvex, kRead, {{u"a", Dg()}},
       {{2, LineProblem::kNotAnEntry, false}}},
      {"comments only", "// x\n\n", {}, kOrvex, kNone, {}, {}},
      // A zero byte is never the end of the list.
      {"a zero byte in a GNU comment", Bytes("# x\0y\n" D "  a\n" D "  b"), {}, kGnu, kRead,
       {{u"a", Dg()}, {u"b", Dg()}}, {{1, LineProblem::kZeroByte, true}}},
      {"a zero byte in a tag line", Bytes("SHA256 (a) = " D "\nSHA256 (b\0) = " D "\nSHA256 (c) = " D), {},
       kBsd, kRead, {{u"a", Dg()}, {u"c", Dg()}}, {{2, LineProblem::kZeroByte, true}}},
      {"a zero byte in an own line", Bytes("a=" D "\nb\0=1\nc=" D), {}, kOrvex, kRead,
       {{u"a", Dg()}, {u"c", Dg()}}, {{2, LineProblem::kZeroByte, false}}},
      {"a UTF-16 list", std::string("a\0=\0" "1\0\n\0", 8), {}, kOrvex, kNone, {},
       {{1, LineProblem::kZeroByte, false}, {2, LineProblem::kZeroByte, false}}},
      // Absolute names are refused in every layout.
      {"absolute GNU names", D "  /srv/game/a\n" D "  C:/game/a\n\\" D "  \\\\\\\\server\\\\game\\\\a\n" D "  b", {}, kGnu,
       kRead, {{u"b", Dg()}},
       {{1, LineProblem::kAbsoluteName, true}, {2, LineProblem::kAbsoluteName, true},
        {3, LineProblem::kAbsoluteName, true}}},
      {"an absolute tag name", "SHA256 (/etc/passwd) = " D, {}, kBsd, kNone, {}, {{1, LineProblem::kAbsoluteName, true}}},
      {"absolute own names", "/srv/a=" D "\nC:\\g\\a=" D "\n\\\\s\\a=" D "\nb=" D, {}, kOrvex, kRead, {{u"b", Dg()}},
       {{1, LineProblem::kAbsoluteName, true}, {2, LineProblem::kAbsoluteName, true},
        {3, LineProblem::kAbsoluteName, true}}},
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
    // A left-over entry must be gone after the read, whether or not the bytes hold entries of
    // their own.
    list.entries.push_back({u"stale", u"stale"});
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    // The status tells only whether there are entries. A list with wrong lines is still kRead as
    // long as one entry was found, so a caller has to look at the notes as well.
    const LayoutListRead read = ParseListInAnyLayout(list, {data, c.bytes.size()}, c.forced);
    EXPECT_EQ(read.layout, c.layout) << c.name;
    EXPECT_EQ(read.status, c.status) << c.name;
    Entries entries;
    for (const auto& entry : list.entries) entries.emplace_back(entry.relativePath, entry.digest);
    EXPECT_EQ(entries, c.entries) << c.name;
    Notes notes;
    // The note's detail text is left out of the comparison here; NoteTexts checks how it is
    // worded.
    for (const ListNote& note : read.notes) notes.emplace_back(note.line, note.problem, note.isError);
    EXPECT_EQ(notes, c.notes) << c.name;
    // One error among the notes is enough for HasErrors, and warnings alone do not count. An own
    // list with a short digest gives false, one with an absolute name gives true.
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
    // The own layout is forced here, whatever the case itself forces or expects. A GNU line such
    // as D "  x=y" then splits at its =, into a path that starts with the digest and the digest y.
    const LayoutListRead read = ParseListInAnyLayout(ownList, {data, c.bytes.size()}, ListLayout::kOrvex);
    EXPECT_EQ(read.status == ListRead::kRead, windowRead) << c.name;
    // The counts have to match before the loop below can use one index for both lists.
    ASSERT_EQ(ownList.entries.size(), windowList.entries.size()) << c.name;
    for (std::size_t i = 0; i < ownList.entries.size(); ++i) {
      EXPECT_EQ(ownList.entries[i].relativePath, windowList.entries[i].relativePath) << c.name;
      EXPECT_EQ(ownList.entries[i].digest, windowList.entries[i].digest) << c.name;
    }
    // The read size has to match even where neither read finds an entry.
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
    // The file is named by its index because the case names hold characters such as / and * that a
    // file name cannot have everywhere.
    ASSERT_TRUE(reader.Open(dir.Write("list" + std::to_string(i), c.bytes), c.forced, why)) << c.name;
    // The layout is already known after Open, before the first entry is asked for.
    EXPECT_EQ(reader.Layout(), c.layout) << c.name;
    // The second pass shows that Rewind sets everything back: the line numbers start at 1 again,
    // and the blanks of a GNU list are settled anew. A reader that kept either would give other
    // notes or names the second time.
    for (int pass = 0; pass < 2; ++pass) {
      Notes notes;
      // The sink refers to this pass's own vector, so each pass has to set a new one before it
      // reads. The sink of the pass before refers to a vector that is gone.
      reader.SetNoteSink([&](ListNote&& note) { notes.emplace_back(note.line, note.problem, note.isError); });
      Entries entries;
      HashListEntry entry;
      while (reader.Next(entry)) entries.emplace_back(entry.relativePath, entry.digest);
      EXPECT_EQ(entries, c.entries) << c.name << ", pass " << pass;
      EXPECT_EQ(notes, c.notes) << c.name << ", pass " << pass;
      HashList whole;
      (void)ParseListInAnyLayout(whole, {reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()},
                                 c.forced);
      // The read size is compared after the last entry, since a comment at the end of the list can
      // still set it.
      EXPECT_EQ(reader.ReadSize(), whole.readSize) << c.name;
      ASSERT_TRUE(reader.Rewind()) << c.name;
    }
  }
}

// A name that is not UTF-8 (a Latin-1 list from a Linux tool): each such
// part as the folder listing names the file on Linux, so it is found; on
// Windows, where no file has such a name, the line is told.
TEST(ListInAnyLayout, NamesThatAreNotUtf8) {
  // The three names are one with a bad last byte, one with the bad byte in its middle folder only,
  // and one where a valid two-byte letter stands before the bad byte in the same part.
  const std::string bytes = D "  caf\xE9\n" D "  \xC3\xA9t\xC3\xA9/caf\xE9/x\n" D "  \xC3\xA9\xE9\n";
  HashList list;
  const LayoutListRead read =
      ParseListInAnyLayout(list, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, std::nullopt);
  std::vector<std::u16string> paths;
  for (const auto& entry : list.entries) paths.push_back(entry.relativePath);
  Notes notes;
  for (const ListNote& note : read.notes) notes.emplace_back(note.line, note.problem, note.isError);
#ifdef _WIN32
  // Here only the bad byte is replaced, so the valid letter before it in the third name stays. The
  // entries are kept although each line is told as an error.
  EXPECT_EQ(paths, (std::vector<std::u16string> {u"caf\uFFFD", u"\u00E9t\u00E9\\caf\uFFFD\\x", u"\u00E9\uFFFD"}));
  EXPECT_EQ(notes, (Notes {{1, LineProblem::kNameNotUtf8, true},
                           {2, LineProblem::kNameNotUtf8, true},
                           {3, LineProblem::kNameNotUtf8, true}}));
#else
  // A part is decoded as a whole or not at all. In the second name the first folder is valid and
  // keeps its letters, while in the third the valid pair C3 A9 shares its part with E9, so all
  // three bytes become code units of their own: DCC3, DCA9 and DCE9.
  EXPECT_EQ(paths, (std::vector<std::u16string> {u"caf\xDCE9", u"\u00E9t\u00E9\\caf\xDCE9\\x",
                                                  u"\xDCC3\xDCA9\xDCE9"}));
  EXPECT_EQ(notes, Notes {});
#endif
}

// The names are matched exactly, case included, and any other word gives no layout instead of a
// default. Each name that is written must also be read back as the same layout, as the loop
// checks.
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

// The path is written as an entry holds it, with backslashes between folders; the line is the
// expected UTF-8 text with its line end.
struct WriteCase {
  ListLayout layout;
  std::u16string path;
  std::string line;
};

TEST(ListInAnyLayout, WriteTableAndReadBack) {
  // The own layout keeps backslashes and ends lines with CR LF; the other two write / and end with
  // LF. A name is escaped only if it holds a line break, and the line then starts with a
  // backslash. Folder separators are turned before the escaping, so d\c with a CR and an r after
  // it becomes d/c\rr and no backslash is doubled. The name x) = y needs no escape in a tag line,
  // because the last ") = " ends the name.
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
    // The line is read back behind its file start, as it would stand in a real list. For the own
    // layout this also checks that the mark does not end up in the first name.
    const std::string file = text::Utf16ToUtf8(ListFileStart(c.layout)) + line;
    HashList list;
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.data());
    // No layout is forced, so a single written line has to be enough to find its layout again.
    const LayoutListRead read = ParseListInAnyLayout(list, {data, file.size()}, std::nullopt);
    EXPECT_EQ(read.layout, c.layout) << name;
    ASSERT_EQ(list.entries.size(), 1u) << name;
    EXPECT_EQ(list.entries[0].relativePath, c.path) << name;
    EXPECT_EQ(list.entries[0].digest, kD) << name;
  }
  // Only the own layout starts with a byte order mark. In the other two it would stand before the
  // first digest or tag.
  EXPECT_EQ(text::Utf16ToUtf8(ListFileStart(kOrvex)), "\xEF\xBB\xBF");
  EXPECT_EQ(ListFileStart(kGnu), u"");
  EXPECT_EQ(ListFileStart(kBsd), u"");
}

// The layout passed in is that of the list, not of the line. A line of another layout carries its
// own layout's name in the note's detail, so the message can give both.
TEST(ListInAnyLayout, NoteTexts) {
  struct Case {
    ListNote note;
    ListLayout layout;
    const char* text;
  };
  // A line that is no entry or holds a zero byte ends in ", skipped" only as a warning; as an
  // error the same problem is told without it. The detail is optional for a digest: with 32 the
  // message adds "(it has 32)", and when it is empty the brackets are left out too. For another
  // hash the detail is the tag as the list wrote it.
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
      {{3, LineProblem::kZeroByte, u"", true}, kGnu, "list line 3: holds a zero byte"},
      {{3, LineProblem::kZeroByte, u"", false}, kOrvex, "list line 3: holds a zero byte, skipped"},
      {{8, LineProblem::kAbsoluteName, u"", true}, kOrvex,
       "list line 8: an absolute name; a list names files relative to its base folder"},
      {{2, LineProblem::kNameNotUtf8, u"", true}, kGnu, "list line 2: the name is not UTF-8 and cannot be decoded"},
  };
  for (const Case& c : cases) EXPECT_EQ(ListNoteText(c.note, c.layout), c.text);
}

}  // namespace
}  // namespace orvex::verify
