// The window as it opens: title, initial log, controls with their classes,
// styles, fonts and colours, menus with their texts and marks, the layout.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "app/frame/geometry.h"
#include "support/window_text.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

TEST_F(WindowTest, OpensWithTitleInitialLogAndEmptyStatus) {
  StartWindow();
  EXPECT_EQ(Title(), L"File Integrity Check");
  EXPECT_EQ(MemoText(), L"File Integrity Check Tool.\r\nSelect Start from the menu.\r\n");
  ASSERT_EQ(mainWindow->resultRecords.size(), 2u);
  // The opening lines are plain information and carry no result flag, so they do not count as a
  // checked file of any outcome.
  for (const app::ResultRecord& record : mainWindow->resultRecords) {
    EXPECT_TRUE(record.isInfo && !record.isOk && !record.isBroken && !record.isNotFound);
  }
  // With no array passed, the message just returns the number of parts.
  EXPECT_EQ(SendMessageW(mainWindow->statusBar, SB_GETPARTS, 0, 0), 2);
  EXPECT_EQ(StatusText(0), L"");
  EXPECT_EQ(StatusText(1), L"");
  EXPECT_TRUE(IsWindowVisible(mainWindow->window));
}

// The test program carries the program's resources. Read in this process:
// Wine does not answer class queries about another process's windows.
TEST_F(WindowTest, WindowClassCarriesTheProgramIcon) {
  StartWindow();
  const auto large = reinterpret_cast<HICON>(GetClassLongPtrW(mainWindow->window, GCLP_HICON));
  const auto small = reinterpret_cast<HICON>(GetClassLongPtrW(mainWindow->window, GCLP_HICONSM));
  ASSERT_NE(large, nullptr);
  ASSERT_NE(small, nullptr);
  ICONINFO info {};
  ASSERT_TRUE(GetIconInfo(small, &info));
  BITMAP bitmap {};
  // A monochrome icon has no colour bitmap. The mask serves instead, as its width is the icon's
  // too; only its height is doubled.
  GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  EXPECT_EQ(bitmap.bmWidth, 16);
  // GetIconInfo creates these bitmaps for the caller, who must delete them; the icon itself
  // belongs to the class and stays.
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
}

// "one,,three," gives three lines: the empty item between the commas is kept, while the closing
// comma adds no fourth. The table is written before the window starts because the texts are taken
// as it opens.
TEST_F(WindowTest, InitialLogIsCutAtCommasFromTheGuiTable) {
  folder.Write("Orvex_gui_u.txt", "ResultMemo.list=one,,three,\r\nMainForm.caption=Checker\r\n");
  StartWindow();
  EXPECT_EQ(MemoText(), L"one\r\n\r\nthree\r\n");
  EXPECT_EQ(mainWindow->resultRecords.size(), 3u);
  EXPECT_EQ(Title(), L"Checker");
}

// Each row names the bits a control must have; the comparison masks out the rest, so additional
// styles are allowed and a 0 for extended styles demands nothing.
TEST_F(WindowTest, ControlsHaveTheirClassesStylesAndIds) {
  StartWindow();
  struct Case {
    const char* name;
    HWND control;
    const wchar_t* className;
    LONG styles;
    LONG extendedStyles;
    int id;
  };
  const app::MainWindow& w = *mainWindow;
  const Case cases[] = {
      {"memo", w.resultMemo, L"Edit",
       WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
           ES_READONLY,
       WS_EX_CLIENTEDGE, 301},
      {"status bar", w.statusBar, L"msctls_statusbar32", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 302},
      {"label", w.progressLabel, L"Static", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 304},
      {"file bar", w.fileProgressBar, L"msctls_progress32", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 0, 303},
      {"total bar", w.totalProgressBar, L"msctls_progress32", WS_CHILD | WS_VISIBLE | PBS_SMOOTH, 0, 304},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.control, nullptr);
    EXPECT_EQ(GetParent(c.control), w.window);
    // Window class names are case-insensitive, so the spelling a control reports may differ from
    // the row's.
    EXPECT_EQ(_wcsicmp(ClassName(c.control).c_str(), c.className), 0) << Narrow(ClassName(c.control));
    EXPECT_EQ(GetWindowLongW(c.control, GWL_STYLE) & c.styles, c.styles);
    EXPECT_EQ(GetWindowLongW(c.control, GWL_EXSTYLE) & c.extendedStyles, c.extendedStyles);
    EXPECT_EQ(GetDlgCtrlID(c.control), c.id);
  }
  // 33,554,432 characters, far above an edit control's default limit, so that a long log is not
  // cut off.
  EXPECT_EQ(SendMessageW(w.resultMemo, EM_GETLIMITTEXT, 0, 0), 0x2000000);
}

