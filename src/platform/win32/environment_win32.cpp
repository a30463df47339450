// Environment and hidden console input on Windows.
#include <windows.h>

#include <string>

#include "platform/environment.h"
#include "platform/win32/wide.h"
#include "text/utf.h"

namespace orvex::platform {

// Reads an environment variable, or a line typed without echo, and wipes the wide buffer it passed
// through. The variable takes two calls: the first gives the size with the final null, the second
// the length without it. A second result as large as the buffer means the value grew in between,
// and the read fails. A variable set to empty text also returns false.
bool GetEnvironmentText(std::u16string_view name, std::u16string& value) {
  const std::u16string key(name);
  const DWORD needed = GetEnvironmentVariableW(win32::Wide(key), nullptr, 0);
  if (needed == 0) return false;
  std::wstring buffer(needed, L'\0');
  const DWORD got = GetEnvironmentVariableW(win32::Wide(key), buffer.data(), needed);
  if (got == 0 || got >= needed) return false;
  value = win32::FromWide(std::wstring_view(buffer.data(), got));
  SecureZeroMemory(buffer.data(), buffer.size() * sizeof(wchar_t));
  return true;
}

bool ReadHiddenLine(std::string_view prompt, std::u16string& line) {
  // CONIN$ and CONOUT$ reach the console itself even when the standard streams are redirected.
  HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  bool ok = input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode) != 0;
  if (ok) {
    const std::u16string text = text::Utf8ToUtf16(prompt);
    DWORD written = 0;
    WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ok = SetConsoleMode(input, (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT) != 0;
  }
  std::wstring buffer(1024, L'\0');
  DWORD got = 0;
  if (ok) ok = ReadConsoleW(input, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) != 0;
  if (input != INVALID_HANDLE_VALUE) {
    // The mode belongs to the console, not to this handle, so echo would stay off after the close.
    SetConsoleMode(input, mode);
    CloseHandle(input);
  }
  if (output != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    // The Enter key was not echoed, so the cursor still stands behind the prompt.
    WriteConsoleW(output, L"\r\n", 2, &written, nullptr);
    CloseHandle(output);
  }
  if (ok) {
    while (got > 0 && (buffer[got - 1] == L'\n' || buffer[got - 1] == L'\r')) --got;
    line = win32::FromWide(std::wstring_view(buffer.data(), got));
  }
  SecureZeroMemory(buffer.data(), buffer.size() * sizeof(wchar_t));
  return ok;
}

}  // namespace orvex::platform
