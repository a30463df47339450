// Unicode text onto the clipboard, for the Edit menu's Copy and the log view's.
#pragma once

#include <windows.h>

#include <string_view>

namespace orvex::app {

// Puts `text` on the clipboard as CF_UNICODETEXT, owned by `owner`. Nothing
// is shown when memory or the clipboard is not to be had; the clipboard then
// stays as it was.
void PutTextOnClipboard(HWND owner, std::u16string_view text);

}  // namespace orvex::app
