// `orvex verify` on several threads, with extra files and the JSON report: the
// output never depends on the thread count, extra files are matched the way
// the run opens files, and the report parses with every status told apart.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "cli/cli_run.h"
#include "support/temp_dir.h"
#include "support/test_strings.h"
#include "text/utf.h"
#include "verify/digest_oracle.h"

namespace orvex::cli {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using test::CliRun;
using test::RunCli;

using orvex::test::kAbc;

using orvex::test::Utf8;

// With the default limit the result is what the lists below expect for a whole file.
std::string Digest(const std::vector<std::uint8_t>& bytes, std::size_t limit = 0) {
  return Utf8(verify::ExpectedDigest(bytes, limit));
}

using orvex::test::Contains;

// A list of every kind of entry over enough files that the run's results wrap
// around its hand-over slots several times, with files of more than one chunk.
class VerifyRunTest : public testing::Test {
 protected:
  // Writes 400 files into d0 to d7, 50 in each, and builds the list beside them. It gets 400
  // entries for the files, 24 for missing ones, 8 repeats and 4 folders, 436 in all, and the pipe
  // makes 437 outside Windows. The totals expected in FilesThatCannotBeOpenedAreBrokenInListOrder
  // follow from these rules, so a change to one of them changes those numbers.
  void SetUp() override {
    for (int i = 0; i < 400; ++i) {
      const std::string name = "d" + std::to_string(i / 50) + "/f" + std::to_string(i) + ".bin";
      // Every 37th file is large, from 70000 bytes for i = 0 to 70370 for i = 370. The others have
      // 7 bytes per index, so f1.bin has 7 and f399.bin has 2793.
      const std::size_t size = i % 37 == 0 ? 70000 + static_cast<std::size_t>(i) : static_cast<std::size_t>(i * 7);
      const std::vector<std::uint8_t> bytes = test::PatternBytes(size, static_cast<std::uint8_t>(i));
      dir.Write("game/" + name, bytes);
      std::string digest = Digest(bytes);
      if (i % 10 == 3) digest = std::string(64, '0');  // broken
      body += name + "=" + digest + "\r\n";
      // The highest folder written is 399 / 50 = 7, so nothing in "d9" ever exists.
      if (i % 17 == 5) body += "d9/missing" + std::to_string(i) + ".bin=" + kAbc + "\r\n";
      // An index that leaves 7 here ends in 7 and is never one of the broken ones, which end in 3,
      // so all 8 repeats match.
      if (i % 50 == 7) body += name + "=" + digest + "\r\n";  // listed twice
      // The folder was created by the file just written: i = 11 lists "d0", and 111, 211 and 311
      // list "d2", "d4" and "d6".
      if (i % 100 == 11) body += "d" + std::to_string(i / 50) + "=" + kAbc + "\r\n";  // a folder: cannot be opened
    }
#ifndef _WIN32
    // A named pipe must not stall the run.
    ASSERT_EQ(::mkfifo(Utf8(dir.Join("game/pipe")).c_str(), 0600), 0);
    // Nothing ever writes into the pipe, so a run that waited for its data would not end. It
    // counts as one more broken entry.
    body += "pipe=" + std::string(kAbc) + "\r\n";
#endif
  }
  // By default the list goes into "game", where the entries of `body` are looked up without
  // --base.
  std::string WriteList(const std::string& text, const std::string& name = "game/list.txt") {
    return Utf8(dir.Write(name, text));
  }
  // The options are taken by value because the command and the list are put in front of them.
  CliRun Verify(const std::string& list, std::vector<std::string> options) {
    options.insert(options.begin(), {"verify", list});
    return RunCli(options);
  }

