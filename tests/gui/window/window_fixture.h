// The in-process window tests' fixture: a temporary program folder, the real
// MainWindow created in it on this thread, and the means to pump its queue
// and read what it shows.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "support/temp_dir.h"

namespace orvex::gui_test {

class WindowTest : public testing::Test {
 protected:
  void TearDown() override;

  // Creates and shows the window; the support files written before are read.
  void StartWindow(std::u16string listPathOverride = {});
  // Handles every queued message of this thread.
  static void Pump();
  // A menu command as the menu sends it, then the queue pumped.
  LRESULT Command(UINT command);

  // Pumps until the running worker's run has ended; false after the time-out.
  bool WaitForRunEnd(DWORD timeoutMs = 120000);
  // Pumps until `done` holds; false after the time-out.
  template <typename Condition>
  bool PumpUntil(Condition done, DWORD timeoutMs = 60000) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!done()) {
      if (GetTickCount64() > deadline) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      Pump();
    }
    return true;
  }
  // A hashed list in the program folder: "path=digest" lines.
  void WriteList(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries);

  [[nodiscard]] std::wstring MemoText() const;
  [[nodiscard]] std::wstring Title() const;
  [[nodiscard]] std::wstring StatusText(int part) const;
  [[nodiscard]] HMENU Popup(int position) const;
  [[nodiscard]] UINT MenuState(int popupPosition, UINT command) const;

  test::TempDir folder;
  std::unique_ptr<app::MainWindow> mainWindow;
};

}  // namespace orvex::gui_test
