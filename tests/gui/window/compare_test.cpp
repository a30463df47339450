// Compare with previous in the window: the last two completed runs compared,
// the kept file that carries the last run over a restart, and a command that
// adds log lines and changes nothing else.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "report/json_report.h"
#include "report/report_read.h"
#include "support/dialogs.h"
#include "support/large_file.h"
#include "support/test_strings.h"
#include "support/window_text.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

using orvex::test::kAbcDigest;
// The command's whole output while there are not two completed runs. The tests compare for
// equality, so the line end belongs to it.
constexpr const wchar_t* kNothing = L"[Compare] No previous results to compare.\r\n";

// Drives the window by its command numbers: 201 starts a run, 202 cancels it and 242 compares. The
// tests change files or the list between runs and check the compare text to the letter.
class CompareTest : public WindowTest {
 protected:
  // a.bin, b.bin and c.bin, all OK.
  void LayOutGame() {
    // Each file holds the text whose digest the list records, so a test breaks one simply by
    // writing other content.
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) folder.Write(name, "abc");
    WriteList("Orvex_filelist.qpk", {{"a.bin", kAbcDigest}, {"b.bin", kAbcDigest}, {"c.bin", kAbcDigest}});
  }
  // A run to its end, its warning box answered when it shows one.
  void Run() {
    // The watcher exists before the command goes out, so that a box at the end of the run meets
    // something that presses OK. A failed ASSERT in this helper ends only the helper; the calling
    // test goes on with the failure recorded.
    DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});
    Command(201);
    ASSERT_TRUE(WaitForRunEnd());
  }
  // What the command adds to the log, and a check that it changed nothing
  // else. Sent without pumping, so that a run's own messages change nothing
  // meanwhile; a run's lines still held for display come first.
  std::wstring CompareOutput() {
    const std::wstring before = MemoText();
    const std::size_t records = mainWindow->resultRecords.size();
    const std::wstring title = Title();
    const std::wstring status = StatusText(0);
    const verify::VerifySummary summary = mainWindow->summary;
    SendMessageW(mainWindow->window, WM_COMMAND, 242, 0);
    EXPECT_EQ(mainWindow->resultRecords.size(), records) << "no record";
    EXPECT_EQ(Title(), title);
    EXPECT_EQ(StatusText(0), status);
    EXPECT_EQ(mainWindow->summary.okCount, summary.okCount);
    EXPECT_EQ(mainWindow->summary.brokenCount, summary.brokenCount);
    const std::wstring after = MemoText();
    EXPECT_EQ(after.substr(0, before.size()), before) << "only appended";
    // The start is capped at the new length because substr throws when it begins past the end. A
    // log that shrank gives a short or empty result, and the check above reports it.
    return after.substr(std::min(before.size(), after.size()));
  }
};

// Three runs show that the compared pair moves on: run 2 against run 1, then run 3 against run 2.
// In the first pair a.bin is the one unchanged file.
TEST_F(CompareTest, TwoRunsWithAFileBrokenBetween) {
  LayOutGame();
  StartWindow();
  EXPECT_EQ(CompareOutput(), kNothing) << "no run yet";
  Run();
  EXPECT_EQ(CompareOutput(), kNothing) << "one run: nothing before it";

  folder.Write("b.bin", "broken");
  std::filesystem::remove(folder.Path() / "c.bin");
  Run();
  EXPECT_EQ(CompareOutput(), L"[Compare] Comparing current results with previous run...\r\n"
                             L"[Compare] b.bin: OK -> Broken\r\n"
                             L"[Compare] c.bin: OK -> Not Found\r\n"
                             L"[Compare] 2 changed, 1 unchanged\r\n"
                             L"[Compare] Done (simple comparison).\r\n");

  // A third run with a changed list compares with the second.
  folder.Write("b.bin", "abc");
  // a.bin moves from first to last and still counts as the one unchanged file, so files are paired
  // by name and not by place. The current list's files are reported first, in its order, and the
  // dropped c.bin after them: b, d and c make 3 changed.
  WriteList("Orvex_filelist.qpk", {{"b.bin", kAbcDigest}, {"d.bin", kAbcDigest}, {"a.bin", kAbcDigest}});
  Run();
  EXPECT_EQ(CompareOutput(), L"[Compare] Comparing current results with previous run...\r\n"
                             L"[Compare] b.bin: Broken -> OK\r\n"
                             L"[Compare] d.bin: new in the list\r\n"
                             L"[Compare] c.bin: no longer in the list\r\n"
                             L"[Compare] 3 changed, 1 unchanged\r\n"
                             L"[Compare] Done (simple comparison).\r\n");
}

TEST_F(CompareTest, ARunAfterARestartComparesWithTheKeptFile) {
  LayOutGame();
  StartWindow();
  Run();
  SendMessageW(mainWindow->window, WM_CLOSE, 0, 0);
  mainWindow.reset();
  Pump();

  // The kept file is a report in the console's layout.
  std::vector<verify::FileResult> kept;
  ASSERT_TRUE(report::ReadReportResults(folder.Join("Orvex_lastrun.json"), kept));
  ASSERT_EQ(kept.size(), 3u);
  // The results keep the list's order, so index 1 is the second file.
  EXPECT_EQ(kept[1].relativePath, u"b.bin");
  EXPECT_TRUE(kept[1].IsOk());
  EXPECT_NE(folder.Read("Orvex_lastrun.json").find("\"counts\""), std::string::npos);

  folder.Write("a.bin", "broken");
  StartWindow();
  // The kept file stands for the last run, not for the one before it. Only the next run pushes it
  // back into the place of the previous one.
  EXPECT_EQ(CompareOutput(), kNothing) << "the kept run alone has nothing before it";
  Run();
  EXPECT_EQ(CompareOutput(), L"[Compare] Comparing current results with previous run...\r\n"
                             L"[Compare] a.bin: OK -> Broken\r\n"
                             L"[Compare] 1 changed, 2 unchanged\r\n"
                             L"[Compare] Done (simple comparison).\r\n");
}

