// The verify run in the window: a real list over real files, the worker's
// reports shown live, the footer, summary and verdict, cancel, and the
// start-up paths into a run.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <regex>

#include "support/dialogs.h"
#include "support/large_file.h"
#include "support/test_strings.h"
#include "support/window_text.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

// Published SHA-256 values.
using orvex::test::kAbcDigest;
using orvex::test::kEmptyDigest;

// Also puts digests into a regex pattern: they are hex digits only and need no escaping.
std::wstring W(const std::string& text) { return WideFromUtf8(text); }

// One OK, one Broken and one missing file.
class VerifyRunTest : public WindowTest {
 protected:
  // The three outcomes come from one digest: a.pak has the content it belongs to, b.pak has other
  // content, and c.pak is listed but never written.
  void LayOutMixedRun() {
    folder.Write("data/a.pak", "abc");
    folder.Write("data/b.pak", "not abc");
    WriteList("Orvex_filelist.qpk", {{"data/a.pak", kAbcDigest}, {"data/b.pak", kAbcDigest}, {"data/c.pak", kAbcDigest}});
  }

  // Both bars must agree. A COLORREF holds blue, green and red from the high byte down: 0x5050FF
  // is red 255, green 80, blue 80, and 0x50C800 is red 0, green 200, blue 80.
  void ExpectBars(int position, COLORREF colour) {
    for (HWND bar : {mainWindow->fileProgressBar, mainWindow->totalProgressBar}) {
      EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), position);
      EXPECT_EQ(static_cast<COLORREF>(SendMessageW(bar, PBM_GETBARCOLOR, 0, 0)), colour);
    }
  }

  // Runs the list to its end; the warning box, when one shows, is answered
  // and comes back.
  std::optional<SeenDialog> RunToEnd(DWORD timeoutMs = 120000) {
    // Created before the run starts, so that the box is answered as soon as it opens; a box left
    // open would keep the run from being seen to its end.
    DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});
    Command(201);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_TRUE(WaitForRunEnd(timeoutMs));
    // The absence of a box can only be told by waiting, so a run without one costs up to a second
    // more here. Callers read nullopt as "no box".
    if (!watcher.WaitFor(1, std::chrono::seconds(1))) return std::nullopt;
    return watcher.Seen().front();
  }

  void ExpectIdleMenus() {
    EXPECT_EQ(MenuState(0, 201) & MF_GRAYED, 0u) << "Start enabled";
    EXPECT_NE(MenuState(0, 202) & MF_GRAYED, 0u) << "Cancel grayed";
  }
};