  test::TempDir dir;
  // The list's text as SetUp builds it, in the order in which the results must be printed.
  std::string body;
};

TEST_F(VerifyRunTest, OutputIsTheSameForEveryThreadCount) {
  struct Case {
    const char* name;
    std::string list;
  };
  const std::vector<std::uint8_t> first = test::PatternBytes(0, 0);
  // With a read size of 100, the digests of whole longer files no longer match. That is fine here,
  // since each list is compared only with its own single-threaded run. The two lists of one entry
  // have fewer entries than most of the runs have threads.
  const Case cases[] = {
      {"every kind of entry", body},
      {"a read size", "//ReadSize=100\r\n" + body},
      {"one entry", "d0/f1.bin=" + Digest(test::PatternBytes(7, 1)) + "\r\n"},
      {"one missing entry", "nothing.bin=" + std::string(kAbc) + "\r\n"},
  };
  for (const Case& c : cases) {
    const std::string list = WriteList(c.list);
    // The run on one thread is the reference for all the others.
    const CliRun single = Verify(list, {"--jobs", "1"});
    ASSERT_EQ(single.err.find('\n'), single.err.size() - 1) << c.name << ": the verdict alone";
    // 256 is the highest count accepted; 257 is an argument error.
    for (const char* jobs : {"2", "3", "8", "256", "auto"}) {
      const CliRun parallel = Verify(list, {"--jobs", jobs});
      EXPECT_EQ(parallel.out, single.out) << c.name << ", --jobs " << jobs;
      EXPECT_EQ(parallel.code, single.code) << c.name << ", --jobs " << jobs;
      EXPECT_EQ(parallel.err, single.err) << c.name << ", --jobs " << jobs;
    }
    EXPECT_EQ(Verify(list, {}).out, single.out) << c.name << ", default thread count";
  }
}

TEST_F(VerifyRunTest, FilesThatCannotBeOpenedAreBrokenInListOrder) {
  const CliRun run = Verify(WriteList(body), {"--jobs", "4"});
  EXPECT_EQ(run.code, 1);
  // The folder entries sit between ordinary ones and are reported in place.
  EXPECT_TRUE(Contains(run.out, "match : d0\\f11.bin\n[BROKEN]    d0\n  Detected a broken file.\n  Expected: " +
                                    std::string(kAbc) + "\n  Actual:   \n  Cannot be read: Is a directory\nmatch : d0\\f12.bin\n"))
      << run.out;
  // 5 leaves 5 when divided by 17, so the missing entry stands right after f5.bin and before
  // f6.bin.
  EXPECT_TRUE(Contains(run.out, "[NOT FOUND] d9\\missing5.bin\n  File not found.\nmatch : d0\\f6.bin\n"));
  // Cuts at the last blank line, which stands before the totals. Of the 400 files 40 have a wrong
  // digest, so 360 and the 8 repeats are OK; the 40 and the 4 folders are broken, as the text has
  // no separate count for unreadable entries.
  const std::string tail = run.out.substr(run.out.rfind("\n\n"));
#ifdef _WIN32
  EXPECT_EQ(tail, "\n\n[Result] OK: 368  /  Broken: 44  /  Not Found: 24  /  Total: 436\n");
#else
  // One more broken entry and one more in total than on Windows: the named pipe.
  EXPECT_EQ(tail, "\n\n[Result] OK: 368  /  Broken: 45  /  Not Found: 24  /  Total: 437\n");
#endif
}

TEST_F(VerifyRunTest, ExtraFilesAreReportedSortedAfterTheListedOnes) {
  dir.Write("base/listed.txt", "abc");
  dir.Write("base/Sub/Deep/listed.txt", "abc");
  dir.Write("base/Sub/Deep/extra.txt", "abc");
  dir.Write("base/z-extra.txt", "abc");
  dir.Write("base/\xC3\xA9t\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC.txt", "abc");  // "été/日本.txt", listed
  dir.Write("base/\xC3\xA9t\xC3\xA9/\xC3\xA9xtra.txt", "abc");             // "été/éxtra.txt", not
  dir.Write("base/Case.txt", "abc");
  // Two entries spell their path unlike the walk over the folder would: one with "./", "//" and
  // "..", one with "\". Their files must still be recognised as listed. "..\outside.txt" leads out
  // of the base folder to a file that does not exist, so it is missing on every system.
  const std::string list = Utf8(dir.Write(
      "base/list.txt", std::string("listed.txt=") + kAbc + "\r\n./Sub//Deep/../Deep/listed.txt=" + kAbc +
                           "\r\n\xC3\xA9t\xC3\xA9\\\xE6\x97\xA5\xE6\x9C\xAC.txt=" + kAbc + "\r\ncase.txt=" + kAbc +
                           "\r\n..\\outside.txt=" + kAbc + "\r\n"));
  for (const char* jobs : {"1", "2"}) {
    const CliRun run = Verify(list, {"--extra", "--jobs", jobs});
#ifdef _WIN32
    // Letter case does not tell files apart here: "case.txt" names "Case.txt".
    const std::string caseLine;
    const std::string counts = "[Result] OK: 4  /  Broken: 0  /  Not Found: 1  /  Total: 5\n[Extra] 3 files not in the list\n";
    const std::string verdict = "1 file is missing: run `orvex repair` with a source to put it back.\n";
#else
    const std::string caseLine = "[EXTRA]     Case.txt\n";
    // "case.txt" does not name "Case.txt" here, so it is missing together with the outside file,
    // and "Case.txt" becomes the fourth extra file.
    const std::string counts = "[Result] OK: 3  /  Broken: 0  /  Not Found: 2  /  Total: 5\n[Extra] 4 files not in the list\n";
    const std::string verdict = "2 files are missing: run `orvex repair` with a source to put them back.\n";
#endif
    // Capitals come before small letters and "é" after "z".
    const std::string expectedExtra = caseLine + "[EXTRA]     Sub\\Deep\\extra.txt\n[EXTRA]     z-extra.txt\n"
                                      "[EXTRA]     \xC3\xA9t\xC3\xA9\\\xC3\xA9xtra.txt\n\n";
    const std::size_t at = run.out.find("[EXTRA]");
    ASSERT_NE(at, std::string::npos) << run.out;
    // Comparing everything from the first [EXTRA] line to the end shows that no listed file is
    // reported after it and that no further extra file, such as the list, is named.
    EXPECT_EQ(run.out.substr(at), expectedExtra + counts) << "--jobs " << jobs;
    EXPECT_EQ(run.code, 1) << "a listed file is missing";
    EXPECT_EQ(run.err, verdict);
  }
}

TEST_F(VerifyRunTest, ExtraFilesFailTheRunOnlyWhenStrict) {
  dir.Write("base/a.txt", "abc");
  const std::string list = Utf8(dir.Write("base/list.txt", std::string("a.txt=") + kAbc + "\r\n"));
  // The list itself is never extra, however its path is spelled.
  const std::string otherSpelling = Utf8(dir.Join("base")) + "/../base/./list.txt";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int code;
    const char* count;
  };
  // These run before b.txt is written, so a count of 0 also shows that the list is left out under
  // both spellings of its path.
  const Case noExtra[] = {
      {"--extra", {"--extra"}, 0, "[Extra] 0 files not in the list\n"},
      {"--strict", {"--strict"}, 0, "[Extra] 0 files not in the list\n"},
  };
  for (const Case& c : noExtra) {
    for (const std::string& path : {list, otherSpelling}) {
      const CliRun run = Verify(path, c.options);
      EXPECT_EQ(run.code, c.code) << c.name << " " << path;
      EXPECT_TRUE(run.out.ends_with(c.count)) << run.out;
      // The marker of a file's line is in capitals, so the "[Extra]" count does not match it.
      EXPECT_FALSE(Contains(run.out, "[EXTRA]")) << run.out;
    }
  }
  // Has to come after the loop above, which expects no extra files.
  dir.Write("base/b.txt", "abc");
  // Without an option the output ends at the totals and extra files are not mentioned. --strict
  // reports them even without --extra, and it alone turns one extra file into exit code 1.
  const Case withExtra[] = {
      {"no option", {}, 0, "Total: 1\n"},
      {"--extra", {"--extra"}, 0, "[Extra] 1 file not in the list\n"},
      {"--strict", {"--strict"}, 1, "[Extra] 1 file not in the list\n"},
      {"--extra --strict", {"--extra", "--strict"}, 1, "[Extra] 1 file not in the list\n"},
  };
  for (const Case& c : withExtra) {
    const CliRun run = Verify(list, c.options);
    EXPECT_EQ(run.code, c.code) << c.name;
    EXPECT_TRUE(run.out.ends_with(c.count)) << c.name << "\n" << run.out;
  }
}

