// Times one verify run in the real window, in this process: from the Start
// command to the end of the run handled by the window. The folder is the
// program folder: Orvex_filelist.qpk and the files it lists, all of them OK
// (a run with failures would wait on its warning box). With "quick", the run
// is Tools > Quick check instead of Start.
// Usage: window_run_bench FOLDER [quick]   prints "seconds files"
#include <windows.h>

#include <cstdio>
#include <string>

#include "app/main_window.h"
#include "app/frame/window_messages.h"
#include "platform/win32/wide.h"

int wmain(int argc, wchar_t** argv) {
  const bool quick = argc == 3 && std::wstring(argv[2]) == L"quick";
  if (argc != 2 && !quick) {
    std::fprintf(stderr, "usage: window_run_bench FOLDER [quick]\n");
    return 2;
  }
  orvex::app::MainWindow window;
  if (!window.Initialize(GetModuleHandleW(nullptr), SW_SHOWNORMAL, orvex::platform::win32::FromWide(argv[1]))) {
    return 2;
  }
  LARGE_INTEGER frequency {}, start {}, end {};
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  SendMessageW(window.window, WM_COMMAND, quick ? orvex::app::kCommandQuickCheck : orvex::app::kCommandStart, 0);
  MSG message;
  while (window.isRunning && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  QueryPerformanceCounter(&end);
  const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  std::printf("%.3f %d\n", seconds, window.summary.Total());
  return window.summary.Total() > 0 && window.summary.AllOk() ? 0 : 1;
}
