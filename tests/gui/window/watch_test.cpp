// The directory watch in the window: its start and stop, what it tells of the
// program's folder, and that nothing of it outlives Stop Watch or the window.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/large_file.h"
#include "support/test_strings.h"
#include "support/window_text.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

using orvex::test::kAbcDigest;
// Looks this far apart keep the tests short (the product looks every 10
// seconds), and still leave a test time to make several changes between two
// looks right after one has reported.
constexpr DWORD kTestIntervalMs = 500;

using orvex::test::Wide;

// The log's "[Watch]" lines after the two start lines.
std::vector<std::wstring> WatchReports(const std::wstring& memo) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = memo.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
    const std::wstring line = memo.substr(start, end - start);
    if (line.starts_with(L"[Watch] ") && !line.starts_with(L"[Watch] Starting") && !line.starts_with(L"[Watch] 10-second")) {
      lines.push_back(line);
    }
  }
  return lines;
}

void SetWriteTime(const std::u16string& path, ULONGLONG fileTime) {
  HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const FILETIME time {static_cast<DWORD>(fileTime), static_cast<DWORD>(fileTime >> 32)};
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
  CloseHandle(file);
}

class WatchTest : public WindowTest {
 protected:
  // Starts the watch with short looks and lets its first look pass.
  void StartFastWatch() {
    mainWindow->watchIntervalMs = kTestIntervalMs;
    Command(240);
    ASSERT_NE(mainWindow->watchThread, nullptr);
    PumpFor(kTestIntervalMs / 2);
  }
  // Pumps for `ms` milliseconds.
  static void PumpFor(DWORD ms) {
    const ULONGLONG end = GetTickCount64() + ms;
    while (GetTickCount64() < end) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      Pump();
    }
  }
  // A run that is still busy when the test acts, of two files, so that a
  // cancel ends it before its verdict.
  void LayOutLongRun() {
    ASSERT_TRUE(WriteLargeFile(folder.Join("big.bin"), 512LL << 20));
    folder.Write("a.bin", "abc");
    WriteList("Orvex_filelist.qpk", {{"big.bin", kAbcDigest}, {"a.bin", kAbcDigest}});
  }
  // Puts a file with `bytes` (and a last-write time, when given) at `name` in
  // one step, made beside it in a sub-folder the watch does not look into.
  void Place(const char* name, const char* bytes, ULONGLONG fileTime = 0) {
    const std::u16string staged = folder.Write("sub/staged", bytes);
    if (fileTime != 0) SetWriteTime(staged, fileTime);
    const std::u16string target = folder.Join(name);
    EXPECT_TRUE(MoveFileExW(reinterpret_cast<const wchar_t*>(staged.c_str()), reinterpret_cast<const wchar_t*>(target.c_str()),
                            MOVEFILE_REPLACE_EXISTING));
  }
  bool WaitForReport(const std::wstring& line) {
    return PumpUntil([&] { return MemoText().find(line + L"\r\n") != std::wstring::npos; }, 10000);
  }
};

