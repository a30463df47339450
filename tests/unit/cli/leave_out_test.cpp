// Leaving files out, end to end: `orvex make` and `orvex verify --extra` with
// --exclude, --exclude-from and --include-own-files over real folders, the
// summary lines that count what was left out, and every way a pattern or a
// patterns file stops the command before anything is written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

using test::CliRun;
using test::RunCli;

using orvex::test::Utf8;

using orvex::test::Contains;

// The paths a list names, in its order.
std::vector<std::string> ListedPaths(const std::string& list) {
  std::vector<std::string> paths;
  // A list may start with the three bytes of a UTF-8 byte order mark; left in, they would become
  // part of the first path.
  std::size_t start = list.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (start < list.size()) {
    // Each line has to end with \r\n, the last one included, because the next start is counted
    // from that ending.
    const std::size_t end = list.find("\r\n", start);
    const std::string line = list.substr(start, end - start);
    // The path runs up to the first '=', so "a.txt=" and its digest give "a.txt".
    paths.push_back(line.substr(0, line.find('=')));
    start = end + 2;
  }
  return paths;
}

// The paths of the [EXTRA] lines, in their order.
std::vector<std::string> ExtraLines(const std::string& out) {
  // The padding belongs to the mark, so what follows it is the path alone.
  constexpr std::string_view kMark = "[EXTRA]     ";
  std::vector<std::string> paths;
  for (std::size_t at = out.find(kMark); at != std::string::npos; at = out.find(kMark, at)) {
    // Stepping past the mark before the next search keeps the loop from finding the same line
    // again.
    at += kMark.size();
    paths.push_back(out.substr(at, out.find('\n', at) - at));
  }
  return paths;
}

// A game's folder as a player leaves it: the program's own files at the top,
// a same-named file deeper down, saves and logs.
class LeaveOutTest : public testing::Test {
 protected:
  // Nine files, each holding its own name. Orvex.dat and Orvex_lastrun.json at the top are left
  // out by default, so a plain recursive make lists seven; sub/Orvex.dat is deeper down and counts
  // as an ordinary file. The counts in the tests below all start from these numbers, so a file
  // added here changes them.
  void SetUp() override {
    for (const char* name : {"a.txt", "x.log", "sub/y.log", "Saves/1.sav", "sub/Saves/2.sav", "Orvex.dat",
                             "Orvex_lastrun.json", "sub/Orvex.dat", "keep.txt"}) {
      dir.Write(std::string("game/") + name, name);
    }
  }
  std::string Game() const { return Utf8(dir.Join("game")); }
  // Where make writes when no -o is given: inside the folder being listed. The backslash is part
  // of the text the summary line is expected to print.
  std::string List() const { return Game() + "\\Orvex_filelist.qpk"; }
  // The options come by value and the command is put in front of them, so a caller's vector stays
  // as it was. Without -o the run writes to List().
  CliRun Make(std::vector<std::string> options) const {
    options.insert(options.begin(), {"make", Game(), "--recursive"});
    return RunCli(options);
  }
  test::TempDir dir;
};

