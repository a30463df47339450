// `orvex verify --compare`: a run compared with the report of an earlier one,
// and the refusals of reports that cannot be trusted.
#include <gtest/gtest.h>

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

using orvex::test::kAbc;
// What the first run in SetUp must end with; the counts add up to the four listed files.
constexpr char kSummary[] = "[Result] OK: 2  /  Broken: 1  /  Not Found: 1  /  Total: 4\n";

using orvex::test::Utf8;

// Returns what follows the first occurrence of marker. If it is missing, the result is a text
// naming it, so the caller's comparison fails with a readable reason instead of working on a
// position that does not exist.
std::string After(const std::string& text, const std::string& marker) {
  const std::size_t at = text.find(marker);
  return at == std::string::npos ? "(no '" + marker + "')" : text.substr(at + marker.size());
}

// A game of four listed files whose first run is kept as a report: a.pak OK,
// b.pak OK, c.pak broken, d.pak missing.
class CompareCommandTest : public testing::Test {
 protected:
  // Makes the earlier run that later runs are compared with. c.pak holds "abd" and d.pak is never
  // written, so the run exits with 1. The report lies outside game/, where --extra does not count
  // it. The asserts end the test here if this starting state is not reached.
  void SetUp() override {
    dir.Write("game/a.pak", "abc");
    dir.Write("game/b.pak", "abc");
    dir.Write("game/c.pak", "abd");
    list = Utf8(dir.Write("game/list.txt", std::string("a.pak=") + kAbc + "\r\nb.pak=" + kAbc + "\r\nc.pak=" + kAbc +
                                                "\r\nd.pak=" + kAbc + "\r\n"));
    report = Utf8(dir.Join("before.json"));
    const CliRun first = RunCli({"verify", list, "--json", report});
    ASSERT_EQ(first.code, 1);
    ASSERT_EQ(After(first.out, "\n\n"), kSummary) << "no comparison without --compare";
  }
  test::TempDir dir;
  std::string list;
  std::string report;
};

TEST_F(CompareCommandTest, PrintsTheComparisonAfterTheSummary) {
  dir.Write("game/a.pak", "broken now");
  dir.Write("game/c.pak", "abc");
  const CliRun run = RunCli({"verify", list, "--compare", report});
  EXPECT_EQ(run.code, 1) << "the run's own status";
  EXPECT_EQ(run.err, "1 file is broken and 1 is missing: run `orvex repair` with a source to put them back.\n");
  // d.pak is last in the list, so its block marks the end of the per-file lines, and everything
  // after it is compared exactly.
  EXPECT_EQ(After(run.out, "[NOT FOUND] d.pak\n  File not found.\n\n"),
            std::string("[Result] OK: 2  /  Broken: 1  /  Not Found: 1  /  Total: 4\n"
                        "\n"
                        "[Compare] Comparing current results with previous run...\n"
                        "[Compare] a.pak: OK -> Broken\n"
                        "[Compare] c.pak: Broken -> OK\n"
                        "[Compare] 2 changed, 2 unchanged\n"
                        "[Compare] Done (simple comparison).\n"));
}

// The new list shares just b.pak with the report. e.pak is new and a.pak, c.pak and d.pak are
// gone, making 4 changed and 1 unchanged. Such differences leave the exit status at 0, since both
// files now listed are OK.
TEST_F(CompareCommandTest, NewAndGonePathsFollowTheExtraCount) {
  dir.Write("game/e.pak", "abc");
  dir.Write("game/stray.bin", "x");
  const std::string other = Utf8(dir.Write("game/other.txt", std::string("e.pak=") + kAbc + "\r\nb.pak=" + kAbc + "\r\n"));
  const CliRun run = RunCli({"verify", other, "--extra", "--compare", report, "--jobs", "2"});
  EXPECT_EQ(run.code, 0);
  // game/ holds seven files, two of them listed. With the list in use left out as well, four are
  // extra. That count comes straight after the summary and before the comparison.
  EXPECT_EQ(After(run.out, "[Result] OK: 2  /  Broken: 0  /  Not Found: 0  /  Total: 2\n"),
            "[Extra] 4 files not in the list\n"
            "\n"
            "[Compare] Comparing current results with previous run...\n"
            "[Compare] e.pak: new in the list\n"
            "[Compare] a.pak: no longer in the list\n"
            "[Compare] c.pak: no longer in the list\n"
            "[Compare] d.pak: no longer in the list\n"
            "[Compare] 4 changed, 1 unchanged\n"
            "[Compare] Done (simple comparison).\n");
}

// Two kinds of refusal are told apart: a path that cannot be read, with the system's reason, and a
// file that reads well but is no complete report.
TEST_F(CompareCommandTest, RefusesAReportItCannotTrustBeforeHashing) {
  const std::string full = dir.Read("before.json");
  const std::string cut = Utf8(dir.Write("cut.json", full.substr(0, full.size() / 2)));
  // Finds the six characters "ok":2 and swaps them for "ok":3. The file is still well-formed, but
  // its count no longer fits its results. The assert catches a changed report layout before the
  // position is used.
  const std::size_t okCount = full.find("\"ok\":2");
  ASSERT_NE(okCount, std::string::npos);
  const std::string edited =
      Utf8(dir.Write("edited.json", full.substr(0, okCount) + "\"ok\":3" + full.substr(okCount + 6)));
  const std::string missing = Utf8(dir.Join("none.json"));
  const std::string folder = Utf8(dir.MakeFolder("reports"));
  const auto unreadable = [](const std::string& path, const std::string& why) {
    return "the report '" + path + "' cannot be read: " + why;
  };
  const auto noReport = [](const std::string& path) { return "'" + path + "' is no complete report of orvex verify"; };
  struct Case {
    const char* name;
    std::string path;
    std::string says;
  };
  // The hashed list is a readable file of the program's own, so it shows that being readable is
  // not enough.
  const Case cases[] = {
      {"no such file", missing, unreadable(missing, test::kNoSuchFileText)},
      {"a folder", folder, unreadable(folder, "Is a directory")},
      {"cut short", cut, noReport(cut)},
      {"a hashed list", list, noReport(list)},
      {"counts that disagree", edited, noReport(edited)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Claiming a terminal matters here: a run that got as far as hashing could then show progress,
    // and the exact comparison of the error output would fail.
    const CliRun run = RunCli({"verify", list, "--compare", c.path}, /*errIsTerminal=*/true);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "orvex verify: " + c.says + "\n") << "said alone: no progress line, nothing hashed";
  }
}

// With --json - standard output carries the report, so comparison lines have no place there. The
// second run leaves out the value after --compare. Both end with 2, the status of a refused
// command, not with the 1 of a failed check.
TEST_F(CompareCommandTest, CannotGoWithTheReportOnStandardOutput) {
  const CliRun run = RunCli({"verify", list, "--json", "-", "--compare", report});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "orvex verify: --compare prints lines, which --json - leaves out\n");
  const CliRun missing = RunCli({"verify", list, "--compare"});
  EXPECT_EQ(missing.code, 2);
}

}  // namespace
}  // namespace orvex::cli
