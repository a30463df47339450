// Process entry of Orvex.exe: the single-instance guard, the command line,
// MainWindow's start-up and the message loop.
#include <windows.h>

#include "app/command_line.h"
#include "app/frame/fixed_texts.h"
#include "app/main_window.h"
#include "app/frame/win32_handles.h"
#include "platform/win32/wide.h"

namespace {

using orvex::platform::win32::Wide;

// Raises the window of the instance that runs already.
void ActivateRunningInstance() {
  const std::u16string className(orvex::app::kWindowClassName);
  HWND running = FindWindowW(Wide(className), nullptr);
  if (running == nullptr) return;
  if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
  SetForegroundWindow(running);
}

int RunMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int showCommand) {
  const std::u16string mutexName(orvex::app::kSingleInstanceMutexName);
  // Without a mutex the program still runs, only unguarded.
  orvex::app::UniqueHandle mutex(CreateMutexW(nullptr, TRUE, Wide(mutexName)));
  if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    ActivateRunningInstance();
    return 0;
  }
  int exitCode = 1;
  {
    orvex::app::MainWindow mainWindow;
    mainWindow.listPathOverride =
        orvex::app::ListPathFromCommandLine(orvex::platform::win32::FromWide(commandLine ? commandLine : L""));
    if (mainWindow.Initialize(instance, showCommand)) exitCode = RunMessageLoop();
  }
  if (mutex && exitCode == 0) ReleaseMutex(mutex.get());
  return exitCode;
}
