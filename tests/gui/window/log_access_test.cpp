// The result log for screen readers and the keyboard: the events a real edit
// control raises (new text, a changed selection), the focus on activation and
// Tab, and the font, margins and input method it reports.
#include <windows.h>

#include <gtest/gtest.h>
#include <imm.h>

#include <vector>

#include "app/log/log_view.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

// A hook out of context, as a screen reader's: its events come while this
// thread takes its messages.
class LogAccessTest : public WindowTest {
 protected:
  void SetUp() override {
    seen.clear();
    hook = SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_TEXTSELECTIONCHANGED, nullptr, OnEvent,
                           GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
  }
  void TearDown() override {
    UnhookWinEvent(hook);
    WindowTest::TearDown();
  }

  // The events of `kind` the log raised for its whole text.
  [[nodiscard]] int Count(DWORD kind) const {
    int count = 0;
    for (const Seen& event : seen) {
      count += event.kind == kind && event.window == mainWindow->resultMemo && event.object == OBJID_CLIENT &&
               event.child == CHILDID_SELF;
    }
    return count;
  }

  void PumpFor(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    (void)PumpUntil([end] { return GetTickCount64() >= end; }, ms + 1000);
  }

  struct Seen {
    DWORD kind;
    HWND window;
    LONG object;
    LONG child;
  };
  static inline std::vector<Seen> seen;

 private:
  static void CALLBACK OnEvent(HWINEVENTHOOK, DWORD kind, HWND window, LONG object, LONG child, DWORD, DWORD) {
    seen.push_back({kind, window, object, child});
  }
  HWINEVENTHOOK hook = nullptr;
};

// Lines that come in as a run's do: the first change is told at once, the
// rest at most four times a second, and the last of them always.
TEST_F(LogAccessTest, NewTextIsToldAFewTimesASecondAndSelectionsAsTheyChange) {
  StartWindow();
  PumpFor(400);
  seen.clear();
  const ULONGLONG start = GetTickCount64();
  app::AppendToLogView(mainWindow->resultMemo, u"first\r\n");
  Pump();
  EXPECT_EQ(Count(EVENT_OBJECT_VALUECHANGE), 1) << "told at once";
  constexpr int kAppends = 200;
  for (int i = 0; i < kAppends; ++i) app::AppendToLogView(mainWindow->resultMemo, u"match : a.bin\r\n");
  PumpFor(600);
  const ULONGLONG elapsed = GetTickCount64() - start;
  const int told = Count(EVENT_OBJECT_VALUECHANGE);
  EXPECT_GE(told, 2) << "the burst is told too";
  EXPECT_LE(static_cast<ULONGLONG>(told), 2 + elapsed / 250) << "at most four times a second, over " << elapsed << " ms";

  struct Selection {
    const char* name;
    WPARAM start;
    LPARAM end;
    int events;
  };
  const Selection selections[] = {
      {"a word selected", 0, 5, 1},
      {"the same selection again", 0, 5, 0},
      {"the selection dropped", 3, 3, 1},
      {"all", 0, -1, 1},
  };
  for (const Selection& selection : selections) {
    seen.clear();
    SendMessageW(mainWindow->resultMemo, EM_SETSEL, selection.start, selection.end);
    Pump();
    EXPECT_EQ(Count(EVENT_OBJECT_TEXTSELECTIONCHANGED), selection.events) << selection.name;
    EXPECT_EQ(Count(EVENT_OBJECT_VALUECHANGE), 0) << selection.name;
  }
}

// The keyboard reaches the log without a click: the window's activation gives
// it the focus, and Tab keeps the focus on the window's controls that take
// the keyboard (the log is the only one). Its font and margins are the ones
// it paints with, and no input method window opens over a read-only log.
TEST_F(LogAccessTest, TheLogHasTheFocusAndAnswersAsAnEditControl) {
  StartWindow();
  const HWND memo = mainWindow->resultMemo;
  const auto focus = [] {
    GUITHREADINFO info {};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &info));
    return info.hwndFocus;
  };
  const HWND other = CreateWindowExW(0, L"STATIC", L"another window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                     nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  SetActiveWindow(other);
  Pump();
  EXPECT_EQ(focus(), other);
  SetActiveWindow(mainWindow->window);
  Pump();
  EXPECT_EQ(focus(), memo) << "activating the window gives the log the focus";
  DestroyWindow(other);
  Pump();

  BYTE keys[256] = {};
  ASSERT_TRUE(GetKeyboardState(keys));
  for (const bool shift : {false, true}) {
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    SendMessageW(memo, WM_KEYDOWN, VK_TAB, 0);
    Pump();
    EXPECT_EQ(focus(), memo) << (shift ? "Shift+Tab" : "Tab");
  }
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  EXPECT_EQ(GetWindowLongW(memo, GWL_STYLE) & WS_TABSTOP, WS_TABSTOP);

  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(memo, WM_GETFONT, 0, 0)), mainWindow->memoFont.get());
  EXPECT_EQ(SendMessageW(memo, EM_GETMARGINS, 0, 0), MAKELONG(2, 2)) << "the 2 pixels painted either side";
  HIMC context = ImmGetContext(memo);
  EXPECT_EQ(context, nullptr) << "no input method for the log";
  if (context != nullptr) ImmReleaseContext(memo, context);
}

}  // namespace
}  // namespace orvex::gui_test