TEST_F(VerifyRunTest, MixedRunWritesEveryLineCountsAndWarns) {
  LayOutMixedRun();
  StartWindow();
  const std::optional<SeenDialog> box = RunToEnd();
  ASSERT_TRUE(box) << "the warning box";

  // The pattern covers the whole log, so an extra, missing or moved line fails the test. Only the
  // times, the folder, the actual digest of b.pak and the duration are left open. A dot does not
  // match a line end, so each ".*" stays within its own line.
  const std::wstring expected =
      L"File verify check mode.\r\nGet CRC and compare file.\r\n\r\n"
      L"\\[Start\\]  \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\r\n"
      L"\\[Total\\]  3 files\r\n\r\n"
      L"\\[Config\\] INI         : .*\\\\Orvex\\.dat\r\n"
      L"\\[Config\\] PackMode    : Folder \\(direct\\)\r\n"
      L"\\[Config\\] FileList    : .*\\\\Orvex_filelist\\.qpk\r\n"
      L"\\[Config\\] Font        : ＭＳ ゴシック 14px\r\n"
      L"\\[Config\\] ShowOkFiles : Yes\r\n\r\n"
      L"match : data\\\\a\\.pak\r\n"
      L"\\[BROKEN\\]    data\\\\b\\.pak\r\n"
      L"  Detected a broken file\\.\r\n"
      L"  Expected: " + W(kAbcDigest) + L"\r\n"
      L"  Actual:   [0-9a-f]{64}\r\n"
      L"\\[NOT FOUND\\] data\\\\c\\.pak\r\n"
      L"  File not found\\.\r\n\r\n"
      L"Verify done\\.\r\n"
      L"\\[End\\]    \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\r\n"
      L"\\[Time\\]   \\d+\\.\\d{3} sec\r\n\r\n"
      L"\\[Result\\] OK: 1  /  Broken: 1  /  Not Found: 1  /  Total: 3\r\n\r\n"
      L"2 files broken!\r\n"
      L"Broken file exists!!! This application does not run properly\\.\r\n";
  EXPECT_TRUE(std::regex_match(MemoText(), std::wregex(expected))) << Narrow(MemoText());

  EXPECT_EQ(mainWindow->summary.okCount, 1);
  EXPECT_EQ(mainWindow->summary.brokenCount, 1);
  EXPECT_EQ(mainWindow->summary.notFoundCount, 1);
  // Each flag adds 0 or 1. A total of 3 for three files means that the header and footer records
  // carry none of these flags, which the filters rely on to pick out file results.
  std::size_t ok = 0, broken = 0, missing = 0;
  for (const app::ResultRecord& record : mainWindow->resultRecords) {
    ok += record.isOk;
    broken += record.isBroken;
    missing += record.isNotFound;
  }
  EXPECT_EQ(ok + broken + missing, 3u);
  EXPECT_EQ(Title(), L"File Integrity Check - ERROR");
  EXPECT_EQ(StatusText(0), L"Error");
  // A run that reached its end fills both bars even when files failed; the colour alone tells the
  // verdict.
  ExpectBars(1000, 0x5050FF);
  ExpectIdleMenus();
  EXPECT_EQ(WindowText(mainWindow->progressLabel), L"");

  EXPECT_EQ(box->caption, L"Orvex");
  // The box joins the verdict and the result line, while the log writes them the other way round
  // with the broken count between them.
  EXPECT_EQ(box->text, L"Broken file exists!!! This application does not run properly.\r\n\r\n"
                       L"[Result] OK: 1  /  Broken: 1  /  Not Found: 1  /  Total: 3");
  EXPECT_TRUE(box->hasWarningIcon);
}

TEST_F(VerifyRunTest, AllOkEndsGreenWithoutABox) {
  folder.Write("a.bin", "abc");
  folder.Write("empty.bin", "");
  // An empty file has a real digest of its own, so it counts as a match. That differs from an
  // entry whose digest text is empty.
  WriteList("Orvex_filelist.qpk", {{"a.bin", kAbcDigest}, {"empty.bin", kEmptyDigest}});
  StartWindow();
  EXPECT_FALSE(RunToEnd()) << "no box";
  const std::wstring memo = MemoText();
  EXPECT_NE(memo.find(L"match : a.bin\r\nmatch : empty.bin\r\n"), std::wstring::npos);
  const std::wstring ending = L"[Result] OK: 2  /  Broken: 0  /  Not Found: 0  /  Total: 2\r\n\r\n"
                              L"No error. There were no problems.\r\n";
  EXPECT_EQ(memo.substr(memo.size() - ending.size()), ending);
  EXPECT_EQ(Title(), L"File Integrity Check - OK");
  EXPECT_EQ(StatusText(0), L"OK");
  ExpectBars(1000, 0x50C800);
  ExpectIdleMenus();
}

