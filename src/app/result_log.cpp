// The result log: appending with the size limit, the records behind the View
// filters, the title's suffix and the status bar's parts.
#include <windows.h>

#include <commctrl.h>

#include "app/main_window.h"
#include "platform/win32/wide.h"

namespace orvex::app {

using platform::win32::Wide;

void MainWindow::InsertAtMemoEnd(std::u16string_view text) {
  // The copy ends in a terminating null, which a string_view does not promise and the message
  // below needs.
  const std::u16string storage(text);
  SendMessageW(resultMemo, EM_SETREADONLY, FALSE, 0);
  const WPARAM end = static_cast<WPARAM>(GetWindowTextLengthW(resultMemo));
  // Start and end are equal, so nothing is selected and the replacement below inserts at the end
  // without overwriting text.
  SendMessageW(resultMemo, EM_SETSEL, end, static_cast<LPARAM>(end));
  SendMessageW(resultMemo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Wide(storage)));
  SendMessageW(resultMemo, EM_SETREADONLY, TRUE, 0);
}

void MainWindow::AppendLog(std::u16string_view line) {
  // The length is taken before the line is added, so a line that starts just under the limit goes
  // in whole and may end past it.
  switch (ActionForAppend(GetWindowTextLengthW(resultMemo), logLimitWarned)) {
    case AppendAction::kAppend: {
      std::u16string text(line);
      text += u"\r\n";
      InsertAtMemoEnd(text);
      break;
    }
    case AppendAction::kWarn:
      logLimitWarned = true;
      InsertAtMemoEnd(kLogLimitWarning);
      break;
    case AppendAction::kDrop: break;
  }
}

// The record is kept even when AppendLog drops the line. With only isInfo set, it shows under
// ViewFilter::kAll alone.
void MainWindow::AddInfoLine(std::u16string_view line) {
  AppendLog(line);
  resultRecords.push_back({.text = std::u16string(line), .isInfo = true});
}

void MainWindow::WriteInitialLog() {
  std::u16string text;
  for (std::u16string& piece : InitialLogPieces(Text(config::text_place::kInitialLog))) {
    text += piece;
    text += u"\r\n";
    // The piece is moved into its record only after its text has been copied above; the other
    // order would write an empty line.
    resultRecords.push_back({.text = std::move(piece), .isInfo = true});
  }
  SetWindowTextW(resultMemo, Wide(text));
}

void MainWindow::ResetResultLog() {
  SetWindowTextW(resultMemo, L"");
  // If this stayed true, the next log to reach the limit would lose lines without a warning.
  logLimitWarned = false;
  resultRecords.clear();
  // AppendLog does not look at the filter, so a fresh log holds every kind of line, which is what
  // kAll and its menu check say.
  viewFilter = ViewFilter::kAll;
  CheckViewItem(ViewFilter::kAll);
}

void MainWindow::ApplyViewFilter(ViewFilter mode) {
  viewFilter = mode;
  SetWindowTextW(resultMemo, L"");
  // One insertion of the whole redraw: the control reflows once, not per record.
  InsertAtMemoEnd(FilteredLogText(resultRecords, mode));
  CheckViewItem(mode);
}

void MainWindow::SetTitleSuffix(std::u16string_view suffix) {
  // Built from the configured title each time, so a new suffix replaces the last one and an empty
  // suffix brings back the plain title.
  const std::u16string title = Text(config::text_place::kWindowTitle) + std::u16string(suffix);
  SetWindowTextW(window, Wide(title));
}

void MainWindow::SetStatusText(int part, std::u16string_view text) {
  const std::u16string storage(text);
  SendMessageW(statusBar, SB_SETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(Wide(storage)));
}

}  // namespace orvex::app