// The last argument turns exceptions off: text that is no JSON gives a discarded value, so the
// failure shows the text instead of ending the test with a parse error.
Json ParseReport(const std::string& text) {
  Json report = Json::parse(text, nullptr, false);
  EXPECT_FALSE(report.is_discarded()) << text;
  return report;
}

TEST_F(VerifyRunTest, JsonReportTellsEveryStatusApart) {
  const std::vector<std::uint8_t> odd = test::PatternBytes(5000, 3);
  // The name mixes characters of two, three and four bytes in UTF-8, which must come back from the
  // report unchanged.
  const std::string quoted = "n\xC3\xA4me \xE2\x80\x94 'q' & \xF0\x9F\x98\x80.bin";  // "näme — 'q' & 😀.bin"
  dir.Write("j/" + quoted, odd);
  dir.Write("j/sub/ok.bin", "abc");
  dir.MakeFolder("j/folder");
  // One entry for each status: ok.bin matches, the quoted name has a wrong digest, "folder" cannot
  // be read as a file, and the last name was never written. That last one holds quotes, a tab and
  // a control character, which JSON must escape.
  const std::string list = Utf8(dir.Write(
      "j/list.txt", "sub/ok.bin=" + std::string(kAbc) + "\r\n" + quoted + "=" + std::string(64, 'f') +
                        "\r\nfolder=" + kAbc + "\r\nsay \"hi\"\tnow\x01.bin=" + kAbc + "\r\n"));
  const std::string reportPath = Utf8(dir.Join("j/report.json"));
  const CliRun run = Verify(list, {"--json", reportPath, "--jobs", "2"});
  EXPECT_EQ(run.code, 1);
  // The text counts the unreadable folder as broken, hence 2; the report's counts below keep the
  // two apart.
  EXPECT_TRUE(Contains(run.out, "[Result] OK: 1  /  Broken: 2  /  Not Found: 1  /  Total: 4")) << run.out;
  const Json report = ParseReport(dir.Read("j/report.json"));
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["list"], list);
  EXPECT_EQ(report["base"], Utf8(dir.Join("j")));
  // The list has no ReadSize line.
  EXPECT_EQ(report["readSize"], 0);
  EXPECT_TRUE(report["elapsedSeconds"].is_number());
  // The start time differs from run to run, so only its length is checked.
  EXPECT_EQ(report["started"].get<std::string>().size(), 20u);
  EXPECT_FALSE(report.contains("extra"));

  const Json& files = report["files"];
  ASSERT_EQ(files.size(), 4u);
  // Entries whose contents were never read have null for the digest and the size, and only the
  // unreadable one gives a reason. The array also fixes the order, which is the list's.
  const Json expected = Json::array({
      {{"path", "sub\\ok.bin"}, {"status", "ok"}, {"expected", kAbc}, {"actual", kAbc}, {"size", 3}},
      {{"path", quoted}, {"status", "broken"}, {"expected", std::string(64, 'f')}, {"actual", Digest(odd)},
       {"size", 5000}},
      {{"path", "folder"}, {"status", "unreadable"}, {"expected", kAbc}, {"actual", nullptr}, {"size", nullptr},
       {"reason", "Is a directory"}},
      {{"path", "say \"hi\"\tnow\x01.bin"}, {"status", "missing"}, {"expected", kAbc}, {"actual", nullptr},
       {"size", nullptr}},
  });
  EXPECT_EQ(files, expected) << files.dump(2);
  EXPECT_EQ(report["counts"],
            Json({{"ok", 1}, {"broken", 1}, {"missing", 1}, {"unreadable", 1}, {"total", 4}}));
  // Control characters are escaped, never written raw.
  EXPECT_FALSE(Contains(dir.Read("j/report.json"), "\t")) << "a raw tab";
  EXPECT_TRUE(Contains(dir.Read("j/report.json"), "\\u0001"));
}

