// The window at a display scale: run once per DPI (96, 120, 144, 192), each
// in a Wine prefix of its own whose LogPixels is that DPI (ORVEX_GUI_DPI
// tells which). Every pixel figure is a 96-DPI figure scaled as
// MulDiv(figure, dpi, 96); rectangles are checked within a pixel of it.
//
// Wine 8 reads the manifest's per-monitor awareness and answers
// GetDpiForWindow, SystemParametersInfoForDpi, GetSystemMetricsForDpi and
// LoadIconWithScaleDown as Windows does. Where it differs, the tests allow for it:
// - Wine has one DPI for all monitors and never changes it while a program
//   runs, so it sends no WM_DPICHANGED: the test sends the message itself, as
//   Windows does when the window moves to a monitor of another scale.
// - A screenshot of the test's own window shows only the desktop, so the
//   screenshot is of Orvex.exe started as a second process.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/frame/geometry.h"
#include "config/app_ini.h"
#include "support/program_process.h"
#include "support/screenshot.h"
#include "support/window_text.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

UINT ExpectedDpi() {
  const char* value = std::getenv("ORVEX_GUI_DPI");
  return value != nullptr && *value != '\0' ? static_cast<UINT>(std::atoi(value)) : 96;
}

int At(int figure, UINT dpi) { return MulDiv(figure, static_cast<int>(dpi), 96); }

RECT RectIn(HWND control, HWND parent) {
  RECT rect {};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

LOGFONTW FontOf(HWND control) {
  LOGFONTW font {};
  const auto handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  if (handle != nullptr) GetObjectW(handle, sizeof font, &font);
  return font;
}

// The extent of `text` in the font that `control` draws with.
SIZE TextExtent(HWND control, const std::wstring& text) {
  HDC context = GetDC(control);
  HGDIOBJ old = SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size {};
  GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(context, old);
  ReleaseDC(control, context);
  return size;
}

int IconWidth(HICON icon) {
  ICONINFO info {};
  if (icon == nullptr || !GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap {};
  GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

class DpiTest : public WindowTest {
 protected:
  // The window sized to `width` x `height` at 96 DPI, scaled to `dpi`.
  void SizeTo(int width, int height, UINT dpi) {
    SetWindowPos(mainWindow->window, nullptr, 0, 0, At(width, dpi), At(height, dpi), SWP_NOMOVE | SWP_NOZORDER);
    Pump();
  }

  // Bars, label, memo and status parts where the scaled figures put them.
  void ExpectLayoutAt(UINT dpi) {
    const app::MainWindow& w = *mainWindow;
    RECT client {};
    GetClientRect(w.window, &client);
    const RECT status = RectIn(w.statusBar, w.window);
    const RECT total = RectIn(w.totalProgressBar, w.window);
    const RECT file = RectIn(w.fileProgressBar, w.window);
    const RECT label = RectIn(w.progressLabel, w.window);
    const RECT memo = RectIn(w.resultMemo, w.window);
    for (const RECT& bar : {total, file}) {
      EXPECT_NEAR(bar.bottom - bar.top, At(14, dpi), 1) << "bar height";
      EXPECT_NEAR(bar.left, At(2, dpi), 1) << "left margin";
      EXPECT_NEAR(client.right - bar.right, At(2, dpi), 1) << "right margin";
    }
    EXPECT_NEAR(status.top - total.bottom, At(2, dpi), 1) << "gap above the status bar";
    EXPECT_NEAR(total.top - file.bottom, At(2, dpi), 1) << "gap between the bars";
    EXPECT_NEAR(file.top - label.bottom, At(1, dpi), 1) << "gap under the label";
    EXPECT_NEAR(label.top - memo.bottom, At(2, dpi), 1) << "gap above the label";
    EXPECT_EQ(memo.top, 0);
    EXPECT_EQ(memo.right - memo.left, client.right);

    HDC context = GetDC(w.window);
    HGDIOBJ old = SelectObject(context, w.labelFont.get());
    TEXTMETRICW metrics {};
    GetTextMetricsW(context, &metrics);
    SelectObject(context, old);
    ReleaseDC(w.window, context);
    EXPECT_NEAR(label.bottom - label.top, metrics.tmHeight + At(2, dpi), 1) << "the label's line height";

    int edges[2] = {};
    SendMessageW(w.statusBar, SB_GETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    EXPECT_NEAR(client.right - edges[0], At(200, dpi), 1) << "the status bar's second part";
    EXPECT_EQ(edges[1], -1);
  }

  // The memo font, the label's status font and the window's icons at `dpi`.
  void ExpectFontsAndIconsAt(UINT dpi) {
    EXPECT_EQ(FontOf(mainWindow->resultMemo).lfHeight, -At(14, dpi)) << "FontSize 14 at " << dpi;
    NONCLIENTMETRICSW metrics {};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi));
    const LOGFONTW label = FontOf(mainWindow->progressLabel);
    EXPECT_EQ(label.lfHeight, metrics.lfStatusFont.lfHeight);
    EXPECT_EQ(std::wstring(label.lfFaceName), std::wstring(metrics.lfStatusFont.lfFaceName));
    const auto small = reinterpret_cast<HICON>(SendMessageW(mainWindow->window, WM_GETICON, ICON_SMALL, 0));
    const auto large = reinterpret_cast<HICON>(SendMessageW(mainWindow->window, WM_GETICON, ICON_BIG, 0));
    EXPECT_EQ(IconWidth(small), GetSystemMetricsForDpi(SM_CXSMICON, dpi));
    EXPECT_EQ(IconWidth(large), GetSystemMetricsForDpi(SM_CXICON, dpi));
  }
};

TEST_F(DpiTest, WindowScalesItsFiguresToTheDisplayDpi) {
  const UINT dpi = ExpectedDpi();
  StartWindow();
  ASSERT_EQ(GetDpiForWindow(mainWindow->window), dpi) << "the prefix's LogPixels, seen by an aware window";
  EXPECT_EQ(mainWindow->dpi, dpi);
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(mainWindow->window)),
            DPI_AWARENESS_PER_MONITOR_AWARE)
      << "the manifest's per-monitor awareness";
  ExpectFontsAndIconsAt(dpi);
  for (const SIZE size : {SIZE {600, 400}, SIZE {500, 300}}) {
    SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
    SizeTo(size.cx, size.cy, dpi);
    ExpectLayoutAt(dpi);
  }
  MINMAXINFO info {};
  SendMessageW(mainWindow->window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, At(500, dpi));
  EXPECT_EQ(info.ptMinTrackSize.y, At(300, dpi));
}

