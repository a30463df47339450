// The console commands over lists in the three layouts, in-process: the same
// results whatever the layout, list lines told with their numbers (warnings
// in the own layout, errors in the others), --strict, --format, the window
// maker's own list, repair from such a list, and what `orvex make --format`
// writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "report/report_read.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

using test::CliRun;
using test::RunCli;
using namespace std::string_literals;

// The SHA-256 digests of the texts "abc" and "abd", which are the contents of the test files. They
// are macros and not constants so that they join with neighbouring string literals into one
// literal; a constexpr array could not stand between two literals.
#define ABC "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"
#define ABD "a52d159f262b2c6ddb724a61840befc36eb30c88877a4030b65cbe86298449c9"

using orvex::test::Utf8;

// Builds a new game/ folder for each test: googletest makes a fresh fixture object per test, so no
// list, report or damaged file carries over from one to the next.
class ListLayoutsCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    // The names are chosen to be awkward: one has a blank and lies in a subfolder, the other is
    // not ASCII. A reader that cuts a name at its first blank would look for "data/a" and report
    // it missing.
    dir.Write("game/data/a b.pak", "abc");
    dir.Write("game/\xC3\xA9t\xC3\xA9.pak", "abd");
  }
  // Writes the same file on every call, so a path returned earlier then names the newest body. The
  // list lies in game/, and verify or repair run without --base looks up the names from there.
  std::string List(const std::string& body) { return Utf8(dir.Write("game/list.txt", body)); }
  // Uses EXPECT, since googletest's ASSERT macros need a function that returns void. After a
  // failed parse the caller still gets a vector, so check its size before using an index.
  std::vector<verify::FileResult> ReportResults(std::string_view name) const {
    std::vector<verify::FileResult> results;
    EXPECT_TRUE(report::ParseReportResults(dir.Read(name), results)) << name;
    return results;
  }
  test::TempDir dir;
};

// One broken, one OK and one missing file in each layout: the printed lines,
// the extra files and the exit status do not depend on the layout.
TEST_F(ListLayoutsCommandTest, ResultsAreTheSameInEveryLayout) {
  dir.Write("game/extra.bin", "x");
  // The same three entries in the own, sha256sum and bsd layouts. été.pak holds "abd" but is
  // listed with the digest of "abc", so it is broken; missing.pak is never written. The second
  // body also mixes "./", the two-blank form and the " *" form, none of which may show in the
  // results.
  const std::string bodies[] = {
      "data/a b.pak=" ABC "\r\n\xC3\xA9t\xC3\xA9.pak=" ABC "\r\nmissing.pak=" ABC "\r\n",
      ABC "  ./data/a b.pak\n" ABC " *\xC3\xA9t\xC3\xA9.pak\n" ABC "  missing.pak\n",
      "SHA256 (data/a b.pak) = " ABC "\nSHA256 (\xC3\xA9t\xC3\xA9.pak) = " ABC "\nSHA256 (missing.pak) = " ABC "\n",
  };
  const std::string own = List(bodies[0]);
  // This run sets what the loop compares against. The report goes beside game/ and not into it,
  // where a later --extra run could count it as one more extra file.
  const CliRun expected = RunCli({"verify", own, "--extra", "--json", Utf8(dir.Join("own.json"))});
  ASSERT_EQ(expected.code, 1);
  EXPECT_NE(expected.out.find("[EXTRA]     extra.bin"), std::string::npos) << expected.out;
  EXPECT_NE(expected.out.find("[Result] OK: 1  /  Broken: 1  /  Not Found: 1"), std::string::npos);
  const std::vector<verify::FileResult> expectedReport = ReportResults("own.json");
  // Three entries although --extra also found extra.bin: extra files are printed but do not become
  // results in the report. The loop below relies on this size for its indexes.
  ASSERT_EQ(expectedReport.size(), 3u);
  for (const std::string& body : bodies) {
    const CliRun run = RunCli({"verify", List(body), "--extra"});
    EXPECT_EQ(run.code, 1) << body;
    // Whole-output equality also proves that the printed names do not keep the spelling of the
    // list: "./data/a b.pak" and "data/a b.pak" must give the same line.
    EXPECT_EQ(run.out, expected.out) << body;
    EXPECT_EQ(run.err, "1 file is broken and 1 is missing: run `orvex repair` with a source to put them back.\n")
        << body;
    EXPECT_EQ(RunCli({"verify", List(body), "--json", Utf8(dir.Join("this.json"))}).code, 1) << body;
    const std::vector<verify::FileResult> report = ReportResults("this.json");
    // Must stop the test on a mismatch, because the loop below indexes both vectors with one
    // counter.
    ASSERT_EQ(report.size(), expectedReport.size()) << body;
    for (std::size_t i = 0; i < report.size(); ++i) {
      EXPECT_EQ(report[i].relativePath, expectedReport[i].relativePath) << body;
      EXPECT_EQ(report[i].IsOk(), expectedReport[i].IsOk()) << body;
      EXPECT_EQ(report[i].IsNotFound(), expectedReport[i].IsNotFound()) << body;
      EXPECT_EQ(report[i].expectedDigest, expectedReport[i].expectedDigest) << body;
      EXPECT_EQ(report[i].actualDigest, expectedReport[i].actualDigest) << body;
    }
    // --compare with the own layout's report finds nothing changed.
    const CliRun compared = RunCli({"verify", List(body), "--compare", Utf8(dir.Join("own.json"))});
    EXPECT_NE(compared.out.find("[Compare] 0 changed, 3 unchanged"), std::string::npos) << body << compared.out;
  }
}

