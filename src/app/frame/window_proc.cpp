// MainWindow's window procedure: one named handler per message and command.
#include "app/main_window.h"
#include "app/frame/taskbar_progress.h"
#include "app/frame/window_messages.h"

namespace orvex::app {

LRESULT MainWindow::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateControls();
      if (appIni.autoStart || !listPathOverride.empty()) PostMessageW(hwnd, WM_COMMAND, kCommandStart, 0);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      LayoutControls(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_CLOSE:
      return OnClose();
    // A logoff or shutdown is never refused: a repair under way is stopped
    // cleanly when it goes ahead, and the registered reason tells the user
    // why that takes a moment.
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      return OnEndSession(wParam != FALSE);
    // The window's focus is the log's, its one control that takes the
    // keyboard: activating the window gives the log the focus.
    case WM_SETFOCUS:
      if (resultMemo != nullptr) SetFocus(resultMemo);
      return 0;
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      return OnControlColor(message, wParam, lParam);
    case WM_TIMER:
      if (!OnWorkerEventsTimer(wParam)) ShowHeld();
      return 0;
    case WM_WORKER_EVENTS:
      OnWorkerEvents(EventPass::kTimed);
      return 0;
    // A run's end comes after its last event: everything queued is shown first.
    case WM_VERIFY_DONE:
      OnWorkerEvents(EventPass::kAll);
      OnVerifyDone(static_cast<std::int32_t>(wParam));
      return 0;
    case WM_VERIFY_FILE_START:
    case WM_VERIFY_FILE_RESULT:
    case WM_VERIFY_FILE_PROGRESS:
    case WM_MAKE_FILE_START:
    case WM_REPAIR_COPY_START:
    case WM_REPAIR_RESULT:
    case WM_REPAIR_DOWNLOAD_PROGRESS:
      OnWorkerMessages(message, lParam);
      return 0;
    case WM_REPAIR_PACK_OPENED:
      OnRepairPackOpened(static_cast<std::int32_t>(wParam));
      return 0;
    case WM_REPAIR_WEB_STEP:
      OnWorkerEvents(EventPass::kAll);
      OnRepairWebStep(static_cast<std::int32_t>(wParam));
      return 0;
    case WM_REPAIR_DONE:
      OnWorkerEvents(EventPass::kAll);
      OnRepairDone(static_cast<std::int32_t>(wParam));
      return 0;
    case WM_MAKE_DONE:
      OnWorkerEvents(EventPass::kAll);
      OnMakeDone(static_cast<std::int32_t>(wParam));
      return 0;
    case WM_WATCH_CHANGES:
      OnWatchChanges(lParam);
      return 0;
    default:
      if (message != 0 && message == TaskbarButtonCreatedMessage()) {
        taskbar.Attach(MakeSystemTaskbarButton(hwnd));
        return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void MainWindow::OnCommand(WORD command) {
  // A closing window handles its messages while its worker winds down, but
  // starts nothing.
  if (isClosing) return;
  switch (command) {
    case kCommandStart: StartVerify(userConfig.quickStart); break;
    case kCommandQuickCheck: StartVerify(true); break;
    case kCommandCancel:
      if (isRunning && workerChannel) {
        workerChannel->RequestCancel();
        taskbar.Show(TaskbarState::kPaused);
      }
      break;
    case kCommandExit: SendMessageW(window, WM_CLOSE, 0, 0); break;
    case kCommandCopy: CopyResultToClipboard(); break;
    case kCommandSave: SaveResultToFile(); break;
    case kCommandVersion: ShowVersionBox(); break;
    case kCommandShowOkOnly: ApplyViewFilter(ViewFilter::kOkOnly); break;
    case kCommandShowBrokenOnly: ApplyViewFilter(ViewFilter::kBrokenOnly); break;
    case kCommandShowNotFoundOnly: ApplyViewFilter(ViewFilter::kNotFoundOnly); break;
    case kCommandShowAll: ApplyViewFilter(ViewFilter::kAll); break;
    case kCommandSettings: ShowSettingsBox(); break;
    case kCommandMakeList: StartMakeHashedList(); break;
    case kCommandRepair: StartRepair(); break;
    case kCommandStartWatch: StartWatch(baseFolder); break;
    case kCommandStopWatch: StopWatch(); break;
    case kCommandCompare: ComparePrevious(); break;
    default: break;
  }
}

}  // namespace orvex::app
