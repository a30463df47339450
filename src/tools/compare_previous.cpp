// Compare with previous: the last completed verify run's results against the
// ones of the run before it. The last run's results are also kept in a file
// in the program's folder, so that the first run after a restart compares
// against the last run before the restart; the command itself only adds
// lines to the log.
#include "app/main_window.h"
#include "report/json_report.h"
#include "report/report_read.h"
#include "text/path_text.h"
#include "tools/result_compare.h"

namespace orvex::app {

void MainWindow::LoadKeptResults() {
  if (keptResultsLoaded_) return;
  keptResultsLoaded_ = true;
  if (report::ReadReportResults(text::JoinToFolder(baseFolder, kKeptResultsName),
                                [this](verify::FileResult&& result) { currentResults.Add(result); }) !=
      report::ReportRead::kRead) {
    currentResults.Clear();
  }
}

void MainWindow::CollectRunResults() {
  runResults.Clear();
  collectingRunResults = true;
  // Written as the run goes and put in place in one step when it completes,
  // so a crash never leaves half a file; a folder that cannot take it (a
  // read-only install) leaves the comparison to the runs since start-up.
  report::JsonRunHeader header;
  header.listPath = runListPath;
  header.baseFolder = baseFolder;
  header.started = runStartTime;
  header.readSize = listSize.readSize;
  runReport = std::make_unique<report::JsonReport>();
  if (!runReport->BeginFile(text::JoinToFolder(baseFolder, kKeptResultsName), header)) runReport.reset();
}

void MainWindow::CollectRunResult(const verify::FileResult& result) {
  if (!collectingRunResults) return;
  runResults.Add(result);
  if (runReport) runReport->AddFile(result);
}

void MainWindow::KeepRunResults(std::uint64_t elapsedMs) {
  LoadKeptResults();
  previousResults = std::move(currentResults);
  currentResults = std::move(runResults);
  runResults.Clear();
  if (runReport) (void)runReport->Finish(nullptr, static_cast<double>(elapsedMs) / 1000.0);
  runReport.reset();
}

void MainWindow::ComparePrevious() {
  LoadKeptResults();
  if (currentResults.Empty() || previousResults.Empty()) {
    AppendLog(tools::kNothingToCompare);
    return;
  }
  for (const std::u16string& line : tools::CompareLines(previousResults, currentResults)) AppendLog(line);
}

}  // namespace orvex::app
