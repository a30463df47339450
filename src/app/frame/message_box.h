// A standard message box with one OK button, for the window's boxes and the
// start-up failures (which have no owner).
#pragma once

#include <windows.h>

#include <string_view>

namespace orvex::app {

void ShowMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT icon);

}  // namespace orvex::app