// The report is written before the window starts, so it takes the place of an earlier run. Its
// digests are not those of the files, yet b.bin counts as unchanged: the comparison looks at the
// status only.
TEST_F(CompareTest, AConsoleReportServesAsTheKeptRun) {
  LayOutGame();
  report::JsonReport console;
  ASSERT_TRUE(console.BeginFile(folder.Join("Orvex_lastrun.json"), {u"list.txt", u".", {}, 0}));
  // With match left unset on a file that exists and was read through, this entry reads back as
  // Broken.
  console.AddFile({.relativePath = u"A.BIN", .exists = true, .expectedDigest = u"00", .actualDigest = u"11",
                   .readThrough = true, .size = 3});
  console.AddFile({.relativePath = u"b.bin", .exists = true, .match = true, .expectedDigest = u"00",
                   .actualDigest = u"00", .readThrough = true, .size = 3});
  console.AddFile({.relativePath = u"x.bin", .expectedDigest = u"00"});
  // An extra file is not a listed one, so it must not turn up as "no longer in the list".
  const std::vector<std::u16string> extra = {u"stray.bin"};
  ASSERT_TRUE(console.Finish(&extra, 0.5));
  StartWindow();
  Run();
  EXPECT_EQ(CompareOutput(), L"[Compare] Comparing current results with previous run...\r\n"
                             L"[Compare] a.bin: Broken -> OK\r\n"
                             L"[Compare] c.bin: new in the list\r\n"
                             L"[Compare] x.bin: no longer in the list\r\n"
                             L"[Compare] 3 changed, 1 unchanged\r\n"
                             L"[Compare] Done (simple comparison).\r\n")
      << "letter case as Windows compares names";
}

TEST_F(CompareTest, ADamagedKeptFileIsIgnoredAndReplaced) {
  LayOutGame();
  StartWindow();
  Run();
  // Read while the window is still open: the file is written when a run ends, not when the window
  // closes.
  const std::string whole = folder.Read("Orvex_lastrun.json");
  mainWindow.reset();
  Pump();

  struct Case {
    const char* name;
    std::string text;
  };
  // The first text loses its last 20 characters and so breaks off before its end; the second is
  // well-formed JSON but not a report in the expected layout.
  const Case cases[] = {
      {"cut short", whole.substr(0, whole.size() - 20)},
      {"foreign", R"({"files": [{"path": "a.bin", "status": "ok"}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written between two windows, so that the new one finds the damaged file when it starts. Had
    // it been accepted, the single run below would have something to compare with.
    folder.Write("Orvex_lastrun.json", c.text);
    StartWindow();
    Run();
    EXPECT_EQ(CompareOutput(), kNothing) << "nothing of the damaged file is trusted";
    std::vector<verify::FileResult> kept;
    EXPECT_TRUE(report::ReadReportResults(folder.Join("Orvex_lastrun.json"), kept)) << "replaced by this run's";
    mainWindow.reset();
    Pump();
  }
}

TEST_F(CompareTest, CompareDuringARunAndACancelledRunCountsForNothing) {
  LayOutGame();
  StartWindow();
  Run();
  folder.Write("a.bin", "broken");
  Run();
  const std::wstring expected = L"[Compare] Comparing current results with previous run...\r\n"
                                L"[Compare] a.bin: OK -> Broken\r\n"
                                L"[Compare] 1 changed, 2 unchanged\r\n"
                                L"[Compare] Done (simple comparison).\r\n";
  EXPECT_EQ(CompareOutput(), expected);

  // 512 MiB, enough to keep the run busy on this file while the compare command is sent.
  ASSERT_TRUE(WriteLargeFile(folder.Join("big.bin"), 512LL << 20));
  WriteList("Orvex_filelist.qpk", {{"a.bin", kAbcDigest}, {"big.bin", kAbcDigest}, {"c.bin", kAbcDigest}});
  Command(201);
  // Index 1 is big.bin, the second entry, so a.bin is already done and the run is in the middle of
  // the large file.
  ASSERT_TRUE(PumpUntil([&] { return mainWindow->currentIndex == 1 && mainWindow->isRunning; }));
  EXPECT_TRUE(CompareOutput().ends_with(expected)) << "the two completed runs, between the run's lines";
  EXPECT_TRUE(mainWindow->isRunning) << "the run goes on";
  Command(202);
  ASSERT_TRUE(WaitForRunEnd());
  // The same text as before the third run: cancelling it moved neither of the two completed runs.
  EXPECT_EQ(CompareOutput(), expected) << "the cancelled run counts for nothing";
  std::vector<verify::FileResult> kept;
  ASSERT_TRUE(report::ReadReportResults(folder.Join("Orvex_lastrun.json"), kept));
  EXPECT_EQ(kept.size(), 3u) << "the kept file is the last completed run's";
}

}  // namespace
}  // namespace orvex::gui_test