// Each case makes the list anew and checks the summary line, the paths and their order.
TEST_F(LeaveOutTest, MakeListsAllButWhatIsLeftOut) {
  // The file mixes what a reader has to cope with: a comment, an empty line, \r\n endings and
  // spaces before a pattern. Its two patterns drop two logs and two saves; with the two own files
  // that makes six left out and three listed.
  const std::string patterns = Utf8(dir.Write("patterns.txt", "# saves and logs\r\n*.log\r\n\r\n  Saves/\r\n"));
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> listed;
    std::string leftOut;  // the end of the summary line
  };
  // Listed and left out add up to nine in each case. "/Saves/" is tied to the top and drops one
  // save, while "Saves\" matches at any depth and drops both. With --include-own-files, the
  // pattern "Orvex.dat" drops the top one and the one in sub, which makes two. When nothing is
  // left out, the summary has no such part at all, rather than a zero.
  const Case cases[] = {
      {{}, {"Saves\\1.sav", "a.txt", "keep.txt", "sub\\Orvex.dat", "sub\\Saves\\2.sav", "sub\\y.log", "x.log"},
       ", 2 left out"},
      {{"--exclude", "*.log"}, {"Saves\\1.sav", "a.txt", "keep.txt", "sub\\Orvex.dat", "sub\\Saves\\2.sav"},
       ", 4 left out"},
      {{"--exclude", "/Saves/"}, {"a.txt", "keep.txt", "sub\\Orvex.dat", "sub\\Saves\\2.sav", "sub\\y.log", "x.log"},
       ", 3 left out"},
      {{"--exclude", "Saves\\"}, {"a.txt", "keep.txt", "sub\\Orvex.dat", "sub\\y.log", "x.log"}, ", 4 left out"},
      {{"--exclude", "sub/**"}, {"Saves\\1.sav", "a.txt", "keep.txt", "x.log"}, ", 5 left out"},
      {{"--exclude", "**/Saves/*.sav", "--exclude", "?.txt"}, {"keep.txt", "sub\\Orvex.dat", "sub\\y.log", "x.log"},
       ", 5 left out"},
      {{"--exclude-from", patterns}, {"a.txt", "keep.txt", "sub\\Orvex.dat"}, ", 6 left out"},
      {{"--exclude", "nothing*here"},
       {"Saves\\1.sav", "a.txt", "keep.txt", "sub\\Orvex.dat", "sub\\Saves\\2.sav", "sub\\y.log", "x.log"},
       ", 2 left out"},
      {{"--include-own-files"},
       {"Orvex.dat", "Orvex_lastrun.json", "Saves\\1.sav", "a.txt", "keep.txt", "sub\\Orvex.dat", "sub\\Saves\\2.sav",
        "sub\\y.log", "x.log"},
       ""},
      {{"--include-own-files", "--exclude", "Orvex.dat"},
       {"Orvex_lastrun.json", "Saves\\1.sav", "a.txt", "keep.txt", "sub\\Saves\\2.sav", "sub\\y.log", "x.log"},
       ", 2 left out"},
  };
  for (const Case& c : cases) {
    const std::string named = testing::PrintToString(c.options);
    const std::string list = Utf8(dir.Join("made.lst"));  // outside the folder: never among its files
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"-o", list});
    const CliRun run = Make(options);
    ASSERT_EQ(run.code, 0) << named << run.err;
    // The count is taken from the expected paths, so the summary and the list itself cannot
    // disagree unnoticed.
    EXPECT_EQ(run.out, std::to_string(c.listed.size()) + " files listed in " + list + c.leftOut + "\n") << named;
    EXPECT_EQ(ListedPaths(dir.Read("made.lst")), c.listed) << named;
  }
}

// cmd.exe passes `--exclude '*.log'` on with its apostrophes: the pattern is
// kept as given, and the run says how to write it.
TEST_F(LeaveOutTest, APatternInApostrophesIsSaid) {
  // The warning needs an apostrophe at both ends and something between them: one inside a word,
  // one only at the start, or a bare pair does not bring it.
  const struct {
    const char* pattern;
    bool warned;
  } cases[] = {{"'*.log'", true}, {"*.log", false}, {"it's", false}, {"''", false}, {"'x.log", false}};
  const std::string list = Utf8(dir.Join("made.lst"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const CliRun run = Make({"--exclude", c.pattern, "-o", list});
    // The warning does not stop the run; the list is still made.
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Contains(run.err, "warning"), c.warned) << run.err;
  }
  const CliRun run = Make({"--exclude", "'*.log'", "-o", list});
  EXPECT_EQ(run.err, "orvex make: warning: the pattern ''*.log'' starts and ends with an apostrophe, which is part of "
                     "it (cmd.exe passes apostrophes on): write --exclude \"*.log\" to match *.log\n");
  EXPECT_TRUE(Contains(dir.Read("made.lst"), "x.log=")) << "the pattern as given matches nothing";
}

// A repair under way (or killed) leaves temporary files that are never the
// install's; they count as left out, whatever folder they are in.
TEST_F(LeaveOutTest, TheProgramsOwnTemporaryFilesAreLeftOut) {
  // Both forms of the temporary name are covered, with three numbers and with two, one in a
  // subfolder and one at the top. With the two own files they make four left out, and the seven
  // ordinary files stay listed.
  dir.Write("game/sub/.orvex=1f-2a-3", "part of a file being written");
  dir.Write("game/.orvex=4-5", "an older writer's");
  const std::string list = Utf8(dir.Join("made.lst"));
  const CliRun run = Make({"-o", list});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "7 files listed in " + list + ", 4 left out\n");
  EXPECT_FALSE(Contains(dir.Read("made.lst"), ".orvex="));
}

