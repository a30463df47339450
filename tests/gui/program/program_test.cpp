// Orvex.exe started for real: its window, the single instance, the command
// line, placement kept in Orvex.dat across starts, and its exit codes.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "config/app_ini.h"
#include "support/dialogs.h"
#include "support/large_file.h"
#include "support/window_text.h"
#include "program/program_fixture.h"

namespace orvex::gui_test {
namespace {

// Call this after the program has ended, since the close is what writes the file.
config::AppIni SavedIni(const test::TempDir& folder) {
  config::AppIni ini;
  ini.iniPath = folder.Join("Orvex.dat");
  config::ReadAppIni(ini);
  return ini;
}

TEST_F(ProgramTest, ShowsItsWindowAndEndsWithZeroWhenClosed) {
  RunningProgram program = Start();
  const HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(WindowText(window), L"File Integrity Check");
  EXPECT_EQ(WindowText(MemoOf(window)), L"File Integrity Check Tool.\r\nSelect Start from the menu.\r\n");
  EXPECT_TRUE(folder.Read("Orvex.dat").empty()) << "nothing is written before the close";

  // The test sets no position of its own, so it is taken from the live window, before the close
  // makes the handle useless.
  RECT rect {};
  GetWindowRect(window, &rect);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
  const config::AppIni ini = SavedIni(folder);
  EXPECT_EQ(ini.x, rect.left);
  EXPECT_EQ(ini.y, rect.top);
  EXPECT_EQ(ini.width, 700) << "the default size";
  EXPECT_EQ(ini.height, 500);
}

TEST_F(ProgramTest, ExitCommandEndsWithZero) {
  RunningProgram program = Start();
  const HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);
  // Command 203 reaches the window as a menu choice would. No WM_CLOSE is posted here, so both the
  // exit and the written settings come from the command.
  PostMessageW(window, WM_COMMAND, 203, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
  EXPECT_FALSE(folder.Read("Orvex.dat").empty());
}

TEST_F(ProgramTest, SecondStartRaisesTheFirstWindowAndEndsWithZero) {
  RunningProgram first = Start();
  const HWND window = first.WaitForWindow();
  ASSERT_NE(window, nullptr);
  // Minimised first so that the restore can be seen: IsIconic has to go from true back to false.
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(window));

  RunningProgram second = Start(L"\"C:\\other\\list.qpk\" more words");
  EXPECT_EQ(second.WaitForExit(), 0u);
  EXPECT_FALSE(IsIconic(window)) << "the first window is restored";
  EXPECT_EQ(MainWindowsOf(0).size(), 1u) << "the second start shows no window";
  EXPECT_EQ(WindowText(MemoOf(window)), L"File Integrity Check Tool.\r\nSelect Start from the menu.\r\n")
      << "nothing of the second command line reaches the first";

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(first.WaitForExit(), 0u);
}

TEST_F(ProgramTest, AfterTheFirstEndsANewStartRuns) {
  {
    RunningProgram first = Start();
    const HWND window = first.WaitForWindow();
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    // The exit has to be complete before the next start: while the first still runs, another start
    // only raises its window and shows none, and WaitForWindow would then find nothing.
    ASSERT_EQ(first.WaitForExit(), 0u);
  }
  RunningProgram again = Start();
  const HWND window = again.WaitForWindow();
  ASSERT_NE(window, nullptr) << "the guard went with the first program";
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(again.WaitForExit(), 0u);
}

// The hashed list the program takes: a command-line list starts a run at
// once, whose error box names the list (none of these lists exists); without
// one, the settings box names the configured list.
std::wstring ListPathShown(const RunningProgram& program, HWND window, bool runStarts) {
  // The watcher polls for visible dialogs, so an error box that came up before this line is still
  // found. It has one answer, so it presses OK on the first box and then stops looking.
  DialogWatcher watcher(program.ProcessId(), {DialogAnswer::Press(IDOK)});
  if (!runStarts) PostMessageW(window, WM_COMMAND, 243, 0);
  if (!watcher.WaitFor(1)) return L"(no box)";
  const std::wstring text = watcher.Seen().front().text;
  const std::wstring label = runStarts ? L"Verify list file not found.\r\n\r\n" : L"File list: ";
  const std::size_t start = text.find(label);
  if (start == std::wstring::npos) return L"(no list path in: " + text + L")";
  const std::size_t end = text.find(L"\r\n", start + label.size());
  // The path runs from the end of the label to the next line break, or to the end of the text when
  // npos serves as the count. With "File list: " (11 characters) at 0 and the break at 21, the
  // count is 21 - 0 - 11 = 10.
  return text.substr(start + label.size(), end == std::wstring::npos ? end : end - start - label.size());
}

TEST_F(ProgramTest, CommandLineGivesTheListPath) {
  const std::wstring defaultList = folder.Path().wstring() + L"\\Orvex_filelist.qpk";
  struct Case {
    const char* name;
    std::wstring arguments;
    std::wstring listPath;
    bool runStarts;
  };
  // A quoted path ends at its closing quote and the word after it is dropped; an unquoted one
  // takes the whole line, spaces included; with no closing quote, everything after the opening one
  // counts. A lone quote leaves an empty path, which is treated like no argument, so no run
  // starts.
  const Case cases[] = {
      {"no argument", L"", defaultList, false},
      {"quoted path, then a word", L"\"D:\\games\\my list.qpk\" extra", L"D:\\games\\my list.qpk", true},
      {"unquoted path, then a word", L"D:\\games\\list.qpk extra", L"D:\\games\\list.qpk extra", true},
      {"lone double quote", L"\"", defaultList, false},
      {"unterminated quote", L"\"D:\\open ended", L"D:\\open ended", true},
  };
  // Each case has to end its program before the next begins, or the new start would only raise the
  // old window.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningProgram program = Start(c.arguments);
    const HWND window = program.WaitForWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ListPathShown(program, window, c.runStarts), c.listPath);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(), 0u);
  }
}

