// System error texts on Windows.
#include <windows.h>

#include "platform/system_error.h"
#include "platform/win32/file_in_use.h"
#include "platform/win32/wide.h"
#include "text/utf.h"

namespace orvex::platform {

std::uint32_t LastSystemError() noexcept { return GetLastError(); }

std::string SystemErrorText(std::uint32_t code) {
  // A file another program holds: the holder, where the system could tell it.
  if (win32::IsInUseCode(code)) return win32::InUseText(code);
  wchar_t buffer[512] = {};
  // English, as every other text of the console tools; else the system's language.
  DWORD length = 0;
  for (const DWORD language : {DWORD {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}, DWORD {0}}) {
    length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, language,
                            buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    if (length != 0) break;
  }
  std::u16string message = win32::FromWide(std::wstring_view(buffer, length));
  // Messages end with a period and a line break; the caller builds its own line.
  while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' || message.back() == u' ' ||
                              message.back() == u'.')) {
    message.pop_back();
  }
  if (message.empty()) return "error " + std::to_string(code);
  return text::Utf16ToUtf8(message);
}

}  // namespace orvex::platform
