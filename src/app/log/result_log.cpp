// The result log: appending with the size limit, the records behind the View
// filters, the title's suffix and the status bar's parts.
#include <windows.h>

#include "app/log/log_view.h"
#include "app/main_window.h"
#include "platform/win32/wide.h"

namespace orvex::app {

using platform::win32::Wide;

void MainWindow::InsertAtMemoEnd(std::u16string_view text) { AppendToLogView(resultMemo, text); }

void MainWindow::AppendLog(std::u16string_view line) {
  // The control is asked once per batch of held lines: asking per line is
  // what made long runs slow.
  if (held_.log.empty()) heldLogBase_ = GetWindowTextLengthW(resultMemo);
  const auto length = static_cast<std::int32_t>(heldLogBase_ + std::ssize(held_.log));
  switch (ActionForAppend(length, logLimitWarned)) {
    case AppendAction::kAppend:
      held_.log += line;
      held_.log += u"\r\n";
      break;
    case AppendAction::kWarn:
      logLimitWarned = true;
      held_.log += kLogLimitWarning;
      break;
    case AppendAction::kDrop: break;
  }
  if (!holding_ && !held_.log.empty()) {
    InsertAtMemoEnd(held_.log);
    held_.log.clear();
  }
}

void MainWindow::AddInfoLine(std::u16string_view line) {
  AppendLog(line);
  resultRecords.push_back({.text = std::u16string(line), .isInfo = true});
}

void MainWindow::WriteInitialLog() {
  std::u16string text;
  for (std::u16string& piece : InitialLogPieces(Text(config::text_place::kInitialLog))) {
    text += piece;
    text += u"\r\n";
    resultRecords.push_back({.text = std::move(piece), .isInfo = true});
  }
  SetWindowTextW(resultMemo, Wide(text));
}

void MainWindow::ResetResultLog() {
  held_.log.clear();
  SetWindowTextW(resultMemo, L"");
  logLimitWarned = false;
  resultRecords.clear();
  viewFilter = ViewFilter::kAll;
  CheckViewItem(ViewFilter::kAll);
}

void MainWindow::ApplyViewFilter(ViewFilter mode) {
  // Held lines are redrawn from their records.
  held_.log.clear();
  viewFilter = mode;
  SetWindowTextW(resultMemo, L"");
  // One insertion of the whole redraw: the control reflows once, not per record.
  InsertAtMemoEnd(FilteredLogText(resultRecords, mode, logLimitWarned));
  CheckViewItem(mode);
}

void MainWindow::SetTitleSuffix(std::u16string_view suffix) {
  const std::u16string title = Text(config::text_place::kWindowTitle) + std::u16string(suffix);
  SetWindowTextW(window, Wide(title));
}

}  // namespace orvex::app