// Wine starts no program deeper than MAX_PATH through CreateProcessW (it
// resolves the name in a buffer of that size), where Windows takes the
// extended path. Its own loader takes any length, so the program is started
// through it from a Unix shell (Wine runs Unix programs too) and then found
// by its window. Empty when it does not show one.
RunningProgram StartThroughWineLoader(const std::wstring& exe) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  // Only Wine's kernel32 exports this function; on Windows the lookup gives null and the result is
  // empty. The step through void* keeps compilers from warning about a cast between unlike
  // function types.
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  wchar_t loader[MAX_PATH] = {}, config[MAX_PATH] = {};
  if (unixName == nullptr || GetEnvironmentVariableW(L"WINELOADER", loader, MAX_PATH) == 0 ||
      GetEnvironmentVariableW(L"WINECONFIGDIR", config, MAX_PATH) == 0) {
    return {};
  }
  const std::wstring configDos = std::wstring(config).substr(4);  // after "\\??\\"
  char* prefix = unixName(configDos.c_str());
  char* program = unixName(exe.c_str());
  if (prefix == nullptr || program == nullptr) return {};
  // The double quotes hand the script to sh as one argument, and the single quotes keep paths with
  // spaces whole. exec replaces the shell by the loader, so no shell stays behind waiting.
  std::wstring command = L"Z:\\bin\\sh -c \"WINEPREFIX='" + WideFromUtf8(prefix) + L"' exec '" + loader + L"' '" +
                         WideFromUtf8(program) + L"'\"";
  HeapFree(GetProcessHeap(), 0, prefix);
  HeapFree(GetProcessHeap(), 0, program);
  STARTUPINFOW startup {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION shell {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &shell)) return {};
  if (shell.hProcess != nullptr) CloseHandle(shell.hProcess);
  if (shell.hThread != nullptr) CloseHandle(shell.hThread);
  const ULONGLONG deadline = GetTickCount64() + 30000;
  while (GetTickCount64() < deadline) {
    // The new process id is not known, so the first main window found is taken, whatever its
    // process. Another Orvex.exe already open would be mistaken for it.
    const std::vector<HWND> windows = MainWindowsOf(0);
    if (!windows.empty()) {
      PROCESS_INFORMATION started {};
      GetWindowThreadProcessId(windows.front(), &started.dwProcessId);
      started.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                                     started.dwProcessId);
      return RunningProgram(started);
    }
    Sleep(50);
  }
  return {};
}

// A program folder deeper than MAX_PATH is still the program's own folder,
// not an ancestor that a cut module name would give: the settings box names
// the list there and the close writes Orvex.dat there.
TEST_F(ProgramTest, AProgramFolderDeeperThanMaxPathIsItsOwn) {
  std::filesystem::path deep = folder.Path();
  // Each round adds a separator and 40 equal letters, 41 characters, until the path is longer than
  // 300. From a folder of 50 characters, six rounds give 296 and the seventh 337. Each name by
  // itself stays well under the usual limit of 255.
  for (char c = 'a'; deep.wstring().size() <= 300; ++c) deep /= std::string(40, c);
  std::filesystem::create_directories(deep);
  const std::wstring deepExe = (deep / "Orvex.exe").wstring();
  std::filesystem::copy_file(exePath, deepExe);

  RunningProgram program = StartThroughWineLoader(deepExe);
  ASSERT_TRUE(program.Started());
  const HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Narrow(ListPathShown(program, window, false)), Narrow(deep.wstring() + L"\\Orvex_filelist.qpk"));
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);

  EXPECT_TRUE(std::filesystem::exists(deep / "Orvex.dat")) << "the placement is kept beside the program";
  // Walks from the folder above the program's up to and including the test folder, whose parent
  // ends the loop. A cut module name could have put the file in one of these.
  for (std::filesystem::path above = deep.parent_path(); above != folder.Path().parent_path();
       above = above.parent_path()) {
    EXPECT_FALSE(std::filesystem::exists(above / "Orvex.dat")) << Narrow(above.wstring());
  }
}