// What the label and the status parts show during a run fits them whole at
// the smallest window: one line high, and the byte count within its part.
TEST_F(DpiTest, LabelAndStatusPartsFitTheirTexts) {
  const UINT dpi = ExpectedDpi();
  StartWindow();
  SizeTo(500, 300, dpi);
  const std::wstring label = L"16106/16106 : data\\textures\\terrain_01.pak : 1048576KB/1048576KB";
  SetWindowTextW(mainWindow->progressLabel, label.c_str());
  const RECT labelRect = RectIn(mainWindow->progressLabel, mainWindow->window);
  const SIZE labelText = TextExtent(mainWindow->progressLabel, label);
  EXPECT_LE(labelText.cy, labelRect.bottom - labelRect.top) << "one line of the label's font";
  EXPECT_LE(labelText.cx, labelRect.right - labelRect.left) << "the label at the minimum width";

  const std::wstring bytes = L"1073741824 / 1073741824KB";
  SendMessageW(mainWindow->statusBar, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(bytes.c_str()));
  RECT part {};
  SendMessageW(mainWindow->statusBar, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part));
  const SIZE partText = TextExtent(mainWindow->statusBar, bytes);
  EXPECT_LE(partText.cx, part.right - part.left) << "the byte count in the second part";
  EXPECT_LE(partText.cy, part.bottom - part.top);
}

// Moving to a monitor of another scale: the window takes the suggested
// rectangle and scales again; the log keeps its text, selection and view.
TEST_F(DpiTest, DpiChangeScalesAgainAndKeepsTheLog) {
  const UINT dpi = ExpectedDpi();
  StartWindow();
  std::wstring lines;
  for (int i = 0; i < 300; ++i) lines += L"line " + std::to_wstring(i) + L"\r\n";
  SetWindowTextW(mainWindow->resultMemo, lines.c_str());
  SendMessageW(mainWindow->resultMemo, EM_SETSEL, 40, 95);
  SendMessageW(mainWindow->resultMemo, EM_LINESCROLL, 0, 120);
  Pump();
  const LRESULT firstLine = SendMessageW(mainWindow->resultMemo, EM_GETFIRSTVISIBLELINE, 0, 0);
  ASSERT_GT(firstLine, 0);

  const UINT newDpi = dpi == 192 ? 120 : dpi + 48;
  const RECT suggested {40, 30, 40 + At(600, newDpi), 30 + At(400, newDpi)};
  SendMessageW(mainWindow->window, WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi),
               reinterpret_cast<LPARAM>(&suggested));
  Pump();

  RECT window {};
  GetWindowRect(mainWindow->window, &window);
  EXPECT_EQ(window.left, suggested.left);
  EXPECT_EQ(window.top, suggested.top);
  EXPECT_EQ(window.right, suggested.right);
  EXPECT_EQ(window.bottom, suggested.bottom);
  EXPECT_EQ(mainWindow->dpi, newDpi);
  EXPECT_EQ(FontOf(mainWindow->resultMemo).lfHeight, -At(14, newDpi));
  NONCLIENTMETRICSW metrics {};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, newDpi));
  EXPECT_EQ(FontOf(mainWindow->progressLabel).lfHeight, metrics.lfStatusFont.lfHeight);
  EXPECT_EQ(FontOf(mainWindow->statusBar).lfHeight, metrics.lfStatusFont.lfHeight) << "the status bar's too";
  ExpectLayoutAt(newDpi);
  MINMAXINFO info {};
  SendMessageW(mainWindow->window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, At(500, newDpi));

  EXPECT_EQ(WindowText(mainWindow->resultMemo), lines);
  DWORD start = 0, end = 0;
  SendMessageW(mainWindow->resultMemo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 40u);
  EXPECT_EQ(end, 95u);
  EXPECT_EQ(SendMessageW(mainWindow->resultMemo, EM_GETFIRSTVISIBLELINE, 0, 0), firstLine);
}

