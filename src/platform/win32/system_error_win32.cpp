// System error texts on Windows: FormatMessageW in the user's language.
#include <windows.h>

#include "platform/system_error.h"
#include "platform/win32/wide.h"

namespace orvex::platform {

int LastSystemError() noexcept { return static_cast<int>(GetLastError()); }

std::u16string SystemErrorText(int code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text = length != 0 ? win32::FromWide(std::wstring_view(buffer, length)) : std::u16string();
  LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) text.pop_back();
  if (text.empty()) {
    const std::string number = "error " + std::to_string(static_cast<unsigned long>(code));
    text.assign(number.begin(), number.end());
  }
  return text;
}

}  // namespace orvex::platform