// One list body with the options to run it with and what must come out. The expected error text is
// put together from err and verdict, so a case that stops early leaves verdict out and it stays
// empty.
struct LinesCase {
  const char* name;
  std::string body;
  std::vector<std::string> options;
  int code;
  // The test puts "orvex verify: " before the first line only; further lines in this text spell it
  // out themselves. The word LIST stands for the list's path, which is not known until the test
  // runs.
  std::string err;  // after each "orvex verify: "
  bool runs;        // the results are printed
  std::string verdict;  // the closing sentence of a run
};

TEST_F(ListLayoutsCommandTest, ListLinesAreToldWithTheirNumbers) {
  const LinesCase cases[] = {
      {"own layout warns and runs", "data/a b.pak=" ABC "\n\ngarbage line\nb.cfg=1234\n", {}, 1,
       "list line 3: not an entry, skipped\n"
       "orvex verify: list line 4: the digest is not 64 hexadecimal digits\n",
       true, "1 file is missing: run `orvex repair` with a source to put it back.\n"},
      {"own layout with --strict stops", "data/a b.pak=" ABC "\ngarbage line\n", {"--strict"}, 2,
       "list line 2: not an entry, skipped\n"
       "orvex verify: --strict: put right the lines above in the list 'LIST'; nothing was checked\n",
       false},
      {"a clean own list with --strict runs", "data/a b.pak=" ABC "\n\xC3\xA9t\xC3\xA9.pak=" ABD "\n", {"--strict"}, 0,
       "", true, "All 2 files are intact.\n"},
      {"GNU garbage stops", ABC "  data/a b.pak\ngarbage line\n", {}, 2,
       "list line 2: not an entry\n"
       "orvex verify: the list 'LIST' (sha256sum layout) cannot be used: put right the lines above; nothing was "
       "checked\n",
       false},
      {"GNU mixed with a tag line", ABC "  data/a b.pak\nSHA256 (x) = " ABC "\n", {}, 2,
       "list line 2: a line of the bsd layout in a list of the sha256sum layout\n"
       "orvex verify: the list 'LIST' (sha256sum layout) cannot be used: put right the lines above; nothing was "
       "checked\n",
       false},
      {"an MD5 tag", "MD5 (data/a b.pak) = 900150983cd24fb0d6963f7d28e17f72\n", {}, 2,
       "list line 1: the tag MD5 names another hash; only SHA256 can be checked\n"
       "orvex verify: the list 'LIST' (bsd layout) cannot be used: put right the lines above; nothing was checked\n",
       false},
      {"forced layout that does not fit", "data/a b.pak=" ABC "\n", {"--format", "bsd"}, 2,
       "list line 1: a line of the orvex layout in a list of the bsd layout\n"
       "orvex verify: the list 'LIST' (bsd layout) cannot be used: put right the lines above; nothing was checked\n",
       false},
      {"forced own layout", "data/a b.pak=" ABC "\n", {"--format", "orvex"}, 0, "", true,
       "The listed file is intact.\n"},
      // A zero byte never ends the list: the broken file after it is found.
      {"a zero byte in a GNU comment", "# note\0x\n"s ABC "  data/a b.pak\n" ABC "  \xC3\xA9t\xC3\xA9.pak\n", {}, 2,
       "list line 1: holds a zero byte\n"
       "orvex verify: the list 'LIST' (sha256sum layout) cannot be used: put right the lines above; nothing was "
       "checked\n",
       false},
      {"a zero byte in an own line", "data/a b.pak=" ABC "\nx\0=1\n\xC3\xA9t\xC3\xA9.pak="s ABC "\n", {}, 1,
       "list line 2: holds a zero byte, skipped\n", true,
       "1 file is broken: run `orvex repair` with a source to put it back.\n"},
      // Names relative to the base folder only, in every layout.
      {"an absolute own name", "data/a b.pak=" ABC "\n/srv/game/a=" ABC "\n", {}, 2,
       "list line 2: an absolute name; a list names files relative to its base folder\n"
       "orvex verify: the list 'LIST' (orvex layout) cannot be used: put right the lines above; nothing was checked\n",
       false},
      {"an absolute GNU name", ABC "  C:/game/a\n", {}, 2,
       "list line 1: an absolute name; a list names files relative to its base folder\n"
       "orvex verify: the list 'LIST' (sha256sum layout) cannot be used: put right the lines above; nothing was "
       "checked\n",
       false},
      {"an absolute tag name", "SHA256 (\\\\server\\game\\a) = " ABC "\n", {}, 2,
       "list line 1: an absolute name; a list names files relative to its base folder\n"
       "orvex verify: the list 'LIST' (bsd layout) cannot be used: put right the lines above; nothing was checked\n",
       false},
      // Lines `sha256sum -c` reads.
      {"one blank, leading blanks, a tab", ABC " data/a b.pak\n  " ABD "\t\xC3\xA9t\xC3\xA9.pak\n", {"--strict"}, 0,
       "", true, "All 2 files are intact.\n"},
      {"OpenSSL's tag lines", "SHA256(data/a b.pak)= " ABC "\nSHA2-256(\xC3\xA9t\xC3\xA9.pak)= " ABD "\n", {"--strict"},
       0, "", true, "All 2 files are intact.\n"},
  };
  for (const LinesCase& c : cases) {
    const std::string list = List(c.body);
    std::vector<std::string> args = {"verify", list};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.code, c.code) << c.name;
    std::string err = c.err.empty() ? "" : "orvex verify: " + c.err;
    // Each search starts again from the front, so the path put in must not contain LIST in
    // capitals itself. The fixture's file is list.txt in small letters.
    for (std::size_t at; (at = err.find("LIST")) != std::string::npos;) err.replace(at, 4, list);
    // An exact comparison, so an unexpected extra warning fails the case as surely as a missing
    // one.
    EXPECT_EQ(run.err, err + c.verdict) << c.name;
    // The summary tells a run that checked files from one that stopped at the list; the exit
    // status alone would not show that nothing was printed.
    EXPECT_EQ(run.out.find("[Result]") != std::string::npos, c.runs) << c.name << run.out;
  }
}

