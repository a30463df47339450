// Placement at start-up and the close sequence: Orvex.dat written from the
// window's restored rectangle, queued worker payloads released.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "app/frame/window_messages.h"
#include "app/runs/worker_guard.h"
#include "config/app_ini.h"
#include "verify/entry_verify.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

// Checks that Orvex.dat places the window at start-up and takes its placement back at close, and
// that a close leaves no worker message or temporary file behind. The placement tests write the
// file, start the window and compare rectangles; the close tests change the window, send WM_CLOSE
// and read the file back through ReadAppIni. The last two tests hold the worker in a hook before
// its file, so that a close or a logoff meets a run still under way, and a timer on the test
// thread lets the worker go.
RECT WorkArea() {
  RECT area {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

RECT WindowRect(HWND window) {
  RECT rect {};
  GetWindowRect(window, &rect);
  return rect;
}

config::AppIni SavedIni(const test::TempDir& folder) {
  config::AppIni ini;
  ini.iniPath = folder.Join("Orvex.dat");
  config::ReadAppIni(ini);
  return ini;
}

// SendMessageW returns only after the close has been handled, so the window must be gone, and the
// file can be read, without any pumping.
void Close(app::MainWindow& window) {
  EXPECT_EQ(SendMessageW(window.window, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(window.window));
}

TEST_F(WindowTest, OpensWhereOrvexDatPlacesIt) {
  const RECT area = WorkArea();
  const int width = area.right - area.left, height = area.bottom - area.top;
  struct Case {
    const char* name;
    std::string ini;
    RECT expected;
  };
  // The last three cases are computed or corrected placements. An X of -1 drops the stored Y=70
  // too: in a work area 1000 wide from 0, a width of 600 gives left (1000 - 600) / 2 = 200 and
  // right 800. An X 100 short of the right edge would put 500 of the 600 outside, so left becomes
  // right - 600 while Y stays 20.
  const Case cases[] = {
      {"stored rectangle", "[Window]\r\nX=30\r\nY=40\r\nWidth=640\r\nHeight=480\r\n",
       {30, 40, 30 + 640, 40 + 480}},
      {"X of -1 centres", "[Window]\r\nX=-1\r\nY=70\r\nWidth=600\r\nHeight=400\r\n",
       {area.left + (width - 600) / 2, area.top + (height - 400) / 2, area.left + (width - 600) / 2 + 600,
        area.top + (height - 400) / 2 + 400}},
      {"too small is raised to 500 x 300", "[Window]\r\nX=10\r\nY=10\r\nWidth=200\r\nHeight=100\r\n",
       {10, 10, 510, 310}},
      {"off the right edge moves left",
       "[Window]\r\nX=" + std::to_string(area.right - 100) + "\r\nY=20\r\nWidth=600\r\nHeight=400\r\n",
       {area.right - 600, 20, area.right, 420}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write("Orvex.dat", c.ini);
    StartWindow();
    const RECT rect = WindowRect(mainWindow->window);
    EXPECT_EQ(rect.left, c.expected.left);
    EXPECT_EQ(rect.top, c.expected.top);
    EXPECT_EQ(rect.right, c.expected.right);
    EXPECT_EQ(rect.bottom, c.expected.bottom);
    mainWindow.reset();
    Pump();
  }
}

TEST_F(WindowTest, FirstCloseWritesACompleteOrvexDatWithThePlacement) {
  StartWindow();
  SetWindowPos(mainWindow->window, nullptr, 25, 35, 650, 450, SWP_NOZORDER);
  Pump();
  Close(*mainWindow);
  const std::string written = folder.Read("Orvex.dat");
  ASSERT_FALSE(written.empty());
  // The UTF-8 byte order mark.
  EXPECT_EQ(written.substr(0, 3), "\xEF\xBB\xBF");
  for (const char* section : {"[Window]", "[Config]", "[Pack]", "[App]"}) {
    EXPECT_NE(written.find(section), std::string::npos) << section;
  }
  const config::AppIni ini = SavedIni(folder);
  EXPECT_EQ(ini.x, 25);
  EXPECT_EQ(ini.y, 35);
  EXPECT_EQ(ini.width, 650);
  EXPECT_EQ(ini.height, 450);
  EXPECT_FALSE(ini.maximized);
}

TEST_F(WindowTest, CloseRewritesOnlyTheWindowKeysOfAnExistingFile) {
  // The note line and ShowOkFiles=0 lie outside the window keys; finding both after the close
  // shows that the rest of the file was kept.
  folder.Write("Orvex.dat", "; my notes\r\n[Window]\r\nX=10\r\nY=10\r\nWidth=600\r\nHeight=400\r\n"
                            "[App]\r\nAutoStart=0\r\nShowOkFiles=0\r\n");
  StartWindow();
  SetWindowPos(mainWindow->window, nullptr, 44, 55, 620, 410, SWP_NOZORDER);
  Pump();
  Close(*mainWindow);
  const std::string written = folder.Read("Orvex.dat");
  EXPECT_NE(written.find("; my notes\r\n"), std::string::npos);
  EXPECT_NE(written.find("ShowOkFiles=0\r\n"), std::string::npos);
  const config::AppIni ini = SavedIni(folder);
  EXPECT_EQ(ini.x, 44);
  EXPECT_EQ(ini.y, 55);
  EXPECT_EQ(ini.width, 620);
  EXPECT_EQ(ini.height, 410);
  EXPECT_FALSE(ini.showOkFiles);
}

TEST_F(WindowTest, FileDeletedWhileRunningIsWrittenWholeAtClose) {
  folder.Write("Orvex.dat", "[Window]\r\nX=10\r\nY=10\r\n[App]\r\nShowOkFiles=0\r\n");
  StartWindow();
  // Removed after the start, so ShowOkFiles=0 is left only in the running program. The [Config]
  // section was not in the deleted file, so finding it shows that the template was written.
  std::filesystem::remove(folder.Path() / "Orvex.dat");
  Close(*mainWindow);
  const std::string written = folder.Read("Orvex.dat");
  EXPECT_NE(written.find("[Config]"), std::string::npos) << "the complete template";
  EXPECT_FALSE(SavedIni(folder).showOkFiles) << "with the values in force";
}

TEST_F(WindowTest, MaximisedWindowStoresItsRestoredRectangleAndReopensMaximised) {
  folder.Write("Orvex.dat", "[Window]\r\nX=60\r\nY=70\r\nWidth=640\r\nHeight=480\r\nMaximized=0\r\n");
  StartWindow();
  ShowWindow(mainWindow->window, SW_MAXIMIZE);
  Pump();
  Close(*mainWindow);
  const config::AppIni ini = SavedIni(folder);
  EXPECT_TRUE(ini.maximized);
  // The values from before the maximising, not the rectangle the window covered when it closed.
  EXPECT_EQ(ini.x, 60);
  EXPECT_EQ(ini.y, 70);
  EXPECT_EQ(ini.width, 640);
  EXPECT_EQ(ini.height, 480);
  mainWindow.reset();
  Pump();

  StartWindow();
  EXPECT_TRUE(IsZoomed(mainWindow->window));
  // Restoring brings out the rectangle kept beneath the maximised state, which must have survived
  // the second start as well.
  ShowWindow(mainWindow->window, SW_RESTORE);
  Pump();
  const RECT rect = WindowRect(mainWindow->window);
  EXPECT_EQ(rect.left, 60);
  EXPECT_EQ(rect.top, 70);
  EXPECT_EQ(rect.right - rect.left, 640);
  EXPECT_EQ(rect.bottom - rect.top, 480);
}

TEST_F(WindowTest, ExitCommandClosesTheWindowAndSaves) {
  StartWindow();
  // Sent, not pumped: the quit message must stay in the queue to be seen.
  EXPECT_EQ(SendMessageW(mainWindow->window, WM_COMMAND, 203, 0), 0);
  EXPECT_FALSE(IsWindow(mainWindow->window));
  EXPECT_FALSE(folder.Read("Orvex.dat").empty());
  MSG quit {};
  // Taken out of the queue as well as seen, so that it does not end a later message loop on this
  // thread.
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the message loop is told to end";
  EXPECT_EQ(quit.wParam, 0u);
}

TEST_F(WindowTest, CloseReleasesQueuedWorkerPayloads) {
  StartWindow();
  const HWND window = mainWindow->window;
  Pump();
  // Posted and not pumped, so the three payloads are still queued when WM_CLOSE, which is sent,
  // reaches the window ahead of them. The close itself has to take them out.
  PostMessageW(window, app::WM_VERIFY_FILE_START, 0, reinterpret_cast<LPARAM>(new app::FileStartInfo {1, 2}));
  PostMessageW(window, app::WM_VERIFY_FILE_RESULT, 0, reinterpret_cast<LPARAM>(new verify::FileResult {}));
  PostMessageW(window, app::WM_VERIFY_FILE_PROGRESS, 0, reinterpret_cast<LPARAM>(new app::ByteProgress {1, 2}));
  Close(*mainWindow);
  MSG left {};
  while (PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)) {
    EXPECT_EQ(left.message, static_cast<UINT>(WM_QUIT)) << "a worker message left: " << left.message;
  }
}

// A close while the worker winds down: the window goes on taking its
// messages (Windows shows a window that takes none for 5 s as not
// responding). The worker is held before its file until a timer of this
// thread, whose ticks come only while the thread takes messages, lets it go.
class CloseWhileRunningTest : public WindowTest {
 protected:
  // The state is static and outlives a test, so each one starts it afresh. The event is
  // manual-reset: once set it stays set, and a later wait in the hook passes at once.
  void SetUp() override {
    held = false;
    ticks = 0;
    release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Runs on the worker's thread. It reports the hold first, then waits; the 60 s limit lets the
    // worker go on even if no tick ever sets the event.
    app::workerFileHookForTests = [](std::int32_t) {
      held = true;
      WaitForSingleObject(release, 60000);
    };
  }
  void TearDown() override {
    // The hook goes first, then the event is set, so that a worker still held after a test that
    // stopped early can go on before the base class tears down.
    app::workerFileHookForTests = nullptr;
    SetEvent(release);
    CloseHandle(release);
    WindowTest::TearDown();
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    // With a 20 ms timer the fifth tick comes after about 100 ms; later ticks are only counted.
    if (++ticks == kTicksToRelease) SetEvent(release);
  }

  static constexpr int kTicksToRelease = 5;
  // Atomic because the worker writes it while the test thread reads it; `ticks` is used on the
  // test thread alone.
  static inline std::atomic<bool> held {false};
  static inline int ticks = 0;
  static inline HANDLE release = nullptr;
};

TEST_F(CloseWhileRunningTest, TheWindowAnswersWhileTheWorkerWindsDown) {
  folder.Write("a.bin", "abc");
  WriteList("Orvex_filelist.qpk", {{"a.bin", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}});
  StartWindow();
  Command(201);
  ASSERT_TRUE(PumpUntil([] { return held.load(); })) << "the worker holds before its file";
  // A timer without a window: its ticks are messages of this thread, passed to Tick when a loop
  // dispatches them. The test does not pump from here on, so only a loop inside the close can
  // deliver them.
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, Tick);
  ASSERT_NE(timer, 0u);
  const ULONGLONG closeStart = GetTickCount64();
  EXPECT_EQ(SendMessageW(mainWindow->window, WM_CLOSE, 0, 0), 0);
  const ULONGLONG closeTime = GetTickCount64() - closeStart;
  KillTimer(nullptr, timer);
  EXPECT_FALSE(IsWindow(mainWindow->window));
  EXPECT_GE(ticks, kTicksToRelease) << "the timer's messages were taken during the close";
  EXPECT_LT(closeTime, 5000u) << "the worker, let go by the timer, ended the wait";
}

// A logoff during a verify run: the report of the run, written as
// its results come, is no report; its temporary file is gone, and the window
// too, before the message returns (the process may be ended at any moment
// afterwards).
TEST_F(CloseWhileRunningTest, ALogoffLeavesNoTemporaryFileOfTheRunsReport) {
  folder.Write("a.bin", "abc");
  WriteList("Orvex_filelist.qpk", {{"a.bin", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}});
  const auto temporaries = [this] {
    int count = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder.Path())) {
      // Adds 1 for each name that contains ".orvex=", the mark of a temporary file.
      count += item.path().filename().string().find(".orvex=") != std::string::npos;
    }
    return count;
  };
  StartWindow();
  Command(201);
  ASSERT_TRUE(PumpUntil([] { return held.load(); })) << "the worker holds before its file";
  // Makes the count of 0 after the logoff meaningful: the temporary file did exist while the
  // worker was held.
  EXPECT_EQ(temporaries(), 1) << "the run's report on its way";
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, Tick);
  ASSERT_NE(timer, 0u);
  EXPECT_EQ(SendMessageW(mainWindow->window, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP), 0);
  KillTimer(nullptr, timer);
  EXPECT_FALSE(IsWindow(mainWindow->window));
  EXPECT_EQ(temporaries(), 0);
}

}  // namespace
}  // namespace orvex::gui_test
