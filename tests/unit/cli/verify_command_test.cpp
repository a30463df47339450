// `orvex verify` run in-process on a small real folder: printed lines, exit
// codes, argument errors and the progress line's terminal rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

using orvex::test::kAbc;

using test::CliRun;
using test::RunCli;

using orvex::test::Utf8;

// Each test gets its own folder with two files: a.pak holds the bytes whose digest is kAbc, and
// b.pak differs from it in the last letter. Listing both under kAbc therefore gives one match and
// one broken file without further setup.
class VerifyCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    dir.Write("game/data/a.pak", "abc");
    dir.Write("game/data/b.pak", "abd");
  }
  // The list lies in "game", and a run without --base looks entries up from the list's own folder,
  // so "data/a.pak" means game/data/a.pak. A second call in one test writes to the same path.
  std::string List(const std::string& body) { return Utf8(dir.Write("game/list.txt", body)); }
  test::TempDir dir;
};

// One entry for each outcome: a.pak matches, b.pak has another digest, and c.pak was never
// written. The list uses "/" and its last line has no line end, yet the printed paths have "\" and
// all three entries count.
TEST_F(VerifyCommandTest, MixedOutcomesPrintTheLogLinesAndExitOne) {
  const auto list = List(std::string("data/a.pak=") + kAbc + "\r\ndata/b.pak=" + kAbc + "\r\ndata/c.pak=" + kAbc);
  const CliRun run = RunCli({"verify", list});
  EXPECT_EQ(run.code, 1);
  const std::string expected = std::string("match : data\\a.pak\n") +
                               "[BROKEN]    data\\b.pak\n"
                               "  Detected a broken file.\n"
                               "  Expected: " + kAbc + "\n"
                               "  Actual:   a52d159f262b2c6ddb724a61840befc36eb30c88877a4030b65cbe86298449c9\n"
                               "[NOT FOUND] data\\c.pak\n"
                               "  File not found.\n"
                               "\n"
                               "[Result] OK: 1  /  Broken: 1  /  Not Found: 1  /  Total: 3\n";
  // The whole text is compared, so a changed order, a stray line or a progress line on standard
  // output would fail here. The closing sentence goes to the error stream only.
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "1 file is broken and 1 is missing: run `orvex repair` with a source to put them back.\n");
}

TEST_F(VerifyCommandTest, AllOkExitsZero) {
  // Here the entry is spelled with "\" and ends in a bare "\n", unlike the list of the test
  // before; both spellings print the same path.
  const CliRun run = RunCli({"verify", List(std::string("data\\a.pak=") + kAbc + "\n")});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, std::string("match : data\\a.pak\n\n[Result] OK: 1  /  Broken: 0  /  Not Found: 0  /  Total: 1\n"));
  EXPECT_EQ(run.err, "The listed file is intact.\n");
}

// A list made with -o elsewhere, verified without --base: none of its files
// is found, which asks about the folder instead of calling for a repair; and
// --extra's files are named in the sentence of an intact run.
TEST_F(VerifyCommandTest, ClosingSentencesOfAWrongFolderAndOfExtraFiles) {
  const std::string body = std::string("data/a.pak=") + kAbc + "\r\ndata/c.pak=" + kAbc + "\r\n";
  // The list lies in "lists", so both entries are looked up there, where no "data" folder exists.
  const std::string elsewhere = Utf8(dir.Write("lists/list.txt", body));
  const CliRun wrong = RunCli({"verify", elsewhere});
  EXPECT_EQ(wrong.code, 1);
  EXPECT_EQ(wrong.err, "None of the 2 files is in the base folder '" + Utf8(dir.Join("lists")) +
                           "': is that the right folder? Name another with --base DIR, or run `orvex repair` with a "
                           "source to put them back.\n");
  // Under game/ are a.pak, b.pak and the list itself. The first is listed and the list is not
  // counted, so b.pak is the one extra file, and it leaves the exit code at 0.
  const CliRun extra = RunCli({"verify", List(std::string("data/a.pak=") + kAbc + "\r\n"), "--extra"});
  EXPECT_EQ(extra.code, 0);
  EXPECT_EQ(extra.err, "The listed file is intact; 1 file is not in the list (the [EXTRA] lines).\n");
}