TEST_F(ProgramTest, MaximisedStateAndRestoredRectangleSurviveARestart) {
  // Gives the window a known restored rectangle and starts it unmaximised, so the maximised state
  // saved later can only come from the ShowWindow below.
  folder.Write("Orvex.dat", "[Window]\r\nX=80\r\nY=60\r\nWidth=640\r\nHeight=480\r\nMaximized=0\r\n");
  {
    RunningProgram program = Start();
    const HWND window = program.WaitForWindow();
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_MAXIMIZE);
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(program.WaitForExit(), 0u);
  }
  const config::AppIni saved = SavedIni(folder);
  EXPECT_TRUE(saved.maximized);
  // The restored rectangle has to be saved, not the maximised one, or the window would lose its
  // size at the next start.
  EXPECT_EQ(saved.x, 80);
  EXPECT_EQ(saved.width, 640);

  RunningProgram program = Start();
  const HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsZoomed(window));
  ShowWindow(window, SW_RESTORE);
  RECT rect {};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 80);
  EXPECT_EQ(rect.top, 60);
  EXPECT_EQ(rect.right - rect.left, 640);
  EXPECT_EQ(rect.bottom - rect.top, 480);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

TEST_F(ProgramTest, ClosingDuringALargeFileEndsPromptlyAndSaves) {
  // 8 GiB of zeros (sparse): far more than the five seconds the close waits.
  ASSERT_TRUE(WriteLargeFile(folder.Join("big.bin"), 8LL << 30));
  // A SHA-256 digest is 64 hex digits long. Whether this one matches is of no account, as the
  // close comes before the file is read through.
  folder.Write("list.qpk", "big.bin=" + std::string(64, '0') + "\r\n");

  RunningProgram program = Start(L"\"" + folder.Path().wstring() + L"\\list.qpk\"");
  const HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);
  const HWND label = FindWindowExW(window, nullptr, L"Static", nullptr);
  // A close any sooner could meet a program that is not hashing yet and prove nothing. The loop
  // also ends after 30 seconds, and the assertion after it tells the two outcomes apart.
  const ULONGLONG hashingBy = GetTickCount64() + 30000;
  while (WindowText(label).find(L"big.bin : ") == std::wstring::npos && GetTickCount64() < hashingBy) Sleep(50);
  ASSERT_NE(WindowText(label).find(L"big.bin : "), std::wstring::npos) << "the large file is being hashed";

  const ULONGLONG closedAt = GetTickCount64();
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(30000), 0u) << "ends, and cleanly";
  // Five seconds of waiting for the worker, then the process ends; a generous
  // bound, since only a hang is a fault here.
  EXPECT_LT(GetTickCount64() - closedAt, 20000u);
  const config::AppIni saved = SavedIni(folder);
  EXPECT_EQ(saved.width, 700);
  EXPECT_EQ(saved.height, 500);
  EXPECT_EQ(folder.Read("Orvex.dat").substr(0, 3), "\xEF\xBB\xBF");
}

TEST_F(ProgramTest, ClosingWithAWatchRunningEndsPromptly) {
  RunningProgram program = Start();
  const HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);
  PostMessageW(window, WM_COMMAND, 240, 0);
  const ULONGLONG startedBy = GetTickCount64() + 10000;
  while (WindowText(MemoOf(window)).find(L"[Watch] 10-second polling mode.") == std::wstring::npos &&
         GetTickCount64() < startedBy) {
    Sleep(50);
  }
  ASSERT_NE(WindowText(MemoOf(window)).find(L"[Watch] 10-second polling mode."), std::wstring::npos);
  // The close follows soon after the watch's line appears, so nearly all of its ten-second sleep
  // is still ahead. A close that sat it out would exceed the five-second bound.
  const ULONGLONG closedAt = GetTickCount64();
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
  // The watch sleeps for ten seconds between looks; closing must not wait for that.
  EXPECT_LT(GetTickCount64() - closedAt, 5000u);
}

TEST_F(ProgramTest, TextsBesideTheProgramAreRead) {
  // Without this file the texts are the English ones the first test expects, so Japanese can only
  // come from here. The memo's final line break is not part of the table's value.
  folder.Write("Orvex_gui_u.txt", "[jp]\r\nMainForm.caption=ファイル整合性チェック\r\nResultMemo.list=開始してください。\r\n");
  RunningProgram program = Start();
  const HWND window = program.WaitForWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(WindowText(window), L"ファイル整合性チェック");
  EXPECT_EQ(WindowText(MemoOf(window)), L"開始してください。\r\n");
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

}  // namespace
}  // namespace orvex::gui_test