TEST_F(LeaveOutTest, TheListInTheFolderCountsAsLeftOut) {
  // This first run puts the list into the folder, so the next one meets it there: two own files
  // and the list make three left out. With --include-own-files only the list remains out, and nine
  // are listed.
  ASSERT_EQ(Make({}).code, 0);
  const CliRun again = Make({});
  EXPECT_EQ(again.out, "7 files listed in " + List() + ", 3 left out\n");
  const CliRun all = Make({"--include-own-files"});
  EXPECT_EQ(all.out, "9 files listed in " + List() + ", 1 left out\n") << "a list cannot hold itself";
}

// All three files lie at the top, so no --recursive is needed. ORVEX.DAT tests the case of an own
// file's name, a.TXT that of a pattern.
TEST(LeaveOutCase, OwnFilesAndPatternsTakeLetterCaseAsThePlatformDoes) {
  test::TempDir dir;
  for (const char* name : {"ORVEX.DAT", "a.TXT", "b.bin"}) dir.Write(std::string("game/") + name, name);
  const std::string list = Utf8(dir.Join("made.lst"));
  const CliRun run = RunCli({"make", Utf8(dir.Join("game")), "--exclude", "*.txt", "-o", list});
  ASSERT_EQ(run.code, 0) << run.err;
#ifdef _WIN32
  // Case is ignored here: ORVEX.DAT counts as an own file and *.txt takes a.TXT, which leaves one
  // file of three.
  EXPECT_EQ(ListedPaths(dir.Read("made.lst")), std::vector<std::string>({"b.bin"}));
  EXPECT_TRUE(run.out.ends_with(", 2 left out\n")) << run.out;
#else
  // Case counts here, so neither name matches and the summary ends right after the list's path,
  // with no left-out part.
  EXPECT_EQ(ListedPaths(dir.Read("made.lst")), std::vector<std::string>({"ORVEX.DAT", "a.TXT", "b.bin"}));
  EXPECT_TRUE(run.out.ends_with(list + "\n")) << run.out;
#endif
}

