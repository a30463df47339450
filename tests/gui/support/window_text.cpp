// Window text, class names and menu texts.
#include "support/window_text.h"

#include "platform/win32/wide.h"
#include "text/utf.h"

namespace orvex::gui_test {

// Reads window texts, class names and menu texts through Win32 calls and converts between UTF-8
// and UTF-16. A window's text is read into a buffer sized by asking for its length first; class
// names and menu texts use fixed buffers of 128 and 256 characters. A read that copies nothing
// gives an empty string.
std::wstring WindowText(HWND window) {
  const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return {};
  // One character more than the length, since WM_GETTEXT counts the terminating null in the size;
  // the string is then cut to what was copied.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT copied =
      SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

std::wstring ClassName(HWND window) {
  wchar_t name[128] = {};
  const int length = GetClassNameW(window, name, 128);
  return std::wstring(name, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::wstring MenuItemText(HMENU menu, UINT command) {
  wchar_t text[256] = {};
  const int length = GetMenuStringW(menu, command, text, 256, MF_BYCOMMAND);
  return std::wstring(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::wstring MenuTextAt(HMENU menu, int position) {
  wchar_t text[256] = {};
  const int length = GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
  return std::wstring(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

std::string Narrow(const std::wstring& text) {
  return text::Utf16ToUtf8(platform::win32::FromWide(text));
}

std::wstring WideFromUtf8(const std::string& text) {
  const std::u16string wide = text::Utf8ToUtf16(text);
  return std::wstring(wide.begin(), wide.end());
}

}  // namespace orvex::gui_test
