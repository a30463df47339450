// The five child controls: creation with their styles, fonts and colours,
// the layout on every resize, and the colour messages.
#include <windows.h>

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>

#include "app/frame/dpi.h"
#include "app/frame/geometry.h"
#include "app/log/log_view.h"
#include "app/main_window.h"
#include "app/frame/window_messages.h"

namespace orvex::app {
namespace {

// Builds the child controls once, then keeps their fonts, colours and places in step with the
// window's DPI and size. CreateControls reads the DPI first, since the icons and fonts it makes
// next are scaled by it, and ends with a first layout. A later DPI change goes through
// OnDpiChanged, which repeats the font, icon and layout steps on the same controls. LayoutControls
// measures the status bar and the label font and leaves the arithmetic to LayoutFor. Controls only
// borrow font handles, so the window keeps each font in a member while it is in use.
constexpr int kProgressRange = 1000;  // the bars count in thousandths

// The control starts with an empty rectangle and gets its place from LayoutControls. For a child
// window the menu argument carries the control's id, hence the cast.
HWND CreateChild(const wchar_t* className, DWORD style, DWORD extendedStyle, int id, HWND parent,
                 HINSTANCE instance) {
  return CreateWindowExW(extendedStyle, className, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

HFONT CreateMemoFont(const config::UserConfig& userConfig, UINT dpi) {
  LOGFONTW font {};
  // A negative height asks for the height of the characters rather than of their cells: a fontSize
  // of 12 at 144 DPI gives -18.
  font.lfHeight = -ScaleToDpi(userConfig.fontSize, dpi);
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  const std::u16string_view face = FaceNameFor(userConfig.fontName);
  // FaceNameFor returns at most 31 characters and lfFaceName holds 32, so the last element keeps
  // the null that the zeroed structure put there.
  std::copy(face.begin(), face.end(), font.lfFaceName);
  return CreateFontIndirectW(&font);
}

HFONT CreateStatusFont(UINT dpi) {
  LOGFONTW font {};
  return StatusFontAtDpi(dpi, font) ? CreateFontIndirectW(&font) : nullptr;
}


// A null font is skipped because WM_SETFONT with null would switch the control to the system font.
void SetFont(HWND control, HFONT font) {
  if (font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

HWND CreateProgressBar(int id, HWND parent, HINSTANCE instance) {
  HWND bar = CreateChild(PROGRESS_CLASSW, PBS_SMOOTH, 0, id, parent, instance);
  SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, kProgressRange));
  SendMessageW(bar, PBM_SETPOS, 0, 0);
  // Themed bars ignore colours.
  SetWindowTheme(bar, L" ", L" ");
  SendMessageW(bar, PBM_SETBARCOLOR, 0, kBarGreen);
  SendMessageW(bar, PBM_SETBKCOLOR, 0, GetSysColor(COLOR_BTNFACE));
  return bar;
}

// A null control is passed over, so a layout can run while some of the controls do not exist.
void Place(HWND control, const Box& box, UINT flags) {
  if (control != nullptr) SetWindowPos(control, nullptr, box.x, box.y, box.width, box.height, flags);
}

}  // namespace

void MainWindow::CreateControls() {
  dpi = WindowDpi(window);
  SetIconsForDpi();
  memoFont.reset(CreateMemoFont(userConfig, dpi));
  resultMemo = CreateLogView(window, kResultMemoId,
                             WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                                 ES_READONLY,
                             WS_EX_CLIENTEDGE, instance);
  SetFont(resultMemo, memoFont.get());
  SendMessageW(resultMemo, EM_SETLIMITTEXT, kMemoTextLimit, 0);
  WriteInitialLog();

  statusBar = CreateChild(STATUSCLASSNAMEW, SBARS_SIZEGRIP, 0, kStatusBarId, window, instance);
  // A provisional split: the layout at the end replaces 500 with an edge worked out from the
  // client width. The edge -1 runs the last part to the end of the bar.
  int partEdges[2] = {500, -1};
  SendMessageW(statusBar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(partEdges));

  labelFont.reset(CreateStatusFont(dpi));
  progressLabel = CreateChild(WC_STATICW, SS_NOPREFIX, 0, kProgressLabelId, window, instance);
  SetFont(progressLabel, labelFont.get());

  fileProgressBar = CreateProgressBar(kFileProgressBarId, window, instance);
  totalProgressBar = CreateProgressBar(kTotalProgressBarId, window, instance);
  ResetProgressBars();

  // The menu bar takes its height from the client area, so it is attached before the client size
  // is read.
  CreateMenus();
  RECT client {};
  GetClientRect(window, &client);
  LayoutControls(client.right - client.left, client.bottom - client.top);
}

void MainWindow::SetFontsForDpi() {
  // The new font reaches the control before the old one is released, so the control is not left
  // with a deleted font. When creation fails, the old font stays in use.
  UniqueFont memo(CreateMemoFont(userConfig, dpi));
  if (memo) {
    SetFont(resultMemo, memo.get());
    memoFont = std::move(memo);
  }
  UniqueFont label(CreateStatusFont(dpi));
  if (label) {
    SetFont(progressLabel, label.get());
    // The status bar made its own font at the old DPI; it takes the same
    // status font as the label for the new one.
    SetFont(statusBar, label.get());
    // Both the label and the status bar have the new handle by now, so the old font can go.
    labelFont = std::move(label);
  }
}

void MainWindow::SetIconsForDpi() {
  smallIcon.reset(LoadIconAtSize(instance, kIconResource, SystemMetricAtDpi(SM_CXSMICON, dpi)));
  largeIcon.reset(LoadIconAtSize(instance, kIconResource, SystemMetricAtDpi(SM_CXICON, dpi)));
  // Without an icon of its own the window shows its class's.
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon.get()));
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(largeIcon.get()));
}