TEST_F(LeaveOutTest, NothingLeftToListExitsTwo) {
  // A lone * reaches into subfolders too: it takes the seven ordinary files, and the two own files
  // bring the count to nine.
  const CliRun run = Make({"--exclude", "*"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err, "orvex make: no files to list in '" + Game() + "', 9 left out; nothing was written\n");
  EXPECT_EQ(dir.Read("game/Orvex_filelist.qpk"), "");
}

TEST_F(LeaveOutTest, BadPatternsStopBeforeAnythingIsWritten) {
  const std::string malformed = Utf8(dir.Write("bad.txt", "*.log\n# fine so far\n[abc\n"));
  // The byte E9 opens a three-byte sequence in UTF-8, but a line end follows it, so the text
  // cannot be decoded.
  const std::string notUtf8 = Utf8(dir.Write("latin1.txt", "caf\xE9\n"));
  const std::string missing = Utf8(dir.Join("missing.txt"));
  const std::string folder = Utf8(dir.MakeFolder("afolder"));
  struct Case {
    std::vector<std::string> options;
    std::string message;
  };
  // These are only the starts of the messages, since the system's reason for a missing file
  // differs between platforms. The case with "ok" shows that one good pattern does not hide a bad
  // one after it.
  const Case cases[] = {
      {{"--exclude", "[abc"}, "malformed pattern '[abc': '[' has no ']'"},
      {{"--exclude", "ok", "--exclude", "x[z-a]"}, "malformed pattern 'x[z-a]': the range 'z-a' runs backwards"},
      {{"--exclude", "!keep.txt"}, "malformed pattern '!keep.txt': a leading '!'"},
      {{"--exclude", ""}, "malformed pattern '': the pattern is empty"},
      {{"--exclude-from", malformed}, "malformed pattern '[abc' on line 3 of '" + malformed + "'"},
      {{"--exclude-from", notUtf8}, "the patterns file '" + notUtf8 + "' is no UTF-8 text"},
      {{"--exclude-from", missing}, "cannot read the patterns file '" + missing + "': "},
      {{"--exclude-from", folder}, "cannot read the patterns file '" + folder + "': it is a folder"},
  };
  // A list already in place shows that a refused make leaves the old one untouched, not just that
  // it writes no new one.
  dir.Write("game/Orvex_filelist.qpk", "earlier list");
  for (const Case& c : cases) {
    const std::string named = testing::PrintToString(c.options);
    // The patterns are read before the list, which would not do either.
    const std::vector<std::vector<std::string>> commands = {{"make", Game(), "--recursive"},
                                                            {"verify", List(), "--strict"}};
    for (std::vector<std::string> args : commands) {
      const std::string command = args.front();
      args.insert(args.end(), c.options.begin(), c.options.end());
      const CliRun run = RunCli(args);
      EXPECT_EQ(run.code, 2) << command << " " << named;
      EXPECT_TRUE(run.err.starts_with("orvex " + command + ": " + c.message)) << run.err;
      // The check on the start of the message would accept an empty reason after the colon; this
      // one does not.
      EXPECT_FALSE(run.err.ends_with(": \n")) << "a reason follows: " << run.err;
      EXPECT_EQ(run.out, "") << command << " " << named;
    }
    EXPECT_EQ(dir.Read("game/Orvex_filelist.qpk"), "earlier list") << named;
  }
}

// The folder ends up with eleven files: three in the list, the list itself, new.txt, four saves
// and logs, and two own files. Verify does not count its list as left out, unlike make, so a plain
// --extra gives five extra files and two left out.
TEST_F(LeaveOutTest, VerifyLeavesTheSameFilesOutOfTheExtraOnes) {
  ASSERT_EQ(Make({"--exclude", "Saves/", "--exclude", "*.log"}).code, 0);
  dir.Write("game/new.txt", "new");
  const std::string patterns = Utf8(dir.Write("patterns.txt", "Saves/\n*.log\nnew.txt\n"));
  struct Case {
    std::vector<std::string> options;
    // Extra files fail the run only under --strict; with --extra they are reported and the exit
    // code stays 0. --strict also gives 0 once the patterns cover every extra file.
    int code;
    std::vector<std::string> extra;
    std::string count;
  };
  // Extra and left out add up to seven in each case, as patterns and --include-own-files only move
  // files from one count to the other.
  const Case cases[] = {
      {{"--extra"}, 0, {"Saves\\1.sav", "new.txt", "sub\\Saves\\2.sav", "sub\\y.log", "x.log"},
       "[Extra] 5 files not in the list, 2 left out"},
      {{"--strict"}, 1, {"Saves\\1.sav", "new.txt", "sub\\Saves\\2.sav", "sub\\y.log", "x.log"},
       "[Extra] 5 files not in the list, 2 left out"},
      {{"--strict", "--exclude", "Saves/", "--exclude", "*.log"}, 1, {"new.txt"},
       "[Extra] 1 file not in the list, 6 left out"},
      {{"--strict", "--exclude-from", patterns}, 0, {}, "[Extra] 0 files not in the list, 7 left out"},
      {{"--extra", "--include-own-files", "--exclude-from", patterns}, 0, {"Orvex.dat", "Orvex_lastrun.json"},
       "[Extra] 2 files not in the list, 5 left out"},
  };
  for (const Case& c : cases) {
    const std::string named = testing::PrintToString(c.options);
    std::vector<std::string> args = {"verify", List()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.code, c.code) << named << run.err;
    EXPECT_EQ(ExtraLines(run.out), c.extra) << named << "\n" << run.out;
    EXPECT_TRUE(run.out.ends_with(c.count + "\n")) << named << "\n" << run.out;

    // The same command runs again with its report on standard output, which must name the same
    // extra files in the same order as the text did.
    args.insert(args.end(), {"--json", "-"});
    // With exceptions turned off, output that is no JSON gives a discarded value; `contains` is
    // then false, and the next line fails the test instead of a throw ending it.
    const nlohmann::json report = nlohmann::json::parse(RunCli(args).out, nullptr, false);
    ASSERT_TRUE(report.contains("extra")) << named;
    EXPECT_EQ(report["extra"].get<std::vector<std::string>>(), c.extra) << named;
  }
}

TEST_F(LeaveOutTest, VerifyTakesTheOptionsOnlyWithExtra) {
  // With a good list in place, the refusal below can only come from the options.
  ASSERT_EQ(Make({}).code, 0);
  for (const char* option : {"--exclude", "--exclude-from", "--include-own-files"}) {
    std::vector<std::string> args = {"verify", List(), option};
    // --include-own-files takes no value, the other two do. The comparison goes through
    // std::string because two char pointers would be compared by address. No patterns file named x
    // is made, yet the message must be about the missing --extra or --strict.
    if (option != std::string("--include-own-files")) args.push_back("x");
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.code, 2) << option;
    EXPECT_TRUE(Contains(run.err, "need --extra or --strict")) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace orvex::cli