// Many bad lines (a list of another hash) are told as the first 20 and a count.
TEST_F(ListLayoutsCommandTest, ManyBadLinesAreCounted) {
  std::string body;
  for (int i = 0; i < 25; ++i) body += "900150983cd24fb0d6963f7d28e17f72  f" + std::to_string(i) + "\n";
  const CliRun run = RunCli({"verify", List(body)});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("list line 20: the digest is not 64 hexadecimal digits (it has 32)\n"), std::string::npos);
  EXPECT_EQ(run.err.find("list line 21:"), std::string::npos);
  EXPECT_NE(run.err.find("orvex verify: 5 more list lines like these\n"), std::string::npos) << run.err;
}

TEST_F(ListLayoutsCommandTest, AnUnknownFormatIsAnArgumentError) {
  // The list itself is good, so status 2 can come only from the option's value.
  const CliRun run = RunCli({"verify", List("data/a b.pak=" ABC), "--format", "md5"});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("'md5' is none of orvex, sha256sum, bsd"), std::string::npos) << run.err;
}

// The window's maker writes "digest *name" with a byte order mark and CR LF,
// an empty digest for a file it could not hash and for the list itself.
TEST_F(ListLayoutsCommandTest, TheWindowMakersListIsVerifiable) {
  dir.Write("game/Orvex_filelist.qpk", "");
  // The byte order mark must be a literal of its own: the digest begins with "b", a hexadecimal
  // digit, which would otherwise be read as part of the escape \xBF.
  const std::string list = Utf8(dir.Write("game/Orvex_filelist.qpk", "\xEF\xBB\xBF" ABC " *data\\a b.pak\r\n"
                                                                     " *locked.bin\r\n"
                                                                     " *Orvex_filelist.qpk\r\n"));
  // The file is there and readable, yet it must count as broken, since the list holds no digest to
  // compare it with.
  dir.Write("game/locked.bin", "abc");
  const CliRun run = RunCli({"verify", list});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err,
            "orvex verify: list line 2: no digest: the file could not be hashed when the list was made\n"
            "1 file is broken: run `orvex repair` with a source to put it back.\n");
  EXPECT_NE(run.out.find("match : data\\a b.pak\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("[BROKEN]    locked.bin\n"), std::string::npos) << run.out;
  // Three lines but a total of 2: the list's own entry is dropped, and without a warning, as the
  // exact error text above shows.
  EXPECT_NE(run.out.find("Total: 2\n"), std::string::npos) << run.out;
}

TEST_F(ListLayoutsCommandTest, RepairFromAGnuList) {
  dir.Write("source/data/a b.pak", "abc");
  dir.Write("game/data/a b.pak", "abd");
  // The comment line and the "./" must both be accepted: the entry has to lead to data/a b.pak
  // under the source and under game/ alike.
  const std::string list = List("# made by sha256sum\n" ABC "  ./data/a b.pak\n");
  const CliRun run = RunCli({"repair", list, "--from", Utf8(dir.Join("source"))});
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_EQ(dir.Read("game/data/a b.pak"), "abc");
  // One unreadable line stops a repair in this layout, although the line after it is well formed.
  EXPECT_EQ(RunCli({"repair", List("garbage\n" ABC "  x\n"), "--from", Utf8(dir.Join("source"))}).code, 2);
}

// A list naming a file outside the base folder stops the repair before
// anything is written there.
TEST_F(ListLayoutsCommandTest, RepairNeverWritesAtAnAbsoluteName) {
  // The source offers a file f with the listed digest, and the target folder exists. So neither a
  // lack of source nor a missing folder can explain why nothing is written; only the refusal of
  // the name can.
  dir.Write("source/f", "abc");
  const std::string outside = Utf8(dir.Join("outside/f"));
  dir.MakeFolder("outside");
  const CliRun run = RunCli({"repair", List(outside + "=" ABC "\n"), "--from", Utf8(dir.Join("source"))});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("list line 1: an absolute name"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "outside" / "f"));
}

