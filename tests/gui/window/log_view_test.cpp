// The result log's view as tools and users meet it: a run's log read whole
// through WM_GETTEXT and line by line through the edit messages, the end kept
// in sight while lines come in unless the user holds a selection, scrolling
// by bar, wheel and keys, the View filter over a long run, and its colours.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/log/result_records.h"
#include "support/dialogs.h"
#include "support/test_strings.h"
#include "support/window_text.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

// Published SHA-256 of "abc".
using orvex::test::kAbcDigest;

// Splits at each CR LF and adds whatever follows the last one, even when it is empty. "a\r\nb\r\n"
// gives "a", "b" and "", and an empty text gives one empty line, which is how an edit control
// counts its lines.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find(L"\r\n"); end != std::wstring::npos; end = text.find(L"\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  lines.push_back(text.substr(start));
  return lines;
}

// Reads one line by its zero-based number, without its line break; a line longer than 512
// characters would come back cut.
std::wstring LineOf(HWND memo, std::size_t line) {
  std::wstring buffer(512, L'\0');
  // EM_GETLINE takes the buffer's size in characters from its first word, so it has to be stored
  // before the message is sent.
  buffer[0] = static_cast<wchar_t>(buffer.size());
  const LRESULT length = SendMessageW(memo, EM_GETLINE, line, reinterpret_cast<LPARAM>(buffer.data()));
  // The message writes no terminator; the count it returns is the only sign of where the line
  // ends.
  buffer.resize(static_cast<std::size_t>(length));
  return buffer;
}

LRESULT FirstVisibleLine(HWND memo) { return SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0); }

// The last line is in the client area: what a user sees as "at the end".
bool EndInSight(HWND memo) {
  // Finds the last line's number, then the index of its first character, then that character's
  // place in the client area. This works for an empty last line too, whose start is the end of the
  // text.
  const LRESULT lines = SendMessageW(memo, EM_GETLINECOUNT, 0, 0);
  const LRESULT lastStart = SendMessageW(memo, EM_LINEINDEX, static_cast<WPARAM>(lines - 1), 0);
  const LRESULT position = SendMessageW(memo, EM_POSFROMCHAR, static_cast<WPARAM>(lastStart), 0);
  RECT client {};
  GetClientRect(memo, &client);
  // The y coordinate is a signed 16-bit value in the high word. Without the cast to short, a line
  // above the view would look like one far below it.
  const int y = static_cast<short>(HIWORD(position));
  return position != -1 && y >= 0 && y < client.bottom;
}

// Fills the log in two ways: LayOutRun prepares files for a real run, while AppendLines writes to
// the log directly when only scrolling matters.
class LogViewTest : public WindowTest {
 protected:
  // `count` files of which every 50th is broken; the others hold "abc" and
  // give the OK lines, in list order.
  std::vector<std::wstring> LayOutRun(int count) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::wstring> okLines;
    for (int i = 0; i < count; ++i) {
      const std::string name = "data/f" + std::to_string(1000 + i) + ".bin";
      // Broken are 7, 57, 107 and so on, which makes count / 50 of them when count is a multiple
      // of 50: 12 of 600, the last being 557.
      const bool broken = i % 50 == 7;
      folder.Write(name, broken ? "not abc" : "abc");
      entries.emplace_back(name, kAbcDigest);
      // The list is written with forward slashes, but the log shows the path with backslashes.
      if (!broken) okLines.push_back(L"match : data\\f" + std::to_wstring(1000 + i) + L".bin");
    }
    WriteList("Orvex_filelist.qpk", entries);
    return okLines;
  }

  void AppendLines(int count) {
    // The letters repeat after 26 lines. With 300 lines the last has i = 299, and 299 % 26 = 13
    // gives "line n", which a test below expects. AppendLog adds the line break itself.
    for (int i = 0; i < count; ++i) mainWindow->AppendLog(u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
  }
};