// A list names files below the program's folder. A network, drive or device
// name is no entry, as in the console's reading: never opened (a network name
// would make Windows sign in to that host), so a good file named that way is
// neither counted nor shown.
TEST_F(VerifyRunTest, AbsoluteAndNetworkNamesAreNeverOpened) {
  // The outside file exists and its listed digest is right, so opening it by either of its names
  // would add an OK and show in the counts.
  const test::TempDir outside;
  const std::u16string outsidePath = outside.Write("outside.bin", "abc");
  const std::string outsideFile = Narrow(std::wstring(outsidePath.begin(), outsidePath.end()));
  // Makes sure the path starts with a drive, such as "C:\"; without one the second and third
  // entries would not test drive and device names.
  ASSERT_EQ(outsideFile.substr(1, 2), ":\\") << outsideFile;
  folder.Write("a.bin", "abc");
  WriteList("Orvex_filelist.qpk", {{"\\\\host\\share\\x", kAbcDigest},
                                   {outsideFile, kAbcDigest},
                                   {"\\\\?\\" + outsideFile, kAbcDigest},
                                   {"a.bin", kAbcDigest}});
  StartWindow();
  EXPECT_FALSE(RunToEnd()) << "no box: the run holds one good file";
  const std::wstring memo = MemoText();
  EXPECT_NE(memo.find(L"[Total]  1 files\r\n"), std::wstring::npos) << Narrow(memo);
  EXPECT_NE(memo.find(L"match : a.bin\r\n"), std::wstring::npos) << Narrow(memo);
  EXPECT_NE(memo.find(L"[Result] OK: 1  /  Broken: 0  /  Not Found: 0  /  Total: 1\r\n"), std::wstring::npos)
      << Narrow(memo);
  for (const wchar_t* name : {L"host", L"share", L"outside.bin"}) {
    EXPECT_EQ(memo.find(name), std::wstring::npos) << Narrow(memo);
  }
  EXPECT_EQ(Title(), L"File Integrity Check - OK");
}

// An entry with an empty digest that cannot be read (here a folder) is a
// failure like any other, not a match of two empty digests.
TEST_F(VerifyRunTest, UnreadableEntryWithAnEmptyDigestFailsTheRun) {
  // The name exists but is a folder, so the entry counts as Broken and not as Not Found.
  folder.MakeFolder("save.dat");
  WriteList("Orvex_filelist.qpk", {{"save.dat", ""}});
  StartWindow();
  const std::optional<SeenDialog> box = RunToEnd();
  EXPECT_TRUE(box) << "the warning box";
  const std::wstring memo = MemoText();
  EXPECT_EQ(memo.find(L"match : save.dat"), std::wstring::npos) << Narrow(memo);
  EXPECT_NE(memo.find(L"[BROKEN]    save.dat\r\n"), std::wstring::npos) << Narrow(memo);
  EXPECT_NE(memo.find(L"[Result] OK: 0  /  Broken: 1  /  Not Found: 0  /  Total: 1\r\n"), std::wstring::npos);
  EXPECT_EQ(mainWindow->summary.brokenCount, 1);
  EXPECT_EQ(Title(), L"File Integrity Check - ERROR");
  ExpectBars(1000, 0x5050FF);
}

TEST_F(VerifyRunTest, HiddenOkFilesAreCountedRecordedAndShownByTheirFilter) {
  folder.Write("Orvex.dat", "[App]\r\nShowOkFiles=0\r\n");
  folder.Write("a.bin", "abc");
  WriteList("Orvex_filelist.qpk", {{"a.bin", kAbcDigest}, {"gone.bin", kAbcDigest}});
  StartWindow();
  ASSERT_TRUE(RunToEnd());
  const std::wstring memo = MemoText();
  // The prefix is searched without a name, so no OK line at all may have been shown during the
  // run.
  EXPECT_EQ(memo.find(L"match :"), std::wstring::npos);
  EXPECT_NE(memo.find(L"[Config] ShowOkFiles : No\r\n"), std::wstring::npos);
  EXPECT_NE(memo.find(L"[Result] OK: 1  /  Broken: 0  /  Not Found: 1  /  Total: 2  "
                      L"(OK files hidden by ShowOkFiles=0)\r\n"),
            std::wstring::npos);
  // The count in this line is broken plus missing, here 0 + 1.
  EXPECT_NE(memo.find(L"1 files broken!\r\n"), std::wstring::npos) << "a missing file counts as broken";
  // Redraws the log from the records with the OK files only. The line appears now although the run
  // never showed it, so hiding must leave out the display and still keep the record.
  Command(231);
  EXPECT_EQ(MemoText(), L"match : a.bin\r\n");
}