// An empty expected digest must not let a file that cannot be read pass: the
// text, the counts, the exit status and the report all call it a failure.
TEST_F(VerifyRunTest, UnreadableEntryWithAnEmptyDigestFails) {
  dir.MakeFolder("e/save.dat");
  // Nothing stands after "=", and a folder yields no actual digest either. Comparing the two texts
  // alone would call them equal, so the failed read has to decide.
  const std::string list = Utf8(dir.Write("e/list.txt", "save.dat=\r\n"));
  const CliRun text = Verify(list, {});
  EXPECT_EQ(text.code, 1);
  EXPECT_FALSE(Contains(text.out, "match : save.dat")) << text.out;
  EXPECT_TRUE(Contains(text.out, "[BROKEN]    save.dat\n  Detected a broken file.\n  Expected: \n  Actual:   \n")) << text.out;
  EXPECT_TRUE(Contains(text.out, "[Result] OK: 0  /  Broken: 1  /  Not Found: 0  /  Total: 1")) << text.out;

  const CliRun json = Verify(list, {"--json", "-"});
  EXPECT_EQ(json.code, 1);
  const Json report = ParseReport(json.out);
  EXPECT_EQ(report["files"][0]["status"], "unreadable");
}

TEST_F(VerifyRunTest, JsonReportToStandardOutputReplacesTheLines) {
  dir.Write("j/a.txt", "abc");
  dir.Write("j/more.txt", "abc");
  // Only the first two bytes are read for the digest, so "abc" matches the digest of "ab".
  const std::string list = Utf8(dir.Write("j/list.txt", "//ReadSize=2\r\na.txt=" + Digest({'a', 'b'}) + "\r\n"));
  const CliRun run = Verify(list, {"--json", "-", "--extra"});
  EXPECT_EQ(run.code, 0);
  // The whole standard output is parsed, so a single log line beside the report would fail here.
  const Json report = ParseReport(run.out);
  EXPECT_EQ(report["readSize"], 2);
  EXPECT_EQ(report["files"][0]["status"], "ok");
  EXPECT_EQ(report["files"][0]["size"], 3) << "the file's size, not the bytes read";
  EXPECT_EQ(report["extra"], Json::array({"more.txt"}));
  EXPECT_EQ(report["counts"]["extra"], 1);
}

