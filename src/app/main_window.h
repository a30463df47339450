// The program's one window and the owner of all its run-time state. Every
// handler is an operation of MainWindow and runs on the window's thread;
// other threads reach it only through posted messages (window_messages.h).
#pragma once

#include <windows.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/log/result_records.h"
#include "app/frame/taskbar_progress.h"
#include "app/frame/win32_handles.h"
#include "app/frame/window_messages.h"
#include "app/runs/shutdown_block.h"
#include "app/runs/worker_channel.h"
#include "config/app_ini.h"
#include "config/own_files.h"
#include "config/text_keys.h"
#include "config/text_table.h"
#include "config/user_config.h"
#include "pack/data_source.h"
#include "repair/repair_text.h"
#include "report/json_report.h"
#include "tools/result_compare.h"
#include "verify/cloud_only.h"
#include "verify/hash_list.h"
#include "verify/hash_list_stream.h"
#include "verify/report_text.h"

namespace orvex::app {

struct PackOpening;
struct RepairJob;
struct WebRepair;

// The bars' colours: green while all is well, red once a run found failures.
inline constexpr COLORREF kBarGreen = RGB(0, 200, 80);
inline constexpr COLORREF kBarRed = RGB(255, 80, 80);

// The directory watch looks every 10 seconds.
inline constexpr DWORD kWatchIntervalMs = 10000;

using config::kKeptResultsName;

class WatchChannel;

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
  // WM_DPICHANGED: the window takes the suggested rectangle, fonts and icons
  // are made anew for `newDpi` and the controls laid out again.
  void OnDpiChanged(UINT newDpi, const RECT& suggested);
  // WM_GETMINMAXINFO: the minimum tracking size at the window's DPI.
  void OnGetMinMaxInfo(MINMAXINFO& info) const;
  // WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC: the memo's and the label's colours.
  LRESULT OnControlColor(UINT message, WPARAM wParam, LPARAM lParam);

  // Menus.
  void CreateMenus();
  // Start, Cancel and Repair follow whether a worker runs.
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
  // IDYES or IDNO.
  int AskYesNo(std::u16string_view question);
  void ShowVersionBox();
  void ShowSettingsBox();

  LRESULT OnClose();
  // WM_ENDSESSION: when the logoff or shutdown goes ahead (`ending`), the
  // close sequence, and a return only once the worker has taken its
  // temporary files away: the process may end at any moment afterwards.
  LRESULT OnEndSession(bool ending);
  // A handler ended by an exception.
  void OnHandlerFailure() noexcept;

  // The verify run; a quick one (Tools > Quick check) reads only the files
  // that may have changed since their last full read.
  void StartVerify(bool quick = false);
  void OnVerifyFileStart(std::int32_t index, std::int32_t total, std::u16string path);
  void OnVerifyFileProgress(std::uint64_t bytesDone, std::uint64_t bytesTotal);
  void OnVerifyFileResult(const verify::FileResult& result);
  void OnVerifyDone(std::int32_t code);