TEST_F(VerifyRunTest, MissingOrEmptyListIsReportedAndNoRunStarts) {
  struct Case {
    const char* name;
    const char* list;  // null: no file
  };
  // A null list leaves the file out, while "" writes a file of no bytes. The commented
  // "ReadSize=10" looks like a name and digest pair but must not become an entry.
  const Case cases[] = {{"missing", nullptr}, {"only comments", "// nothing\r\n// ReadSize=10\r\n"}, {"empty", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.list != nullptr) folder.Write("Orvex_filelist.qpk", c.list);
    StartWindow();
    const std::u16string folderText = folder.Text();
    const std::wstring path = std::wstring(folderText.begin(), folderText.end()) + L"\\Orvex_filelist.qpk";
    const SeenDialog box = CaptureBox([&] { Command(201); });
    EXPECT_EQ(box.text, L"Verify list file not found.\r\n\r\n" + path);
    EXPECT_EQ(box.caption, L"Orvex");
    EXPECT_TRUE(box.hasErrorIcon);
    EXPECT_EQ(MemoText(), L"Verify list file not found.\r\n\r\n" + path + L"\r\n");
    EXPECT_EQ(StatusText(0), L"Error");
    // The title has no suffix, since no run began that could set one.
    EXPECT_EQ(Title(), L"File Integrity Check");
    EXPECT_FALSE(mainWindow->isRunning);
    ExpectIdleMenus();
    // Ends this case's window before its list is removed, so that the next case starts with a new
    // window and no file. In the first case there is nothing to remove, and remove then just
    // returns false.
    mainWindow.reset();
    Pump();
    std::filesystem::remove(folder.Path() / "Orvex_filelist.qpk");
  }
}

TEST_F(VerifyRunTest, CancelLetsTheCurrentFileFinishThenEndsTheRun) {
  // 1 GiB, to leave time for the checks and the cancel. It is listed first with a digest that
  // cannot match, so its BROKEN line proves that it was hashed and compared after the cancel.
  ASSERT_TRUE(WriteLargeFile(folder.Join("big.bin"), 1LL << 30));
  folder.Write("a.bin", "abc");
  WriteList("Orvex_filelist.qpk", {{"big.bin", kAbcDigest}, {"a.bin", kAbcDigest}});
  StartWindow();
  Command(201);
  // A position above 0 means that the worker has reported bytes of the first file, so the cancel
  // below falls inside that file and not before it.
  ASSERT_TRUE(PumpUntil([&] { return SendMessageW(mainWindow->fileProgressBar, PBM_GETPOS, 0, 0) > 0; }))
      << "hashing of the large file under way";
  EXPECT_NE(MenuState(0, 201) & MF_GRAYED, 0u) << "Start grayed while running";
  EXPECT_EQ(MenuState(0, 202) & MF_GRAYED, 0u) << "Cancel enabled while running";
  EXPECT_NE(WindowText(mainWindow->progressLabel).find(L"1/2 : big.bin : "), std::wstring::npos);
  EXPECT_EQ(Title(), L"File Integrity Check - Verifying...");
  // A second run would write its own header records, so an unchanged count shows that the command
  // was ignored.
  const std::size_t recordsBefore = mainWindow->resultRecords.size();
  Command(201);
  EXPECT_EQ(mainWindow->resultRecords.size(), recordsBefore) << "Start while running does nothing";
  Command(202);
  // The second cancel must change nothing: the ending below is still the single canceled line.
  Command(202);
  ASSERT_TRUE(WaitForRunEnd());
  const std::wstring memo = MemoText();
  EXPECT_NE(memo.find(L"[BROKEN]    big.bin\r\n"), std::wstring::npos) << "the file under way reports";
  EXPECT_EQ(memo.find(L"a.bin"), std::wstring::npos) << "no file starts after the cancel";
  const std::wstring ending = L"\r\nProcess canceled.\r\n";
  EXPECT_EQ(memo.substr(memo.size() - ending.size()), ending);
  // A canceled run still writes its end lines; only the result line is left out.
  EXPECT_NE(memo.find(L"Verify done.\r\n[End]"), std::wstring::npos);
  EXPECT_EQ(memo.find(L"[Result]"), std::wstring::npos);
  EXPECT_EQ(Title(), L"File Integrity Check - Canceled");
  EXPECT_EQ(StatusText(0), L"Canceled");
  // Back to empty and green, although big.bin was broken: a canceled run gives no verdict.
  ExpectBars(0, 0x50C800);
  ExpectIdleMenus();
  Command(202);
  EXPECT_EQ(Title(), L"File Integrity Check - Canceled") << "Cancel when idle does nothing";
}

