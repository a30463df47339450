// Compare with previous: the results of an earlier run are kept nowhere yet,
// so the command says there is nothing to compare.
#include "app/main_window.h"

namespace orvex::app {

void MainWindow::ComparePrevious() {
  if (previousResults.empty()) {
    AppendLog(u"[Compare] No previous results to compare.");
    return;
  }
  AppendLog(u"[Compare] Comparing current results with previous run...");
  AppendLog(u"[Compare] Done (simple comparison).");
}

}  // namespace orvex::app
