// The console control handler of the Windows console tools, visible to tests.
#pragma once

#include <windows.h>

namespace orvex::platform::win32 {

// Sets the interrupt flag. Ctrl+C and Ctrl+Break are then handled (TRUE), once:
// another one finds the flag set and is left to the system, which ends the
// program. For the close, log-off and shut-down events the program ends when
// this returns, so it waits for the program's own end, which the system
// bounds by its time-out.
BOOL WINAPI OnConsoleControl(DWORD event);

}  // namespace orvex::platform::win32