TEST_F(VerifyRunTest, FilterChosenMidRunRedrawsThenTheRunAppends) {
  folder.Write("bad.bin", "xyz");
  ASSERT_TRUE(WriteLargeFile(folder.Join("big.bin"), 1LL << 29));
  folder.Write("a.bin", "abc");
  WriteList("Orvex_filelist.qpk", {{"bad.bin", kAbcDigest}, {"big.bin", kAbcDigest}, {"a.bin", kAbcDigest}});
  StartWindow();
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});
  Command(201);
  // The index counts from 0, so 1 is big.bin: bad.bin has been reported and the large file leaves
  // time to choose the filter.
  ASSERT_TRUE(PumpUntil([&] { return mainWindow->currentIndex == 1 && mainWindow->isRunning; }));
  Command(232);
  // The whole log is compared, so the header lines must be gone after the redraw. The broken
  // file's detail lines belong to its record and stay with it.
  EXPECT_EQ(MemoText(), L"[BROKEN]    bad.bin\r\n  Detected a broken file.\r\n  Expected: " + W(kAbcDigest) +
                            L"\r\n  Actual:   " + L"3608bca1e44ea6c4d268eb6db02260269892c0b42b86bbf1e77a6fa16c3c9282" +
                            L"\r\n");
  ASSERT_TRUE(WaitForRunEnd());
  // The file is OK and the Broken filter is still checked, yet its line appears: the filter acts
  // when the log is redrawn, not on lines added later.
  EXPECT_NE(MemoText().find(L"match : a.bin\r\n"), std::wstring::npos) << "later lines appended as usual";
  EXPECT_NE(MenuState(2, 232) & MF_CHECKED, 0u);
}

TEST_F(VerifyRunTest, MessageTableReplacesEveryDefault) {
  LayOutMixedRun();
  folder.Write("Orvex_gui_u.txt", "MainForm.caption=検査\r\n");
  // The tables are written before the window starts. The value of ResultBrokenCount begins with a
  // space, which must be kept: the count is put straight before it, giving "2 件の異常".
  folder.Write("Orvex_message_u.txt",
               "VerifyModeStart01=モード\r\nVerifyModeStart02=比較\r\nVerifyError=壊れています\r\n"
               "StreamFileNotFound=見つかりません\r\nVerifyModeEnd01=完了\r\nResultBrokenCount= 件の異常\r\n"
               "ResultFileBroken=異常があります\r\n");
  StartWindow();
  const std::optional<SeenDialog> box = RunToEnd();
  ASSERT_TRUE(box);
  const std::wstring memo = MemoText();
  for (const wchar_t* line : {L"モード\r\n比較\r\n", L"  壊れています\r\n", L"  見つかりません\r\n", L"\r\n完了\r\n",
                              L"2 件の異常\r\n異常があります\r\n"}) {
    EXPECT_NE(memo.find(line), std::wstring::npos) << Narrow(line);
  }
  // The status bar takes the replaced verdict text, whereas the "ERROR" in the title is fixed and
  // only the caption before it changes.
  EXPECT_EQ(StatusText(0), L"異常があります");
  EXPECT_EQ(Title(), L"検査 - ERROR");
  EXPECT_EQ(box->caption, L"検査");
  // 7 characters of text and two CR LF pairs make 11.
  EXPECT_EQ(box->text.substr(0, 11), L"異常があります\r\n\r\n");
}