struct MakeCase {
  const char* format;
  std::string list;  // the exact bytes written
};

TEST_F(ListLayoutsCommandTest, MakeWritesEachLayout) {
  // Adds a name with both '=' and a blank. The first would split an own-layout line in the wrong
  // place, while the other two layouts can carry it.
  dir.Write("game/e=f/x y.bin", "abd");
  // Unlike the own layout, these are written with no byte order mark, with LF endings and with "/"
  // between names.
  const MakeCase cases[] = {
      {"sha256sum", ABC "  data/a b.pak\n" ABD "  e=f/x y.bin\n" ABD "  \xC3\xA9t\xC3\xA9.pak\n"},
      {"bsd", "SHA256 (data/a b.pak) = " ABC "\nSHA256 (e=f/x y.bin) = " ABD "\nSHA256 (\xC3\xA9t\xC3\xA9.pak) = " ABD
              "\n"},
  };
  for (const MakeCase& c : cases) {
    // The list is written outside game/, so the second format's run does not meet the first one's
    // list. For the same reason verify below needs --base.
    const std::string list = Utf8(dir.Join(std::string("out.") + c.format));
    const CliRun made = RunCli({"make", Utf8(dir.Join("game")), "--recursive", "--format", c.format, "-o", list});
    EXPECT_EQ(made.code, 0) << c.format << made.err;
    EXPECT_EQ(dir.Read(std::string("out.") + c.format), c.list) << c.format;
    // --strict makes the round trip sharper: a written line that verify would merely warn about
    // also fails here.
    const CliRun verified = RunCli({"verify", list, "--base", Utf8(dir.Join("game")), "--strict"});
    EXPECT_EQ(verified.code, 0) << c.format << verified.out << verified.err;
  }
  // '=' stands in the other layouts' names, not in the own one.
  const CliRun own = RunCli({"make", Utf8(dir.Join("game")), "--recursive", "--format", "orvex"});
  EXPECT_EQ(own.code, 2);
  EXPECT_NE(own.err.find("a name with '=' cannot stand in a hashed list"), std::string::npos) << own.err;
}