// Reads the same log in three ways that must agree: whole, redrawn from the records, and line by
// line through the edit messages. The filter is then switched to the broken files and back.
TEST_F(LogViewTest, ALongRunReadsTheSameWholeAndLineByLineAndFiltersAsRecorded) {
  constexpr int kFiles = 600;
  const std::vector<std::wstring> okLines = LayOutRun(kFiles);
  StartWindow();
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});
  Command(201);
  ASSERT_TRUE(WaitForRunEnd());
  ASSERT_TRUE(watcher.WaitFor(1)) << "the warning box of the broken files";
  const HWND memo = mainWindow->resultMemo;
  const std::wstring text = MemoText();
  bool warned = false;
  // The records give UTF-16 text in char16_t. wchar_t is 16 bits wide on Windows, so copying unit
  // by unit below changes nothing.
  const std::u16string redrawn = app::FilteredLogText(mainWindow->resultRecords, app::ViewFilter::kAll, warned);
  EXPECT_EQ(text, std::wstring(redrawn.begin(), redrawn.end())) << "the live log is what its records redraw";

  const std::vector<std::wstring> lines = SplitLines(text);
  ASSERT_EQ(SendMessageW(memo, EM_GETLINECOUNT, 0, 0), static_cast<LRESULT>(lines.size()));
  // The character index at which the current line should start. Each line moves it on by its
  // length and 2 for the CR LF that SplitLines took out.
  std::size_t offset = 0;
  std::vector<std::wstring> okSeen;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(SendMessageW(memo, EM_LINEINDEX, i, 0), static_cast<LRESULT>(offset));
    ASSERT_EQ(SendMessageW(memo, EM_LINELENGTH, offset, 0), static_cast<LRESULT>(lines[i].size()));
    ASSERT_EQ(LineOf(memo, i), lines[i]);
    if (lines[i].starts_with(L"match : ")) okSeen.push_back(lines[i]);
    offset += lines[i].size() + 2;
  }
  EXPECT_EQ(okSeen, okLines) << "every OK file, in list order";
  EXPECT_GT(FirstVisibleLine(memo), 0);
  EXPECT_TRUE(EndInSight(memo)) << "the log followed the run to its end";

  Command(232);
  const std::vector<std::wstring> broken = SplitLines(MemoText());
  int blocks = 0;
  for (const std::wstring& line : broken) {
    if (line.starts_with(L"[BROKEN]")) ++blocks;
    // With the broken filter on, a line is a block's heading, one of its details indented by two
    // spaces, or blank. An OK line left in the view would fail here.
    EXPECT_TRUE(line.empty() || line.starts_with(L"[BROKEN]") || line.starts_with(L"  ")) << Narrow(line);
  }
  EXPECT_EQ(blocks, kFiles / 50);
  // Back to the full view: the text has to be rebuilt exactly as the live run left it.
  Command(234);
  EXPECT_EQ(MemoText(), text);
}

TEST_F(LogViewTest, TheViewFollowsAppendsUnlessTextIsSelected) {
  StartWindow();
  const HWND memo = mainWindow->resultMemo;
  AppendLines(300);
  ASSERT_TRUE(EndInSight(memo));

  // Scrolling moves the view and leaves the caret alone, so still nothing is selected when the
  // next line comes in.
  SendMessageW(memo, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(FirstVisibleLine(memo), 0);
  mainWindow->AppendLog(u"one more");
  EXPECT_TRUE(EndInSight(memo)) << "nothing selected: back to the end";
  DWORD start = 0, end = 0;
  SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // Start and end both lie at the text's length: an append with nothing selected leaves the caret
  // at the very end.
  EXPECT_EQ(start, static_cast<DWORD>(GetWindowTextLengthW(memo)));
  EXPECT_EQ(end, start);

  SendMessageW(memo, EM_SETSEL, 2, 9);
  SendMessageW(memo, WM_VSCROLL, SB_TOP, 0);
  mainWindow->AppendLog(u"while selected");
  EXPECT_EQ(FirstVisibleLine(memo), 0) << "a selection holds the view";
  SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 9u);
  // The held view does not hold back the text: the line was still appended at the end, and the
  // selected range did not move.
  EXPECT_TRUE(MemoText().ends_with(L"line n\r\none more\r\nwhile selected\r\n"));
}

TEST_F(LogViewTest, BarWheelAndLineScrollMoveTheView) {
  StartWindow();
  const HWND memo = mainWindow->resultMemo;
  AppendLines(300);
  constexpr LRESULT kLines = 2 + 300 + 1;  // the start-up lines, the appended ones and the empty last line
  ASSERT_EQ(SendMessageW(memo, EM_GETLINECOUNT, 0, 0), kLines);
  const LRESULT atEnd = FirstVisibleLine(memo);
  // Keeps the page-down case meaningful. A page is kLines - atEnd lines, at most 151 when atEnd is
  // above 151, so one page from the top lands short of the end and is not cut off there.
  ASSERT_GT(atEnd, kLines / 2);
  // The lines per notch are a user setting, so the expected position is worked out from it; 3
  // stays if the query fails.
  UINT wheelLines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &wheelLines, 0);
  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT firstVisible;
  };
  // The steps build on one another, each starting where the one before left the view, so their
  // order matters. With atEnd = 280 and 3 wheel lines, the top line goes 279, 276, 280, 270, 0, 0,
  // 23, 280.
  const Case cases[] = {
      {"line up", WM_VSCROLL, SB_LINEUP, 0, atEnd - 1},
      {"wheel up one notch", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0, atEnd - 1 - static_cast<LRESULT>(wheelLines)},
      {"EM_LINESCROLL back down past the end stops at the end", EM_LINESCROLL, 0, 1000, atEnd},
      {"EM_LINESCROLL up", EM_LINESCROLL, 0, -10, atEnd - 10},
      {"top", WM_VSCROLL, SB_TOP, 0, 0},
      {"up at the top stays", WM_VSCROLL, SB_LINEUP, 0, 0},
      {"page down: a page is the lines in sight", WM_VSCROLL, SB_PAGEDOWN, 0, kLines - atEnd},
      {"bottom", WM_VSCROLL, SB_BOTTOM, 0, atEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessageW(memo, c.message, c.wParam, c.lParam);
    EXPECT_EQ(FirstVisibleLine(memo), c.firstVisible);
  }
}

