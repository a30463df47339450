// The console tools' control handler: the first Ctrl+C only sets the
// interrupt flag and is handled; a second is left to the system, which ends
// the program.
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/interrupt.h"
#include "platform/win32/console_control.h"

namespace orvex::platform {
namespace {

TEST(ConsoleControl, TheFirstCtrlCSetsTheFlagAndIsHandled) {
  ASSERT_FALSE(Interrupted());
  CatchInterrupts();
  // Through the console when there is one. Under the test runner Wine gives
  // the program no console of its own and GenerateConsoleCtrlEvent fails;
  // the handler is then called as the system would call it.
  if (GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
    for (int wait = 0; wait < 100 && !Interrupted(); ++wait) Sleep(50);
  }
  if (!Interrupted()) {
    EXPECT_EQ(win32::OnConsoleControl(CTRL_C_EVENT), TRUE);
  }
  EXPECT_TRUE(Interrupted());
  EXPECT_EQ(win32::OnConsoleControl(CTRL_BREAK_EVENT), FALSE) << "a second one ends the program";
}

}  // namespace
}  // namespace orvex::platform
