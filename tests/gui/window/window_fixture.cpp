// The in-process window fixture.
#include "window/window_fixture.h"

#include <commctrl.h>

#include "support/window_text.h"

namespace orvex::gui_test {

// Drives a real main window on the test's own thread: it is created and shown, sent menu commands
// through its window procedure, and read back through Win32 calls on its controls and menu. The
// fixture has no standing message loop, so posted messages are handled when Pump runs, which
// happens after the start, after each command, while waiting and at teardown. Methods that command
// or read the window dereference mainWindow, so StartWindow must come first.
void WindowTest::StartWindow(std::u16string listPathOverride) {
  mainWindow = std::make_unique<app::MainWindow>();
  mainWindow->listPathOverride = std::move(listPathOverride);
  ASSERT_TRUE(mainWindow->Initialize(GetModuleHandleW(nullptr), SW_SHOWNORMAL, folder.Text()));
  Pump();
}

void WindowTest::TearDown() {
  mainWindow.reset();
  // Takes the quit message that the window's end posts, so that it cannot
  // end a later test's modal loop.
  Pump();
}

void WindowTest::Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

LRESULT WindowTest::Command(UINT command) {
  const LRESULT result = SendMessageW(mainWindow->window, WM_COMMAND, command, 0);
  Pump();
  return result;
}

bool WindowTest::WaitForRunEnd(DWORD timeoutMs) {
  return PumpUntil([this] { return !mainWindow->isRunning; }, timeoutMs);
}

void WindowTest::WriteList(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string text = "// list\r\n";
  for (const auto& [path, digest] : entries) text += path + "=" + digest + "\r\n";
  folder.Write(name, text);
}

std::wstring WindowTest::MemoText() const { return WindowText(mainWindow->resultMemo); }

std::wstring WindowTest::Title() const { return WindowText(mainWindow->window); }

std::wstring WindowTest::StatusText(int part) const {
  const LRESULT info = SendMessageW(mainWindow->statusBar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0);
  // SB_GETTEXTLENGTHW returns the length in the low word and the drawing type in the high one. The
  // extra unit takes the terminating null that SB_GETTEXTW writes, and the resize drops it again:
  // 5 characters need a buffer of 6.
  std::wstring text(LOWORD(info) + 1u, L'\0');
  SendMessageW(mainWindow->statusBar, SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text.data()));
  text.resize(LOWORD(info));
  return text;
}

HMENU WindowTest::Popup(int position) const { return GetSubMenu(mainWindow->menuBar, position); }

UINT WindowTest::MenuState(int popupPosition, UINT command) const {
  return GetMenuState(Popup(popupPosition), command, MF_BYCOMMAND);
}

}  // namespace orvex::gui_test