void MainWindow::OnDpiChanged(UINT newDpi, const RECT& suggested) {
  // A DPI of 0 would scale every size to 0, so it is taken as 96.
  dpi = newDpi != 0 ? newDpi : kBaseDpi;
  // The fonts come before the resize, so that any layout it sets off already measures the new
  // label font.
  SetFontsForDpi();
  SetIconsForDpi();
  SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // The size may be the same while the bars and gaps are not.
  RECT client {};
  GetClientRect(window, &client);
  LayoutControls(client.right - client.left, client.bottom - client.top);
}

void MainWindow::OnGetMinMaxInfo(MINMAXINFO& info) const {
  // Windows expects this limit in the window's own pixels: at 144 DPI, 500 by 300 becomes 750 by
  // 450.
  info.ptMinTrackSize = {ScaleToDpi(kMinWindowWidth, dpi), ScaleToDpi(kMinWindowHeight, dpi)};
}

void MainWindow::LayoutControls(int width, int height) {
  int statusHeight = 0;
  if (statusBar != nullptr) {
    // A status bar works out its own place and size when it gets WM_SIZE, whatever the figures
    // sent, so it is told first and measured afterwards.
    SendMessageW(statusBar, WM_SIZE, 0, 0);
    RECT bar {};
    GetWindowRect(statusBar, &bar);
    statusHeight = bar.bottom - bar.top;
  }
  int lineHeight = ScaleToDpi(kDefaultLineHeight, dpi);
  if (labelFont) {
    HDC context = GetDC(window);
    // The font is measured in a borrowed device context. The old object is selected back before
    // the release, as a font still selected into a context must not be deleted.
    HGDIOBJ old = SelectObject(context, labelFont.get());
    TEXTMETRICW metrics {};
    // When the metrics cannot be read, the scaled default height set above stays.
    if (GetTextMetricsW(context, &metrics)) lineHeight = metrics.tmHeight + ScaleToDpi(kLineSpacing, dpi);
    SelectObject(context, old);
    ReleaseDC(window, context);
  }
  const ControlLayout layout = LayoutFor(width, height, statusHeight, lineHeight, dpi);
  if (statusBar != nullptr) {
    int partEdges[2] = {layout.statusPartEdge, -1};
    SendMessageW(statusBar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(partEdges));
  }
  constexpr UINT kShown = SWP_NOZORDER | SWP_SHOWWINDOW;
  Place(totalProgressBar, layout.totalBar, kShown);
  Place(fileProgressBar, layout.fileBar, kShown);
  Place(progressLabel, layout.label, kShown);
  // Without SWP_SHOWWINDOW, unlike the others, the memo is moved but a hidden one is not made
  // visible.
  Place(resultMemo, layout.memo, SWP_NOZORDER);
}

void MainWindow::ResetProgressBars() {
  for (HWND bar : {fileProgressBar, totalProgressBar}) {
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    SendMessageW(bar, PBM_SETSTATE, PBST_NORMAL, 0);
    // The system colour is read anew at each reset, so a changed colour scheme is picked up here.
    SendMessageW(bar, PBM_SETBKCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_BTNFACE)));
  }
  SetBarsColour(kBarGreen);
}

void MainWindow::SetBarsColour(COLORREF colour) {
  for (HWND bar : {fileProgressBar, totalProgressBar}) {
    // Themed bars ignore colours. A blank theme name rather than an empty
    // one: Windows takes either as "no visual style", Wine only the blank.
    SetWindowTheme(bar, L" ", L" ");
    SendMessageW(bar, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(colour));
  }
  // Only red reaches the taskbar button. Green leaves its state alone, so resetting the bars does
  // not bring up progress there.
  if (colour == kBarRed) taskbar.Show(TaskbarState::kError);
}

LRESULT MainWindow::OnControlColor(UINT message, WPARAM wParam, LPARAM lParam) {
  HDC context = reinterpret_cast<HDC>(wParam);
  HWND control = reinterpret_cast<HWND>(lParam);
  // The null test keeps a message without a control from matching a member that is still null.
  if (control != nullptr && control == resultMemo) {
    SetBkColor(context, userConfig.memoBgColor);
    SetTextColor(context, userConfig.memoTextColor);
    // SetBkColor covers only the cells behind the characters; the returned brush fills the rest of
    // the control. Windows does not delete it, so ownership stays with the window.
    return reinterpret_cast<LRESULT>(memoBrush.get());
  }
  if (control != nullptr && control == progressLabel) {
    SetBkColor(context, GetSysColor(COLOR_BTNFACE));
    SetTextColor(context, GetSysColor(COLOR_BTNTEXT));
    return reinterpret_cast<LRESULT>(labelBrush.get());
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace orvex::app