TEST_F(VerifyCommandTest, BaseFolderOption) {
  // The entry is the bare name "a.pak". Without --base it is looked for beside the list in
  // "elsewhere" and is missing, hence 1; with game/data as the base it is found.
  const auto list = Utf8(dir.Write("elsewhere/list.txt", std::string("a.pak=") + kAbc));
  EXPECT_EQ(RunCli({"verify", list}).code, 1);
  EXPECT_EQ(RunCli({"verify", list, "--base", Utf8(dir.Join("game/data"))}).code, 0);
  // The option may also come before the list.
  EXPECT_EQ(RunCli({"verify", "--base", Utf8(dir.Join("game/data")), list}).code, 0);
}

// A mistyped base is an argument error, not a run where every file is missing.
TEST_F(VerifyCommandTest, ABaseThatIsNoFolderIsAnArgumentError) {
  const auto list = List(std::string("data/a.pak=") + kAbc);
  struct Case {
    std::string base;
    std::string says;
  };
  // The last case is the list file itself: it exists, so the message has to tell "is no folder"
  // from "does not exist".
  const Case cases[] = {
      {Utf8(dir.Join("nonexist")), "does not exist"},
      {Utf8(dir.Join("game/nonexist/deeper")), "does not exist"},
      {list, "is no folder"},
  };
  for (const Case& c : cases) {
    // An empty string stands for a run without --json, and "-" sends the report to standard
    // output. Both must leave that output empty, so that a reader of the report never gets a
    // partial one.
    for (const char* json : {"", "-"}) {
      std::vector<std::string> args = {"verify", list, "--base", c.base};
      if (*json != 0) args.insert(args.end(), {"--json", json});
      const CliRun run = RunCli(args);
      EXPECT_EQ(run.code, 2) << c.base << " " << json;
      EXPECT_EQ(run.err, "orvex verify: the base folder '" + c.base + "' " + c.says + "\n");
      EXPECT_EQ(run.out, "") << c.base << " " << json;
    }
  }
}

TEST_F(VerifyCommandTest, ListsWithoutEntriesAreToldApartFromUnreadableOnes) {
  struct Case {
    std::string path;
    std::string says;
  };
  // The first two lists cannot be read at all. The last two can, but yield nothing: one is empty,
  // the other has a byte order mark, a comment, a blank line and a line without "=".
  const Case cases[] = {
      {Utf8(dir.Join("game/none.txt")), "cannot be read: " + test::kNoSuchFileText},
      {Utf8(dir.MakeFolder("game/folder")), "cannot be read: Is a directory"},
      {Utf8(dir.Write("game/empty.txt", "")), "holds no entries"},
      {List("\xEF\xBB\xBF// nothing\r\n\r\nno equals sign\r\n"), "holds no entries"},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli({"verify", c.path});
    EXPECT_EQ(run.code, 2) << c.path;
    EXPECT_EQ(run.err, "orvex verify: the list '" + c.path + "' " + c.says + "\n");
    EXPECT_EQ(run.out, "");
  }
}

