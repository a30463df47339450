// The program's one window and the owner of all its run-time state. Every
// handler is an operation of MainWindow and runs on the window's thread;
// other threads reach it only through posted messages (window_messages.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/result_records.h"
#include "app/win32_handles.h"
#include "config/app_ini.h"
#include "config/text_keys.h"
#include "config/text_table.h"
#include "config/user_config.h"
#include "pack/data_source.h"
#include "verify/hash_list.h"
#include "verify/report_text.h"

namespace orvex::app {

class MainWindow {
 public:
  MainWindow() = default;
  // Destroys a window that is still there, then releases every handle and
  // closes the pack.
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The start-up sequence with the executable's folder as the program's folder.
  [[nodiscard]] bool Initialize(HINSTANCE moduleInstance, int showCommand);
  // The same with a given program folder (no trailing separator).
  [[nodiscard]] bool Initialize(HINSTANCE moduleInstance, int showCommand, std::u16string_view programFolder);
  [[nodiscard]] bool CreateMainWindow(HINSTANCE moduleInstance, int showCommand);

  static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  // Controls and layout.
  void CreateControls();
  void LayoutControls(int width, int height);
  // WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC: the memo's and the label's colours.
  LRESULT OnControlColor(UINT message, WPARAM wParam, LPARAM lParam);

  // Menus.
  void CreateMenus();
  // Start and Cancel follow whether a worker runs.
  void SetRunMenuState(bool running);

  // The result log.
  void AppendLog(std::u16string_view line);
  void AddInfoLine(std::u16string_view line);
  void ResetResultLog();
  void ApplyViewFilter(ViewFilter mode);
  void SetTitleSuffix(std::u16string_view suffix);
  void SetStatusText(int part, std::u16string_view text);

  // Edit menu.
  void CopyResultToClipboard();
  void SaveResultToFile();

  // Boxes.
  void ShowErrorBox(std::u16string_view text);
  void ShowVersionBox();
  void ShowSettingsBox();

  LRESULT OnClose();

  // The text shown at `place`, from its table or its default.
  [[nodiscard]] std::u16string Text(const config::TextPlace& place) const;

  HWND window = nullptr;
  HWND resultMemo = nullptr;
  HWND statusBar = nullptr;
  HWND progressLabel = nullptr;
  HWND fileProgressBar = nullptr;
  HWND totalProgressBar = nullptr;
  HINSTANCE instance = nullptr;
  HMENU menuBar = nullptr;  // attached to `window`, which destroys it
  config::TextTable guiTexts;
  config::TextTable messageTexts;
  verify::HashList hashList;
  config::AppIni appIni;
  config::UserConfig userConfig;
  pack::DataSource dataSource;
  UniqueHandle workerThread;
  UniqueHandle cancelEvent;
  bool isRunning = false;
  bool isClosing = false;
  std::u16string baseFolder;
  std::u16string listPathOverride;
  UniqueFont memoFont;
  UniqueFont labelFont;
  UniqueBrush memoBrush;
  UniqueBrush labelBrush;
  std::uint64_t runStartTick = 0;
  std::int32_t currentIndex = 0;
  std::int32_t currentTotal = 0;
  std::u16string currentFileName;
  bool logLimitWarned = false;
  verify::VerifySummary summary;
  ViewFilter viewFilter = ViewFilter::kAll;
  std::vector<ResultRecord> resultRecords;
  UniqueHandle watchThread;
  UniqueHandle watchStopEvent;
  std::u16string watchFolder;
  std::vector<verify::FileResult> previousResults;

 private:
  void OnCommand(WORD command);
  void WriteInitialLog();
  void InsertAtMemoEnd(std::u16string_view text);
  void DrainWorkerMessages();
  void StorePlacement();
  [[nodiscard]] bool RegisterWindowClass();
  [[nodiscard]] std::u16string MemoText() const;
  void CheckViewItem(ViewFilter mode);

  bool classRegistered_ = false;
};

}  // namespace orvex::app