// Orvex.dat keeps the size at 100 %: 600 x 400 opens as 600 x 400 scaled to
// the display, and a window made 620 x 420 at that scale is stored as
// 620 x 420, whatever the scale. (Sizes that fit the display at 192 DPI.)
TEST_F(DpiTest, OrvexDatKeepsTheSizeAtOneHundredPercent) {
  const UINT dpi = ExpectedDpi();
  folder.Write("Orvex.dat", "[Window]\r\nX=20\r\nY=30\r\nWidth=600\r\nHeight=400\r\n");
  StartWindow();
  RECT rect {};
  GetWindowRect(mainWindow->window, &rect);
  EXPECT_EQ(rect.left, 20);
  EXPECT_EQ(rect.top, 30);
  EXPECT_EQ(rect.right - rect.left, At(600, dpi));
  EXPECT_EQ(rect.bottom - rect.top, At(400, dpi));
  SetWindowPos(mainWindow->window, nullptr, 0, 0, At(620, dpi), At(420, dpi), SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  EXPECT_EQ(SendMessageW(mainWindow->window, WM_CLOSE, 0, 0), 0);
  config::AppIni ini;
  ini.iniPath = folder.Join("Orvex.dat");
  config::ReadAppIni(ini);
  EXPECT_EQ(ini.x, 20);
  EXPECT_EQ(ini.y, 30);
  EXPECT_EQ(ini.width, 620);
  EXPECT_EQ(ini.height, 420);
}

// The real Orvex.exe, started as a user starts it: its own manifest makes it
// aware of the scale, so it opens at its Orvex.dat size scaled, and what it
// shows is saved as a screenshot (window-at-DPI-dpi.png in the test results).
// Under Wine a screenshot of the test's own window shows only the desktop, so
// it is another process's.
TEST_F(DpiTest, OrvexExeOpensScaledAndIsPhotographed) {
  const UINT dpi = ExpectedDpi();
  const char* program = std::getenv("ORVEX_EXE");
  ASSERT_NE(program, nullptr) << "ORVEX_EXE names no program";
  const std::wstring exe = (folder.Path() / "Orvex.exe").wstring();
  std::filesystem::copy_file(std::filesystem::path(WideFromUtf8(program)), exe);
  // 600 x 400 at 100 %: at 192 DPI the window still fits the 1280 x 1024 display.
  folder.Write("Orvex.dat", "[Window]\r\nX=0\r\nY=0\r\nWidth=600\r\nHeight=400\r\n");
  folder.Write("data/a.pak", "abc");
  WriteList("Orvex_filelist.qpk", {{"data/a.pak", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}});
  RunningProgram orvex = StartProgram(exe, L"\"" + folder.Path().wstring() + L"\\Orvex_filelist.qpk\"",
                                      folder.Path().wstring());
  ASSERT_TRUE(orvex.Started());
  const HWND window = orvex.WaitForWindow(60000);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return WindowText(window).ends_with(L" - OK"); })) << Narrow(WindowText(window));
  RECT rect {};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.right - rect.left, At(600, dpi));
  EXPECT_EQ(rect.bottom - rect.top, At(400, dpi));
  const char* shots = std::getenv("ORVEX_GUI_SHOTS");
  if (shots != nullptr && *shots != '\0') {
    // A display that shows only the desktop makes a PNG of a few hundred
    // bytes: Wine may show a new program's window some seconds late, and
    // the screenshot tool may still be writing when Wine says it ended.
    const std::string shot = std::string(shots) + "/window-at-" + std::to_string(dpi) + "-dpi.png";
    for (int attempt = 0; attempt < 20; ++attempt) {
      ASSERT_TRUE(SaveScreenshot(shot));
      (void)PumpUntil([] { return false; }, 1000);
      std::error_code error;
      const std::uintmax_t size = std::filesystem::file_size("Z:" + shot, error);
      if (!error && size > 4096) break;
    }
  }
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(orvex.WaitForExit(60000), 0u);
}

}  // namespace
}  // namespace orvex::gui_test