TEST_F(VerifyRunTest, AutoStartAndACommandLineListStartByThemselves) {
  folder.Write("a.bin", "abc");
  WriteList("Orvex_filelist.qpk", {{"a.bin", kAbcDigest}});
  // The same file with another digest, so the title tells which list was run: OK for the default
  // list, ERROR for this one.
  WriteList("other/list.qpk", {{"a.bin", kEmptyDigest}});
  struct Case {
    const char* name;
    std::string ini;
    std::u16string listPathOverride;
    const wchar_t* title;
  };
  const std::u16string other = folder.Join("other/list.qpk");
  const Case cases[] = {
      {"AutoStart=1", "[App]\r\nAutoStart=1\r\n", u"", L"File Integrity Check - OK"},
      {"command-line list, AutoStart off", "", other, L"File Integrity Check - ERROR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written for each case, so the empty text of the second one clears the AutoStart=1 left by
    // the first.
    folder.Write("Orvex.dat", c.ini);
    DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});
    StartWindow(c.listPathOverride);
    // No command is sent, so the title can only change if the run starts by itself.
    ASSERT_TRUE(PumpUntil([&] { return Title() == c.title; }));
    mainWindow.reset();
    Pump();
  }
}

TEST_F(VerifyRunTest, ThirtyThousandSmallFilesAllReachTheLog) {
  constexpr int kFiles = 30000;
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < kFiles; ++i) {
    // A hundred files a folder: Wine looks through the whole folder for every
    // new name, so one folder of 30,000 would take minutes to fill.
    const std::string name = "f/" + std::to_string(i / 100) + "/" + std::to_string(i) + ".bin";
    // Made at 0, 100, 200 and so on, before the first file of each folder: 300 folders in all.
    if (i % 100 == 0) folder.MakeFolder("f/" + std::to_string(i / 100));
    const std::u16string full = folder.Join(name);
    const std::wstring path(full.begin(), full.end());
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // True for 999, 1999 and so on up to 29999, which gives 30 broken files.
    const char* content = i % 1000 == 999 ? "changed" : "abc";
    DWORD written = 0;
    WriteFile(file, content, static_cast<DWORD>(std::strlen(content)), &written, nullptr);
    CloseHandle(file);
    entries.emplace_back(name, kAbcDigest);
  }
  WriteList("Orvex_filelist.qpk", entries);
  StartWindow();
  // Ten minutes instead of the default two. The result must hold a box, since broken files end the
  // run with the warning.
  ASSERT_TRUE(RunToEnd(600000));
  EXPECT_EQ(mainWindow->summary.okCount, kFiles - 30);
  EXPECT_EQ(mainWindow->summary.brokenCount, 30);
  const std::wstring memo = MemoText();
  std::size_t at = 0;
  for (int i = 0; i < kFiles; ++i) {
    const std::wstring line = (i % 1000 == 999 ? L"[BROKEN]    f\\" : L"match : f\\") + std::to_wstring(i / 100) +
                              L"\\" + std::to_wstring(i) + L".bin\r\n";
    // Searching from the last line found checks the order and keeps the work in step with the
    // log's length; starting from 0 each time would read the log again for every file.
    at = memo.find(line, at);
    ASSERT_NE(at, std::wstring::npos) << "file " << i << " is missing from the log";
  }
  EXPECT_NE(memo.find(L"[Result] OK: 29970  /  Broken: 30  /  Not Found: 0  /  Total: 30000\r\n"),
            std::wstring::npos);
  EXPECT_NE(memo.find(L"30 files broken!\r\n"), std::wstring::npos);
  // One record for each file plus 21 for the header and footer, 30021 in all. The detail lines of
  // a broken file share its record and add none.
  EXPECT_EQ(mainWindow->resultRecords.size(), static_cast<std::size_t>(kFiles) + 12 + 5 + 2 + 2);
}

}  // namespace
}  // namespace orvex::gui_test