TEST_F(VerifyRunTest, JsonReportFileIsReplacedOnlyWhenWritten) {
  dir.Write("j/a.txt", "abc");
  const std::string list = Utf8(dir.Write("j/list.txt", std::string("a.txt=") + kAbc + "\r\n"));
  // The old content is no JSON, so the parse below succeeds only if it was replaced entirely.
  const std::string report = Utf8(dir.Write("j/report.json", "old"));
  EXPECT_EQ(Verify(list, {"--json", report}).code, 0);
  EXPECT_EQ(ParseReport(dir.Read("j/report.json"))["counts"]["ok"], 1);
  EXPECT_EQ(ParseReport(dir.Read("j/report.json"))["files"].size(), 1u);

  // A folder at the report's path makes the run stop with 2 before any file is verified, and the
  // folder must survive.
  const std::string folder = Utf8(dir.MakeFolder("j/a-folder"));
  const CliRun run = Verify(list, {"--json", folder});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.out, "") << "nothing is verified when the report cannot be written";
  EXPECT_EQ(run.err, "orvex verify: cannot write the report '" + folder + "': a folder stands where the file should be\n");
  EXPECT_TRUE(fs::is_directory(dir.Path() / "j" / "a-folder"));
}

TEST_F(VerifyRunTest, JsonReportHasTheSameFilesForEveryThreadCount) {
  const std::string list = WriteList(body);
  const std::string report = Utf8(dir.Join("report.json"));
  // 1 is the expected code, as the list has broken and missing entries. The check stops the test
  // because a run that failed otherwise could leave no report to parse.
  ASSERT_EQ(Verify(list, {"--json", report, "--jobs", "1"}).code, 1);
  const Json single = ParseReport(dir.Read("report.json"));
  // Writes to the same path, so the first report had to be read before this run.
  ASSERT_EQ(Verify(list, {"--json", report, "--jobs", "5"}).code, 1);
  const Json parallel = ParseReport(dir.Read("report.json"));
  // Only these two parts are compared, since the start and the elapsed time differ between runs.
  EXPECT_EQ(parallel["files"], single["files"]);
  EXPECT_EQ(parallel["counts"], single["counts"]);
}

}  // namespace
}  // namespace orvex::cli
