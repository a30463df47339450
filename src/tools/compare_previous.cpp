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
  (void)report::ReadReportResults(text::JoinToFolder(baseFolder, kKeptResultsName), currentResults);
}

void MainWindow::KeepRunResults(std::uint64_t elapsedMs) {
  LoadKeptResults();
  previousResults = std::move(currentResults);
  currentResults = std::move(runResults);
  runResults.clear();
  // Written in one step, so a crash never leaves half a file; a folder that
  // cannot take it (a read-only install) leaves the comparison to the runs since start-up.
  report::JsonRunHeader header;
  header.listPath = runListPath;
  header.baseFolder = baseFolder;
  header.started = runStartTime;
  header.readSize = hashList.readSize;
  report::JsonReport kept;
  if (!kept.BeginFile(text::JoinToFolder(baseFolder, kKeptResultsName), header)) return;
  for (const verify::FileResult& result : currentResults) kept.AddFile(result);
  (void)kept.Finish(nullptr, static_cast<double>(elapsedMs) / 1000.0);
}

void MainWindow::ComparePrevious() {
  LoadKeptResults();
  if (currentResults.empty() || previousResults.empty()) {
    AppendLog(tools::kNothingToCompare);
    return;
  }
  for (const std::u16string& line : tools::CompareLines(previousResults, currentResults)) AppendLog(line);
}

}  // namespace orvex::app