TEST(OrvexCli, ArgumentErrorsExitTwo) {
  // The list "a" does not exist either, which would also exit with 2. The exit code alone could
  // not tell the two errors apart, so the loop checks for the pointer to the help, which the
  // message about an unreadable list lacks.
  const std::vector<std::vector<std::string>> cases = {
      {}, {"frobnicate"}, {"verify"}, {"verify", "a", "b"}, {"verify", "a", "--base"}, {"verify", "a", "--fast"},
      {"verify", "a", "--jobs"}, {"verify", "a", "--jobs", "0"}, {"verify", "a", "--jobs", "257"},
      {"verify", "a", "--jobs", "two"}, {"verify", "a", "--jobs", "-1"}, {"verify", "a", "--json"},
      {"make"}, {"make", "a", "b"}, {"make", "a", "-o"}, {"make", "a", "--fast"}, {"make", "-o", "list.qpk"}};
  // The reason, then one line that points to the help; never the whole usage.
  for (const auto& args : cases) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.code, 2) << testing::PrintToString(args);
    // A known command is pointed to its own help, so {"verify", "a", "--jobs", "0"} ends with "Run
    // 'orvex verify --help' for the usage."; no command or an unknown one is pointed to the
    // overall help. The empty case is tested first because args[0] needs an element.
    const std::string command = args.empty() || args[0] == "frobnicate" ? "orvex" : "orvex " + args[0];
    const std::string pointer = "\nRun '" + command + " --help' for the usage.\n";
    EXPECT_TRUE(run.err.ends_with(pointer)) << testing::PrintToString(args) << run.err;
    // Two line ends, one for the reason and one for the pointer, so the reason itself has to fit
    // on one line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << testing::PrintToString(args) << run.err;
    EXPECT_EQ(run.err.find("Usage:"), std::string::npos) << testing::PrintToString(args);
  }
  EXPECT_EQ(RunCli({}).err, "orvex: no command given\nRun 'orvex --help' for the usage.\n");
}

// The overall help names every option each command's own help names.
TEST(OrvexCli, HelpNamesEveryOptionOfEachCommand) {
  const std::string help = RunCli({"--help"}).out;
  for (const char* command : {"verify", "repair", "make", "settings", "texts"}) {
    const std::string own = RunCli({command, "--help"}).out;
    std::size_t checked = 0;
    // Each "-x" or "--name" that follows a blank or "[".
    for (std::size_t at = 1; at < own.size(); ++at) {
      // The scan starts at 1 so that own[at - 1] exists. A hyphen inside a word follows a letter
      // and is skipped.
      if (own[at] != '-' || (own[at - 1] != ' ' && own[at - 1] != '[')) continue;
      std::size_t end = at + 1;
      while (end < own.size() && (std::isalnum(static_cast<unsigned char>(own[end])) || own[end] == '-')) ++end;
      const std::string option = own.substr(at, end - at);
      // The loop's ++at steps over the character that ended the name, which can still serve as the
      // blank or "[" before the next option.
      at = end;
      if (option.size() < 2 || option == "--") continue;
      ++checked;
      EXPECT_NE(help.find(option), std::string::npos) << command << " " << option;
    }
    // Without this, a help text that is empty or laid out differently would pass with nothing
    // checked.
    EXPECT_GT(checked, 0u) << command;
  }
  // The scan stops at the blank after "--json", so the form of its value is checked here.
  EXPECT_NE(help.find("--json FILE|-"), std::string::npos) << help;
}

TEST(OrvexCli, HelpAndVersion) {
  const CliRun help = RunCli({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("verify LIST"), std::string::npos);
  EXPECT_NE(help.out.find("make DIR"), std::string::npos);
  const CliRun verifyHelp = RunCli({"verify", "--help"});
  EXPECT_EQ(verifyHelp.code, 0);
  EXPECT_NE(verifyHelp.out.find("--base DIR"), std::string::npos);
  const CliRun makeHelp = RunCli({"make", "--help"});
  EXPECT_EQ(makeHelp.code, 0);
  EXPECT_NE(makeHelp.out.find("--recursive"), std::string::npos);
  const CliRun version = RunCli({"--version"});
  EXPECT_EQ(version.code, 0);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(version.out.rfind("orvex ", 0), 0u);
}

TEST_F(VerifyCommandTest, ProgressLineOnlyOnATerminal) {
  const auto list = List(std::string("data/a.pak=") + kAbc);
  EXPECT_EQ(RunCli({"verify", list}, false).err, "The listed file is intact.\n");
  const CliRun run = RunCli({"verify", list}, true);
  EXPECT_NE(run.err.find("/1] "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("data\\a.pak"), std::string::npos) << run.err;
  const std::size_t verdict = run.err.find("The listed file is intact.\n");
  // This has to stop the test, since the next line uses the position as an index.
  ASSERT_NE(verdict, std::string::npos) << run.err;
  EXPECT_EQ(run.err[verdict - 1], '\r') << "the line is erased before the verdict";
}

}  // namespace
}  // namespace orvex::cli