TEST_F(WindowTest, ProgressBarsCountThousandthsInGreenOnButtonFace) {
  StartWindow();
  for (HWND bar : {mainWindow->fileProgressBar, mainWindow->totalProgressBar}) {
    PBRANGE range {};
    // FALSE only selects which limit is returned; the structure receives both.
    SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 1000);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
    // COLORREF keeps red in the lowest byte: 0x50C800 is blue 0x50, green 0xC8, red 0.
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(bar, PBM_GETBARCOLOR, 0, 0)), 0x50C800u);
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(bar, PBM_GETBKCOLOR, 0, 0)), GetSysColor(COLOR_BTNFACE));
  }
}

// A control that uses the system font answers null; the result is then all zeros, with an empty
// face name and height 0.
LOGFONTW FontOf(HWND control) {
  LOGFONTW font {};
  const auto handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  if (handle != nullptr) GetObjectW(handle, sizeof font, &font);
  return font;
}

// Every row writes its configuration first and then opens a fresh window, since the font is
// checked as set up at opening. The logical font read back holds what was asked for, even where
// the system draws with a substitute face.
TEST_F(WindowTest, MemoFontFollowsTheUserConfiguration) {
  struct Case {
    const char* name;
    std::string config;
    std::wstring face;
    // Negative heights measure the character without its internal leading, so a configured size of
    // 20 becomes -20.
    LONG height;
  };
  // A LOGFONT face name has room for 32 units, the last for the terminator: of the 36 characters
  // in the third row, 26 letters and 5 digits remain.
  const Case cases[] = {
      {"defaults", "", L"ＭＳ ゴシック", -14},
      {"configured", "[default]\r\nFontName=Courier New\r\nFontSize=20\r\n", L"Courier New", -20},
      {"name over 31 characters is cut to 31",
       "[default]\r\nFontName=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\r\n", L"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", -14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write("Orvex_config_u.txt", c.config);
    StartWindow();
    const LOGFONTW font = FontOf(mainWindow->resultMemo);
    EXPECT_EQ(std::wstring(font.lfFaceName), c.face);
    EXPECT_EQ(font.lfHeight, c.height);
    EXPECT_EQ(font.lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(font.lfPitchAndFamily, FIXED_PITCH | FF_MODERN);
    // The old window must be gone, and its leftover messages handled, before the next row starts
    // another one.
    mainWindow.reset();
    Pump();
  }
}

TEST_F(WindowTest, LabelUsesTheStatusFont) {
  StartWindow();
  NONCLIENTMETRICSW metrics {};
  // Windows checks the structure's size first, and the call fails if it is not set.
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  const LOGFONTW font = FontOf(mainWindow->progressLabel);
  EXPECT_EQ(std::wstring(font.lfFaceName), std::wstring(metrics.lfStatusFont.lfFaceName));
  EXPECT_EQ(font.lfHeight, metrics.lfStatusFont.lfHeight);
}

// Positions count separators as well, which is why Exit stands at 3 behind the separator at 2.
struct MenuRow {
  int popup;
  int position;
  UINT command;  // 0: separator
  const wchar_t* text;
};

// The pop-up numbers follow the menu bar from left to right, 0 for File to 4 for Help. The rows
// must match the item counts tested below: 4 + 2 + 4 + 9 + 1 = 21 - 1 rows, one for each item.
const MenuRow kDefaultMenu[] = {
    {0, 0, 201, L"Start"}, {0, 1, 202, L"Cancel"}, {0, 2, 0, L""}, {0, 3, 203, L"Exit"},
    {1, 0, 211, L"Copy result to clipboard"}, {1, 1, 212, L"Save result to file..."},
    {2, 0, 234, L"Show All"}, {2, 1, 231, L"Show OK only"}, {2, 2, 232, L"Show Broken only"},
    {2, 3, 233, L"Show Not Found only"},
    {3, 0, 230, L"Make hashed list"}, {3, 1, 244, L"Repair broken files..."}, {3, 2, 245, L"Quick check"},
    {3, 3, 240, L"Start Watch"}, {3, 4, 241, L"Stop Watch"}, {3, 5, 0, L""}, {3, 6, 242, L"Compare with previous"},
    {3, 7, 0, L""}, {3, 8, 243, L"Settings..."},
    {4, 0, 221, L"Version info..."},
};

TEST_F(WindowTest, MenusShowTheirDefaultTextsIdsAndMarks) {
  StartWindow();
  ASSERT_EQ(GetMenu(mainWindow->window), mainWindow->menuBar);
  const wchar_t* popups[] = {L"File", L"Edit", L"View", L"Tools", L"Help"};
  ASSERT_EQ(GetMenuItemCount(mainWindow->menuBar), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(MenuTextAt(mainWindow->menuBar, i), popups[i]);
  // Separators are included. Checking the counts catches an additional item that the row table
  // would not mention.
  const int counts[] = {4, 2, 4, 9, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(GetMenuItemCount(Popup(i)), counts[i]) << "pop-up " << i;
  for (const MenuRow& row : kDefaultMenu) {
    SCOPED_TRACE(Narrow(row.text));
    const HMENU popup = Popup(row.popup);
    if (row.command == 0) {
      // A separator has no command of its own to look up, so it is found by position.
      EXPECT_NE(GetMenuState(popup, static_cast<UINT>(row.position), MF_BYPOSITION) & MF_SEPARATOR, 0u);
      continue;
    }
    EXPECT_EQ(GetMenuItemID(popup, row.position), row.command);
    EXPECT_EQ(MenuTextAt(popup, row.position), row.text);
    // Looked up by command here, which also shows that the id leads to the item within its own
    // pop-up.
    const UINT state = GetMenuState(popup, row.command, MF_BYCOMMAND);
    EXPECT_EQ((state & MF_GRAYED) != 0, row.command == 202) << "only Cancel starts grayed";
    EXPECT_EQ((state & MF_CHECKED) != 0, row.command == 234) << "only Show All starts checked";
  }
}

TEST_F(WindowTest, MenusTakeTheirTextsFromTheGuiTable) {
  // The caption in the [jp] section wins over the one for the same key above it, so the File menu
  // shows the Japanese text.
  folder.Write("Orvex_gui_u.txt",
               "NFileMenu.caption=File\r\n[jp]\r\nNFileMenu.caption=ファイル(&F)\r\n"
               "NStartMenu.caption=開始\r\nNAboutMenu.caption=バージョン情報...\r\n");
  StartWindow();
  EXPECT_EQ(MenuTextAt(mainWindow->menuBar, 0), L"ファイル(&F)");
  EXPECT_EQ(MenuItemText(Popup(0), 201), L"開始");
  EXPECT_EQ(MenuItemText(Popup(4), 221), L"バージョン情報...");
  EXPECT_EQ(MenuItemText(Popup(0), 202), L"Cancel") << "a key the table lacks keeps its default";
}

// GetWindowRect answers in screen coordinates. The rectangle is mapped as two points, giving the
// same edges relative to the parent's client area, where the layout boxes are measured.
RECT ClientRectOf(HWND control, HWND parent) {
  RECT rect {};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void ExpectAt(HWND control, HWND parent, const app::Box& box) {
  const RECT rect = ClientRectOf(control, parent);
  EXPECT_EQ(rect.left, box.x);
  EXPECT_EQ(rect.top, box.y);
  EXPECT_EQ(rect.right - rect.left, box.width);
  EXPECT_EQ(rect.bottom - rect.top, box.height);
}

TEST_F(WindowTest, ControlsStackUpFromTheStatusBarAtEverySize) {
  StartWindow();
  // These are outer sizes, frame and menu included, so the client area is read back after each
  // change. The second is the smallest size the window allows when dragged.
  const SIZE sizes[] = {{700, 500}, {500, 300}, {1100, 800}};
  for (const SIZE& size : sizes) {
    SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
    SetWindowPos(mainWindow->window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    RECT client {};
    GetClientRect(mainWindow->window, &client);
    const RECT status = ClientRectOf(mainWindow->statusBar, mainWindow->window);
    EXPECT_EQ(status.bottom, client.bottom) << "the status bar docks at the bottom";
    const RECT label = ClientRectOf(mainWindow->progressLabel, mainWindow->window);
    // The status bar and label heights are measured, not fixed, as they depend on fonts. The
    // expected boxes come from the same layout function, so this checks that the window applies
    // the layout, not the function's own numbers.
    const app::ControlLayout layout =
        app::LayoutFor(client.right, client.bottom, status.bottom - status.top, label.bottom - label.top);
    ExpectAt(mainWindow->totalProgressBar, mainWindow->window, layout.totalBar);
    ExpectAt(mainWindow->fileProgressBar, mainWindow->window, layout.fileBar);
    ExpectAt(mainWindow->progressLabel, mainWindow->window, layout.label);
    ExpectAt(mainWindow->resultMemo, mainWindow->window, layout.memo);
    EXPECT_GT(layout.memo.height, 0);
    int edges[2] = {};
    SendMessageW(mainWindow->statusBar, SB_GETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    // The first part ends 200 pixels before the right edge: a client width of 600 gives 400. The
    // -1 lets the last part run to the edge.
    EXPECT_EQ(edges[0], client.right - 200);
    EXPECT_EQ(edges[1], -1);
  }
}

TEST_F(WindowTest, LabelIsOneLineOfItsFontHigh) {
  StartWindow();
  HDC context = GetDC(mainWindow->window);
  // Text metrics describe the font selected into the context, so the label's font goes in first.
  // The old one is put back before release, since a font should not be deleted while selected.
  HGDIOBJ old = SelectObject(context, mainWindow->labelFont.get());
  TEXTMETRICW metrics {};
  GetTextMetricsW(context, &metrics);
  SelectObject(context, old);
  ReleaseDC(mainWindow->window, context);
  const RECT label = ClientRectOf(mainWindow->progressLabel, mainWindow->window);
  EXPECT_EQ(label.bottom - label.top, metrics.tmHeight + 2);
}

TEST_F(WindowTest, MinimumTrackingSizeIs500By300) {
  StartWindow();
  // Zeroed beforehand, so the limits found afterwards were filled in by the window.
  MINMAXINFO info {};
  EXPECT_EQ(SendMessageW(mainWindow->window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.ptMinTrackSize.x, 500);
  EXPECT_EQ(info.ptMinTrackSize.y, 300);
}

TEST_F(WindowTest, MemoAndLabelAnswerTheColourMessages) {
  // One colour is written with the # and one without; both forms must be read, as red, green,
  // blue.
  folder.Write("Orvex_config_u.txt", "[default]\r\nMemoBgColor=#102030\r\nMemoTextColor=C0FFEE\r\n");
  StartWindow();
  // A memory context takes the place of the one a control would pass; the window sets its colours
  // there and they can be read back.
  HDC context = CreateCompatibleDC(nullptr);
  // A read-only edit control asks for its colours with the static message, not the edit one, so
  // the memo has to get the same answer to both.
  for (const UINT message : {UINT {WM_CTLCOLOREDIT}, UINT {WM_CTLCOLORSTATIC}}) {
    SCOPED_TRACE(message);
    const auto memoBrush = SendMessageW(mainWindow->window, message, reinterpret_cast<WPARAM>(context),
                                        reinterpret_cast<LPARAM>(mainWindow->resultMemo));
    // The reply is the background brush. It must be the window's own long-lived one, because the
    // control goes on painting with it after the message returns.
    EXPECT_EQ(memoBrush, reinterpret_cast<LRESULT>(mainWindow->memoBrush.get()));
    EXPECT_EQ(GetBkColor(context), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(GetTextColor(context), RGB(0xC0, 0xFF, 0xEE));
    LOGBRUSH brush {};
    GetObjectW(mainWindow->memoBrush.get(), sizeof brush, &brush);
    EXPECT_EQ(brush.lbColor, RGB(0x10, 0x20, 0x30));

    const auto labelBrush = SendMessageW(mainWindow->window, message, reinterpret_cast<WPARAM>(context),
                                         reinterpret_cast<LPARAM>(mainWindow->progressLabel));
    EXPECT_EQ(labelBrush, reinterpret_cast<LRESULT>(mainWindow->labelBrush.get()));
    EXPECT_EQ(GetBkColor(context), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetTextColor(context), GetSysColor(COLOR_BTNTEXT));

    // A control other than the memo and the label must get neither brush.
    const auto other = SendMessageW(mainWindow->window, message, reinterpret_cast<WPARAM>(context),
                                    reinterpret_cast<LPARAM>(mainWindow->statusBar));
    EXPECT_NE(other, memoBrush);
    EXPECT_NE(other, labelBrush);
  }
  DeleteDC(context);
}

TEST_F(WindowTest, CommandsOutsideTheTableDoNothing) {
  StartWindow();
  const std::wstring before = MemoText();
  // 200 and 204 lie either side of the File commands, 246 follows the last Tools command, and 301
  // is the memo's control id, not a menu item.
  for (UINT command : {204u, 200u, 246u, 301u}) {
    EXPECT_EQ(Command(command), 0);
  }
  // Sending the command directly bypasses the grayed menu item, so the handler itself must cope
  // with there being no run to cancel.
  EXPECT_EQ(Command(202), 0) << "Cancel with no run";
  EXPECT_EQ(MemoText(), before);
  EXPECT_EQ(Title(), L"File Integrity Check");
  EXPECT_TRUE(IsWindow(mainWindow->window));
}

}  // namespace
}  // namespace orvex::gui_test