TEST_F(LogViewTest, TextSetAndReplacedAsInAnEditControl) {
  StartWindow();
  const HWND memo = mainWindow->resultMemo;
  SetWindowTextW(memo, L"ab\r\ncd");
  EXPECT_EQ(MemoText(), L"ab\r\ncd");
  EXPECT_EQ(SendMessageW(memo, EM_GETLINECOUNT, 0, 0), 2);
  // Positions count the CR and the LF as one character each, so 1 to 5 covers "b\r\nc" and leaves
  // "a" and "d" around it.
  SendMessageW(memo, EM_SETSEL, 1, 5);
  SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"X\r\nY"));
  EXPECT_EQ(MemoText(), L"aX\r\nYd");
  DWORD start = 0, end = 0;
  SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The insertion starts at 1 and is 4 characters long, hence 5.
  EXPECT_EQ(start, 5u) << "the caret after the inserted text";
  EXPECT_EQ(end, 5u);
  EXPECT_EQ(SendMessageW(memo, EM_LINEFROMCHAR, 4, 0), 1);
  wchar_t shortBuffer[3] = {};
  // The size of 3 includes the terminator, so 2 characters are copied and 2 is returned.
  EXPECT_EQ(SendMessageW(memo, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(shortBuffer)), 2);
  EXPECT_STREQ(shortBuffer, L"aX") << "cut to the buffer, terminated";
}

// What the view shows, read back from its pixels: the configured background
// under and beside the text, the text in another colour, and a selection in
// the system's highlight colour only while the view has the focus.
TEST_F(LogViewTest, PaintsInTheConfiguredColoursAndHighlightsTheSelectionWhileFocused) {
  // Written before the window starts so that it opens with these colours. One value has a leading
  // # and the other has none.
  folder.Write("Orvex_config_u.txt", "[default]\r\nMemoBgColor=#102030\r\nMemoTextColor=C0FFEE\r\n");
  StartWindow();
  const HWND memo = mainWindow->resultMemo;
  const COLORREF background = RGB(0x10, 0x20, 0x30);
  HDC context = GetDC(memo);
  // The view's own font is selected just to measure its line height, which sets how many pixel
  // rows are scanned.
  HGDIOBJ old = SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(memo, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics {};
  GetTextMetricsW(context, &metrics);
  SelectObject(context, old);
  RECT client {};
  GetClientRect(memo, &client);
  // Pixels of the first line's row that are not the background, and those in the highlight colour.
  const auto firstRow = [&] {
    // Paints at once, before the pixels are read; otherwise GetPixel could see what was drawn
    // before the last change of focus or selection.
    RedrawWindow(memo, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Both counts start at zero, as pair value-initialises its members. A highlighted pixel also
    // differs from the background and so goes into both.
    std::pair<int, int> counts;
    for (int y = 0; y < metrics.tmHeight; ++y) {
      for (int x = 0; x < 150; ++x) {
        const COLORREF pixel = GetPixel(context, x, y);
        if (pixel != background) ++counts.first;
        if (pixel == GetSysColor(COLOR_HIGHLIGHT)) ++counts.second;
      }
    }
    return counts;
  };
  const std::pair<int, int> plain = firstRow();
  EXPECT_GT(plain.first, 0) << "the text is drawn";
  EXPECT_EQ(plain.second, 0);
  // The log is only a few lines long here, so a point 3 pixels in from the bottom right corner
  // lies clear of the text.
  EXPECT_EQ(GetPixel(context, client.right - 3, client.bottom - 3), background) << "below the last line";

  SetFocus(memo);
  // 0 to -1 selects the whole text. The corner checked afterwards must stay background, since the
  // highlight belongs to the text and not to the empty area.
  SendMessageW(memo, EM_SETSEL, 0, -1);
  EXPECT_GT(firstRow().second, 0) << "the selection is highlighted";
  EXPECT_EQ(GetPixel(context, client.right - 3, client.bottom - 3), background);

  // The window hands its own focus to the log: the focus leaves the window.
  SetFocus(nullptr);
  // The selection itself was not dropped; only the focus has gone.
  EXPECT_EQ(firstRow().second, 0) << "without the focus the selection is not shown";
  ReleaseDC(memo, context);
}

}  // namespace
}  // namespace orvex::gui_test
