// Reading what a window shows: its text and class, in this process or another.
#pragma once

#include <windows.h>

#include <string>

namespace orvex::gui_test {

// WM_GETTEXT, which the system carries across processes.
[[nodiscard]] std::wstring WindowText(HWND window);
[[nodiscard]] std::wstring ClassName(HWND window);
// A menu item's text by command id; empty when there is none.
[[nodiscard]] std::wstring MenuItemText(HMENU menu, UINT command);
// A menu item's text and id by position.
[[nodiscard]] std::wstring MenuTextAt(HMENU menu, int position);

// The text as UTF-8, for readable test messages.
[[nodiscard]] std::string Narrow(const std::wstring& text);
[[nodiscard]] std::wstring WideFromUtf8(const std::string& text);

}  // namespace orvex::gui_test
