// The Edit menu: the memo's text to the clipboard, or to a UTF-8 file chosen
// in the save dialog.
#include <windows.h>

#include <commdlg.h>

#include <optional>
#include <vector>

#include "app/log/clipboard.h"
#include "app/frame/fixed_texts.h"
#include "app/runs/local_clock.h"
#include "app/main_window.h"
#include "platform/file_write.h"
#include "platform/win32/wide.h"
#include "text/utf.h"

namespace orvex::app {
namespace {

constexpr DWORD kSaveFileBufferLength = MAX_PATH;

// The text as the memo shows it; nothing when the memo is empty.
std::optional<std::u16string> ReadMemo(HWND memo) {
  const int length = GetWindowTextLengthW(memo);
  if (length <= 0) return std::nullopt;
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const int copied = GetWindowTextW(memo, reinterpret_cast<wchar_t*>(text.data()), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

std::vector<std::uint8_t> Utf8WithMark(std::u16string_view text) {
  const std::string utf8 = text::Utf16ToUtf8(text);
  std::vector<std::uint8_t> bytes {0xEF, 0xBB, 0xBF};
  bytes.insert(bytes.end(), utf8.begin(), utf8.end());
  return bytes;
}

}  // namespace

void MainWindow::CopyResultToClipboard() {
  ShowHeld();
  if (const std::optional<std::u16string> text = ReadMemo(resultMemo)) PutTextOnClipboard(window, *text);
}

void MainWindow::SaveResultToFile() {
  ShowHeld();
  const std::optional<std::u16string> text = ReadMemo(resultMemo);
  if (!text) return;
  std::u16string path = ResultFileName(CurrentLocalTime());
  path.resize(kSaveFileBufferLength, u'\0');
  OPENFILENAMEW dialog {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window;
  dialog.lpstrFilter = L"Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = reinterpret_cast<wchar_t*>(path.data());
  dialog.nMaxFile = kSaveFileBufferLength;
  dialog.lpstrInitialDir = platform::win32::Wide(baseFolder);
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  dialog.lpstrDefExt = L"txt";
  if (!GetSaveFileNameW(&dialog)) return;
  path.resize(path.find(u'\0'));
  // Replaced in one step: a failed write keeps the file the user chose to overwrite.
  if (!platform::WriteFileAtomically(path, Utf8WithMark(*text))) ShowErrorBox(kSaveFailed);
}

}  // namespace orvex::app