#ifndef _WIN32
// A name in a list that is not UTF-8 (Latin-1, as `sha256sum` writes the
// bytes of such a name on Linux) names that very file: verify finds it,
// --extra does not count it, and repair puts back that file and no other.
TEST_F(ListLayoutsCommandTest, ANameThatIsNotUtf8NamesItsFile) {
  // On POSIX systems a path built from a std::string keeps its bytes unchanged, so the lone E9
  // reaches the file system as it is.
  const std::filesystem::path latin1 = dir.Path() / "game" / std::string("caf\xE9");
  // The temporary stream is closed at the end of the statement, so the bytes are on file before
  // the tool reads them.
  std::ofstream(latin1, std::ios::binary) << "abc";
  std::filesystem::create_directories(dir.Path() / "source");
  std::ofstream(dir.Path() / "source" / std::string("caf\xE9"), std::ios::binary) << "abc";
  const std::string list = List(ABC "  data/a b.pak\n" ABC "  caf\xE9\n" ABD "  \xC3\xA9t\xC3\xA9.pak\n");
  const CliRun verified = RunCli({"verify", list, "--strict"});
  EXPECT_EQ(verified.code, 0) << verified.out << verified.err;
  EXPECT_EQ(verified.err, "All 3 files are intact.\n");
  // Damages the file without changing its length, so that only the digest can give it away.
  std::ofstream(latin1, std::ios::binary) << "abd";
  const CliRun repaired = RunCli({"repair", list, "--from", Utf8(dir.Join("source"))});
  EXPECT_EQ(repaired.code, 0) << repaired.out << repaired.err;
  EXPECT_EQ(dir.Read("game/caf\xE9"), "abc");
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(dir.Path() / "game")) {
    names.push_back(item.path().filename().string());
  }
  // The order in which a folder is read is not specified, hence the sort. std::string compares
  // chars as unsigned, which puts the name starting with C3 last.
  std::sort(names.begin(), names.end());
  // The full listing shows that repair left no second file behind, such as one under a converted
  // spelling of the name.
  EXPECT_EQ(names, (std::vector<std::string> {"caf\xE9", "data", "list.txt", "\xC3\xA9t\xC3\xA9.pak"}));
}

// Line breaks in names are escaped as sha256sum escapes them.
TEST_F(ListLayoutsCommandTest, MakeEscapesLineBreaks) {
  // A separate folder, because the fixture's own files would otherwise be listed too and the exact
  // bytes below would not match.
  test::TempDir fresh;
  fresh.Write("game/n\nl\rx", "abc");
  const std::string list = Utf8(fresh.Join("out.sha256"));
  ASSERT_EQ(RunCli({"make", Utf8(fresh.Join("game")), "--format", "sha256sum", "-o", list}).code, 0);
  // The backslash at the start of the line marks the name as escaped; the line feed and carriage
  // return in it are then written as \n and \r.
  EXPECT_EQ(fresh.Read("out.sha256"), "\\" ABC "  n\\nl\\rx\n");
  ASSERT_EQ(RunCli({"make", Utf8(fresh.Join("game")), "--format", "bsd", "-o", list}).code, 0);
  EXPECT_EQ(fresh.Read("out.sha256"), "\\SHA256 (n\\nl\\rx) = " ABC "\n");
  // Reads back the bsd list just written over the first one. No --format is given, so the layout
  // is found from the content, whatever the file's ending, and the escaped name must lead back to
  // the real file.
  EXPECT_EQ(RunCli({"verify", list, "--base", Utf8(fresh.Join("game"))}).code, 0);
}
#endif

}  // namespace
}  // namespace orvex::cli
