// The result log: appending, the size limit and its one warning, the records
// behind the View filters with their check marks, and the title's suffix.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/log/result_records.h"
#include "support/window_text.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

using app::ResultRecord;

TEST_F(WindowTest, AppendLogAddsALineAndAddInfoLineAlsoARecord) {
  StartWindow();
  // Clears the start-up lines and their records, so that the memo and the record count below hold
  // only what this test adds.
  mainWindow->ResetResultLog();
  mainWindow->AppendLog(u"plain");
  mainWindow->AddInfoLine(u"info テスト");
  EXPECT_EQ(MemoText(), L"plain\r\ninfo テスト\r\n");
  ASSERT_EQ(mainWindow->resultRecords.size(), 1u);
  EXPECT_EQ(mainWindow->resultRecords[0].text, u"info テスト");
  EXPECT_TRUE(mainWindow->resultRecords[0].isInfo);
}

TEST_F(WindowTest, AppendingKeepsTheMemoReadOnlyAndScrolledToTheEnd) {
  StartWindow();
  // Far more lines than the memo can show at once, so it has to scroll for the last one to be
  // visible.
  for (int i = 0; i < 200; ++i) mainWindow->AppendLog(u"line");
  EXPECT_NE(GetWindowLongW(mainWindow->resultMemo, GWL_STYLE) & ES_READONLY, 0);
  DWORD start = 0, end = 0;
  SendMessageW(mainWindow->resultMemo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The end of the selection is the caret; at the text length it stands behind the last line.
  EXPECT_EQ(end, static_cast<DWORD>(GetWindowTextLengthW(mainWindow->resultMemo)));
  const LRESULT firstVisible = SendMessageW(mainWindow->resultMemo, EM_GETFIRSTVISIBLELINE, 0, 0);
  EXPECT_GT(firstVisible, 100) << "the newest line is in view";
}

// Fills the memo to `length` characters in lines of 100 (CR LF included).
void FillMemo(HWND memo, int length) {
  std::wstring text;
  text.reserve(static_cast<std::size_t>(length));
  // Whole lines of 98 characters plus CR LF, then a tail without a line end. A length of 250 gives
  // two lines and 50 times "y"; a length of 200 gives no tail.
  while (static_cast<int>(text.size()) + 100 <= length) {
    text.append(98, L'x');
    text += L"\r\n";
  }
  text.append(static_cast<std::size_t>(length) - text.size(), L'y');
  // Sets the text directly instead of through AppendLog, so the limit is not tested while the memo
  // is being filled.
  SetWindowTextW(memo, text.c_str());
}

TEST_F(WindowTest, LogLimitWarnsOnceThenDropsLinesUntilTheNextReset) {
  StartWindow();
  const HWND memo = mainWindow->resultMemo;
  FillMemo(memo, app::kLogWarnLength - 1);
  ASSERT_EQ(GetWindowTextLengthW(memo), app::kLogWarnLength - 1);

  mainWindow->AppendLog(u"last line");
  // "last line" has 9 characters and CR LF adds 2, hence 11. The memo is now 10 characters past
  // the threshold, and the next append meets the limit.
  const int afterLast = app::kLogWarnLength - 1 + 11;
  EXPECT_EQ(GetWindowTextLengthW(memo), afterLast) << "below the threshold the line goes in";

  mainWindow->AppendLog(u"dropped for the warning");
  EXPECT_TRUE(mainWindow->logLimitWarned);
  // The warning takes 47 characters: CR LF, the text of 43 and another CR LF. With the 11 of the
  // last line that makes the 58 compared below.
  EXPECT_EQ(GetWindowTextLengthW(memo), afterLast + 47);
  const std::wstring all = WindowText(memo);
  EXPECT_EQ(all.substr(all.size() - 58),
            L"last line\r\n\r\n[WARNING] ログが上限に近づいています。結果を保存してから再実行してください。\r\n");

  mainWindow->AppendLog(u"dropped");
  // The limit concerns the memo only: the record is still stored, so the View filters can work
  // with a line that was never shown.
  mainWindow->AddInfoLine(u"dropped, but recorded");
  EXPECT_EQ(GetWindowTextLengthW(memo), afterLast + 47) << "no second warning, no line";
  EXPECT_EQ(mainWindow->resultRecords.back().text, u"dropped, but recorded");

  // The reset clears both the memo and the flag; with the flag left set, the next run's lines
  // would be dropped as well.
  mainWindow->ResetResultLog();
  EXPECT_FALSE(mainWindow->logLimitWarned);
  mainWindow->AppendLog(u"fresh");
  EXPECT_EQ(MemoText(), L"fresh\r\n");
}

// A finished run's records: an info line, an OK file, a broken file's block
// and a missing file's block.
void AddRunRecords(app::MainWindow& window) {
  window.ResetResultLog();
  window.AddInfoLine(u"header");
  // Pushed straight into the records, past the memo, so these entries become visible only when a
  // filter redraws it.
  window.resultRecords.push_back({.text = u"match : a.bin", .isOk = true});
  window.resultRecords.push_back({.text = u"[BROKEN]    b.bin\r\n  expected x\r\n  actual y", .isBroken = true});
  window.resultRecords.push_back({.text = u"[NOT FOUND] c.bin\r\n  File not found.", .isNotFound = true});
  window.AddInfoLine(u"footer");
}

TEST_F(WindowTest, ViewFiltersRedrawTheRecordsAndMoveTheCheckMark) {
  StartWindow();
  AddRunRecords(*mainWindow);
  struct Case {
    UINT command;
    app::ViewFilter filter;
    const wchar_t* memo;
  };
  // Info lines appear under "all" only. The blocks of several lines are one record each, so a
  // filter shows or hides them whole.
  const Case cases[] = {
      {231, app::ViewFilter::kOkOnly, L"match : a.bin\r\n"},
      {232, app::ViewFilter::kBrokenOnly, L"[BROKEN]    b.bin\r\n  expected x\r\n  actual y\r\n"},
      {233, app::ViewFilter::kNotFoundOnly, L"[NOT FOUND] c.bin\r\n  File not found.\r\n"},
      {234, app::ViewFilter::kAll,
       L"header\r\nmatch : a.bin\r\n[BROKEN]    b.bin\r\n  expected x\r\n  actual y\r\n"
       L"[NOT FOUND] c.bin\r\n  File not found.\r\nfooter\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(Command(c.command), 0);
    EXPECT_EQ(MemoText(), c.memo);
    EXPECT_EQ(mainWindow->viewFilter, c.filter);
    // Looks at all four items each time, so a check mark left behind on the previous filter fails
    // as well.
    for (UINT item : {231u, 232u, 233u, 234u}) {
      EXPECT_EQ((MenuState(2, item) & MF_CHECKED) != 0, item == c.command) << "item " << item;
    }
  }
}

TEST_F(WindowTest, FilterWithoutMatchesEmptiesTheMemoAndResetReturnsToAll) {
  StartWindow();
  mainWindow->ResetResultLog();
  mainWindow->AddInfoLine(u"only info");
  // The only record is an info line, which the broken filter does not match, so the memo must end
  // up empty rather than keep its old text.
  Command(232);
  EXPECT_EQ(MemoText(), L"");
  EXPECT_NE(MenuState(2, 232) & MF_CHECKED, 0u);

  mainWindow->ResetResultLog();
  EXPECT_EQ(mainWindow->viewFilter, app::ViewFilter::kAll);
  EXPECT_NE(MenuState(2, 234) & MF_CHECKED, 0u);
  EXPECT_EQ(MenuState(2, 232) & MF_CHECKED, 0u);
  EXPECT_TRUE(mainWindow->resultRecords.empty());
}

TEST_F(WindowTest, ShowAllBeforeAnyRunRedrawsTheStartupLines) {
  StartWindow();
  // A line added by AppendLog has no record, so the redraw from the records drops it and brings
  // back only the start-up lines.
  mainWindow->AppendLog(u"[Watch] not recorded");
  Command(234);
  EXPECT_EQ(MemoText(), L"File Integrity Check Tool.\r\nSelect Start from the menu.\r\n");
}

TEST_F(WindowTest, TitleSuffixFollowsTheCaptionDirectly) {
  struct Case {
    const char* name;
    std::string guiTable;
    const char16_t* suffix;
    const wchar_t* title;
  };
  // The suffix is joined without trimming or an added separator: "Checker " and " - OK" give two
  // spaces in the title.
  const Case cases[] = {
      {"default caption", "", u" - OK", L"File Integrity Check - OK"},
      {"caption ending in a space", "MainForm.caption=Checker \r\n", u" - OK", L"Checker  - OK"},
      {"empty suffix", "", u"", L"File Integrity Check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written before the window starts, since the caption is expected to be in effect from the
    // start.
    folder.Write("Orvex_gui_u.txt", c.guiTable);
    StartWindow();
    mainWindow->SetTitleSuffix(c.suffix);
    EXPECT_EQ(Title(), c.title);
    // Ends this case's window and handles its remaining messages, so the next case starts a new
    // one with its own table.
    mainWindow.reset();
    Pump();
  }
}

TEST_F(WindowTest, StatusTextGoesToItsPart) {
  StartWindow();
  // Both parts are set before either is read, so a text that went to the wrong part would
  // overwrite the other and be noticed.
  mainWindow->SetStatusText(0, u"Verifying...");
  mainWindow->SetStatusText(1, u"3 / 10");
  EXPECT_EQ(StatusText(0), L"Verifying...");
  EXPECT_EQ(StatusText(1), L"3 / 10");
}

}  // namespace
}  // namespace orvex::gui_test