TEST_F(WatchTest, StartsOnceStopsAndStartsAgain) {
  StartWindow();
  Command(240);
  const std::wstring started = L"[Watch] Starting directory watch: " + Wide(folder.Text()) +
                               L"\r\n[Watch] 10-second polling mode.\r\n";
  EXPECT_EQ(MemoText(), L"File Integrity Check Tool.\r\nSelect Start from the menu.\r\n" + started);
  EXPECT_EQ(StatusText(0), L"Watching...");
  Command(240);
  EXPECT_EQ(MemoText().find(started), MemoText().rfind(started)) << "a second Start Watch adds nothing";

  const ULONGLONG before = GetTickCount64();
  Command(241);
  EXPECT_LT(GetTickCount64() - before, 2000u) << "the waiting thread ends at once";
  EXPECT_NE(MemoText().find(L"[Watch] Directory watch stopped.\r\n"), std::wstring::npos);
  EXPECT_EQ(StatusText(0), L"Watch stopped");
  EXPECT_EQ(SendMessageW(mainWindow->fileProgressBar, PBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(SendMessageW(mainWindow->totalProgressBar, PBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(mainWindow->watchThread, nullptr);

  Command(241);  // while idle: nothing
  Command(240);
  EXPECT_NE(mainWindow->watchThread, nullptr) << "a fresh watch";
  EXPECT_EQ(StatusText(0), L"Watching...");
}

TEST_F(WatchTest, TellsAddedModifiedAndRemovedFilesAndNothingElse) {
  folder.Write("keep.txt", "same");
  folder.Write("change.txt", "abc");
  folder.Write("gone.txt", "abc");
  folder.Write("sub/inner.txt", "abc");
  StartWindow();
  StartFastWatch();

  Place("new.txt", "abc");
  ASSERT_TRUE(WaitForReport(L"[Watch] Added: new.txt"));
  Place("change.txt", "abcd", 130000000000000000ULL);
  ASSERT_TRUE(WaitForReport(L"[Watch] Modified: change.txt"));
  std::filesystem::remove(folder.Path() / "gone.txt");
  ASSERT_TRUE(WaitForReport(L"[Watch] Removed: gone.txt"));
  // A look has just reported: these changes all come with the next one,
  // together and sorted by name.
  Place("b.txt", "abc");
  Place("a.txt", "abc");
  std::filesystem::remove(folder.Path() / "new.txt");
  folder.Write("sub/inner.txt", "changed inside a sub-folder");
  ASSERT_TRUE(WaitForReport(L"[Watch] Removed: new.txt"));
  PumpFor(3 * kTestIntervalMs);
  EXPECT_EQ(WatchReports(MemoText()),
            (std::vector<std::wstring> {L"[Watch] Added: new.txt", L"[Watch] Modified: change.txt",
                                        L"[Watch] Removed: gone.txt", L"[Watch] Added: a.txt", L"[Watch] Added: b.txt",
                                        L"[Watch] Removed: new.txt"}))
      << "one line per change; nothing for unchanged files or sub-folders";
  EXPECT_EQ(StatusText(0), L"Watching...") << "reports change only the log";
}

TEST_F(WatchTest, NothingIsToldAfterStopWatch) {
  StartWindow();
  StartFastWatch();
  folder.Write("late.txt", "abc");
  // Not pumped: the look's report waits in the queue when Stop Watch comes.
  Sleep(3 * kTestIntervalMs);
  Command(241);
  folder.Write("later.txt", "abc");
  PumpFor(3 * kTestIntervalMs);
  EXPECT_EQ(WatchReports(MemoText()), (std::vector<std::wstring> {L"[Watch] Directory watch stopped."}));
}

TEST_F(WatchTest, StopDuringARunOrTheMakerLeavesTheirBarsAndStatus) {
  LayOutLongRun();
  struct Case {
    const char* name;
    UINT command;
    bool barMoves;  // the maker shows no byte progress
  };
  for (const Case& c : {Case {"verify run", 201, true}, Case {"list maker", 230, false}}) {
    SCOPED_TRACE(c.name);
    StartWindow();
    Command(240);
    Command(c.command);
    ASSERT_TRUE(mainWindow->isRunning);
    if (c.barMoves) {
      ASSERT_TRUE(PumpUntil([&] { return SendMessageW(mainWindow->fileProgressBar, PBM_GETPOS, 0, 0) > 0; }));
    }
    const std::wstring status = StatusText(0);
    const LRESULT fileBar = SendMessageW(mainWindow->fileProgressBar, PBM_GETPOS, 0, 0);
    // Sent without pumping, so that the run's own messages change nothing meanwhile.
    SendMessageW(mainWindow->window, WM_COMMAND, 241, 0);
    EXPECT_EQ(mainWindow->watchThread, nullptr);
    EXPECT_NE(MemoText().find(L"[Watch] Directory watch stopped.\r\n"), std::wstring::npos);
    EXPECT_EQ(StatusText(0), status);
    EXPECT_NE(status, L"Watch stopped");
    EXPECT_EQ(SendMessageW(mainWindow->fileProgressBar, PBM_GETPOS, 0, 0), fileBar);
    Command(202);
    ASSERT_TRUE(WaitForRunEnd());
    mainWindow.reset();
    Pump();
  }
}

TEST_F(WatchTest, StartDuringARunIsRefused) {
  LayOutLongRun();
  StartWindow();
  Command(201);
  ASSERT_TRUE(mainWindow->isRunning);
  Command(240);
  EXPECT_EQ(mainWindow->watchThread, nullptr);
  EXPECT_EQ(MemoText().find(L"[Watch]"), std::wstring::npos);
  Command(202);
  ASSERT_TRUE(WaitForRunEnd());
}

TEST_F(WatchTest, ClosingEndsTheWatchAtOnce) {
  StartWindow();
  Command(240);  // the product's 10-second looks: the thread waits on its stop event
  HANDLE thread = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), mainWindow->watchThread.get(), GetCurrentProcess(), &thread, SYNCHRONIZE,
                              FALSE, 0));
  Sleep(200);
  const ULONGLONG before = GetTickCount64();
  SendMessageW(mainWindow->window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(thread, 2000), WAIT_OBJECT_0) << "the watch thread has ended";
  EXPECT_LT(GetTickCount64() - before, 2000u);
  CloseHandle(thread);
  EXPECT_FALSE(IsWindow(mainWindow->window));
}

}  // namespace
}  // namespace orvex::gui_test