  // The tools.
  void StartMakeHashedList();
  // The maker's end (its WM_MAKE_DONE code); after success the log, title and
  // status keep what its start wrote, a list not written is told.
  void OnMakeDone(std::int32_t code);
  void StartWatch(const std::u16string& folder);
  void StopWatch();
  // A look's change lines from the watch thread.
  void OnWatchChanges(LPARAM payload);
  void ComparePrevious();
  // Repair broken files: asks for the source (and a pack's password), then
  // verifies the list and puts failing files back on the worker.
  void StartRepair();
  // The chosen pack opened (or not) on the worker: the repair run starts.
  void OnRepairPackOpened(std::int32_t code);
  // A web source's step has ended: the next one starts, or the plan is asked
  // about, or the run ends (cancelled, failed).
  void OnRepairWebStep(std::int32_t code);
  void OnRepairDownloadProgress(const DownloadProgress& progress);
  void OnRepairCopyStart(std::int32_t index);
  void OnRepairResult(const RepairReport& report);
  void OnRepairDone(std::int32_t code);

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
  // The repair's list; a verify run reads its list as it goes and keeps none.
  std::shared_ptr<const verify::HashList> hashList = std::make_shared<const verify::HashList>();
  // The running or last run's list: its entries and read size.
  verify::HashListSize listSize;
  config::AppIni appIni;
  config::UserConfig userConfig;
  pack::DataSource dataSource;
  UniqueHandle workerThread;
  bool isRunning = false;
  bool isClosing = false;
  std::u16string baseFolder;
  std::u16string listPathOverride;
  UniqueFont memoFont;
  UniqueFont labelFont;
  UniqueBrush memoBrush;
  UniqueBrush labelBrush;
  // The window's DPI: every pixel figure of the layout is a 96-DPI figure scaled to it.
  UINT dpi = 96;
  // The window's own icons at its DPI (the class's stay at the system's).
  UniqueIcon smallIcon;
  UniqueIcon largeIcon;
  std::uint64_t runStartTick = 0;
  std::int32_t currentIndex = 0;
  std::int32_t currentTotal = 0;
  std::u16string currentFileName;
  bool logLimitWarned = false;
  verify::VerifySummary summary;
  // The running (or last) verify run's quick check: files trusted and read.
  bool quickRun = false;
  std::size_t quickTrusted = 0;
  std::size_t quickRead = 0;
  ViewFilter viewFilter = ViewFilter::kAll;
  ResultRecords resultRecords;
  UniqueHandle watchThread;
  std::u16string watchFolder;
  std::u16string makeListPath;  // where the running or last list maker writes
  // The watch's road to the window and its stop event; null when none runs.
  std::shared_ptr<WatchChannel> watchChannel;
  // The time between two looks of a watch started from now on; tests shorten it.
  DWORD watchIntervalMs = kWatchIntervalMs;
  // The results of the last completed verify run and of the one before it.
  // The last run's come from the kept file until a run ends after start-up.
  tools::RunOutcomes currentResults;
  tools::RunOutcomes previousResults;
  // The running verify run's results so far; they become current when it
  // completes. The kept file's replacement is written as they come.
  tools::RunOutcomes runResults;
  std::unique_ptr<report::JsonReport> runReport;
  bool collectingRunResults = false;
  std::u16string runListPath;
  std::chrono::system_clock::time_point runStartTime;
  // The running or last repair's counts.
  repair::RepairCounts repairCounts;
  // The run's progress on the taskbar button; a button is attached once the
  // shell has made it.
  TaskbarProgress taskbar;
  // The running worker's road to the window; null when none runs.
  std::shared_ptr<WorkerChannel> workerChannel;
  // The pack a repair will read, while a worker opens it.
  std::shared_ptr<PackOpening> packOpening;
  // A repair from the configured web source, from its start to its end.
  std::shared_ptr<WebRepair> webRepair;
  // Registered while a repair writes: a logoff or shutdown tells the user why it waits.
  ShutdownBlock shutdownBlock;

 private:
  void OnCommand(WORD command);
  // The start of a run over the hashed list: the log, title, bars and label
  // reset and the list (`listPath`) read into hashList, or only counted into
  // listSize without `keepEntries`; a list that cannot be read is told and
  // gives false.
  bool BeginListRun(std::u16string& listPath, bool keepEntries = true);
  // Where listed files are only in the cloud, asks once whether to download
  // them; the entries to leave unread when the user says no, else null.
  std::shared_ptr<const verify::CloudOnlyEntries> AskCloudRecall(const std::u16string& listPath);
  // A repair's run over the list from its opened source, on a worker.
  void StartRepairRun(std::unique_ptr<RepairJob> job, const std::u16string& sourcePath);
  // The repair's worker started on the running channel; the shutdown reason held.
  void StartRepairWorker(std::unique_ptr<RepairJob> job);
  // The source question's button for RepairSource; empty when none is set.
  [[nodiscard]] std::u16string WebSourceButtonText() const;
  // The web source's steps: its opening, its pack's, the first check and the
  // plan, each on a worker; then the plan asked about and the download.
  void StartWebRepair();
  void StartWebStep();
  void AfterWebPrepare();
  void AfterWebPlan();
  // The repair run ends as failed, for `reason`.
  void EndRepairFailed(std::u16string reason);
  void WriteRunHeader(std::u16string modeText, std::u16string secondLine, const std::u16string& listPath);
  // The threads a run over the hashed list hashes on.
  [[nodiscard]] unsigned HashThreadCount() const;
  // Menus, title and status of a run that starts; makes workerChannel.
  void EnterRunningState(std::u16string_view statusText);
  // The worker could not start: the window is idle again and says so.
  void LeaveFailedStart();
  // A list run's done message: the worker let go; the failure's reason, if any.
  std::u16string EndWorkerRun(std::int32_t code);
  // The footer, summary and verdict of a list run that ended with `code`.
  void ShowRunEnd(std::int32_t code, const std::u16string& failure, bool keepResults);
  // Handles a worker message posted as such, as one event.
  void OnWorkerMessages(UINT message, LPARAM payload);
  // Handles the events queued in the worker's channel, in order, the display
  // held until the pass ends: all of them (before a run's end), or for a
  // bounded time, after which the window owes itself the next pass.
  enum class EventPass { kTimed, kAll };
  void OnWorkerEvents(EventPass pass);
  void ResumeWorkerEvents();
  // WM_TIMER: false when `timer` is not the next pass's.
  bool OnWorkerEventsTimer(UINT_PTR timer);
  void DispatchWorkerMessage(UINT message, LPARAM payload);
  // Position 0, normal state, green on the button face.
  void ResetProgressBars();
  // The memo's, the label's and the status bar's fonts made for `dpi` and
  // handed to them; a font that cannot be made leaves the control's as it was.
  void SetFontsForDpi();
  void SetIconsForDpi();
  void SetBarsColour(COLORREF colour);
  void SetProgress(std::int32_t filePermille, std::int32_t totalPermille);
  void SetFileProgress(std::int32_t permille);
  void ShowFileBar(std::int32_t permille);
  void SetLabelText(std::u16string_view text);
  // Shows every held display change at once.
  void ShowHeld();
  // After a pass over worker messages: shows what is held, or sets a timer
  // to show it once the display interval has passed.
  void ScheduleHeld();
  // Which messages of this thread a wait for the worker handles: those other
  // threads send, or all of them (the window closes and must go on answering).
  enum class WaitMessages { kSent, kAll };
  // Waits for the worker to end: at most `timeoutMs`, and beyond that for as
  // long as it is in a copy whose temporary file it must remove.
  void WaitForWorkerEnd(DWORD timeoutMs, WaitMessages messages);
  // That wait, then lets the ended worker go.
  void ReleaseWorker(DWORD timeoutMs, WaitMessages messages = WaitMessages::kSent);
  // A worker's done message: joins it and makes the window idle again.
  void FinishWorker();
  void WriteInitialLog();
  void InsertAtMemoEnd(std::u16string_view text);
  void DrainWorkerMessages();
  // Stops the watch, drops its queued reports and waits at most `waitMs` for its thread.
  void EndWatch(DWORD waitMs);
  // Reads the kept file into currentResults the first time results are needed;
  // a damaged or foreign file gives none.
  void LoadKeptResults();
  // A verify run begins: its results are collected, and written to the kept
  // file's replacement as they come.
  void CollectRunResults();
  // One result of the run that collects them.
  void CollectRunResult(const verify::FileResult& result);
  // A completed run: its results become current, the current ones previous,
  // and the kept file is replaced.
  void KeepRunResults(std::uint64_t elapsedMs);
  void StorePlacement();
  [[nodiscard]] bool RegisterWindowClass();
  [[nodiscard]] std::u16string MemoText() const;
  void CheckViewItem(ViewFilter mode);

  bool classRegistered_ = false;
  bool keptResultsLoaded_ = false;
  // Display changes made while worker messages stream in are held and shown
  // together at most every 50 ms: repainting per message costs more than
  // hashing a small file. The log's held lines keep their order.
  struct HeldDisplay {
    std::u16string log;
    std::optional<std::int32_t> fileBar;
    std::optional<std::int32_t> totalBar;
    std::optional<std::u16string> label;
    std::array<std::optional<std::u16string>, 2> status;
  };
  HeldDisplay held_;
  std::int64_t heldLogBase_ = 0;  // the memo's length when the held lines began
  bool holding_ = false;
  bool heldTimerSet_ = false;
  std::uint64_t lastShown_ = 0;
};

}  // namespace orvex::app
