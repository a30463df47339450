// Tools > Quick check in the window: the same check as `orvex verify
// --quick` over the hashed list, its [Quick] line after the summary, and the
// setting that makes Start quick too.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/file_stamp.h"
#include "quick/test_seam.h"
#include "support/dialogs.h"
#include "support/test_strings.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

using orvex::test::kAbcDigest;
constexpr UINT kStart = 201;
constexpr UINT kQuickCheck = 245;

// The quick check's clock an hour ahead: files written a moment ago are then
// outside the racy window, as an install's are.
std::int64_t SettledClock() { return platform::WallClockNanoseconds() + 3600LL * 1'000'000'000; }

class QuickCheckTest : public WindowTest {
 protected:
  void SetUp() override {
    wchar_t old[32768] = {};
    if (GetEnvironmentVariableW(L"LOCALAPPDATA", old, 32768) > 0) savedCache = old;
    SetEnvironmentVariableW(L"LOCALAPPDATA", (folder.Path() / "cache").c_str());
    quick::test_seam::SetClock(SettledClock);
    folder.Write("data/a.pak", "abc");
    folder.Write("data/b.pak", "abc");
    WriteList("Orvex_filelist.qpk", {{"data/a.pak", kAbcDigest}, {"data/b.pak", kAbcDigest}});
  }
  void TearDown() override {
    quick::test_seam::SetClock(nullptr);
    SetEnvironmentVariableW(L"LOCALAPPDATA", savedCache.empty() ? nullptr : savedCache.c_str());
    WindowTest::TearDown();
  }

  // Runs `command` to its end and gives the log's text; the warning box of a
  // run with a broken file is answered.
  std::wstring Run(UINT command) {
    DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});
    Command(command);
    EXPECT_TRUE(WaitForRunEnd());
    return MemoText();
  }

  std::wstring savedCache;
};

TEST_F(QuickCheckTest, ReadsOnlyWhatMayHaveChanged) {
  StartWindow();
  EXPECT_EQ(MenuState(3, kQuickCheck) & MF_GRAYED, 0u);
  const std::wstring first = Run(kQuickCheck);
  EXPECT_NE(first.find(L"[Result] OK: 2  /  Broken: 0  /  Not Found: 0  /  Total: 2\r\n"
                       L"[Quick] 0 files unchanged since their last full read, 2 read\r\n"),
            std::wstring::npos)
      << first;
  EXPECT_NE(Run(kQuickCheck).find(L"[Quick] 2 files unchanged since their last full read, 0 read\r\n"),
            std::wstring::npos);
  // Content changed with the size kept: the change time tells.
  folder.Write("data/b.pak", "abd");
  const std::wstring changed = Run(kQuickCheck);
  EXPECT_NE(changed.find(L"[BROKEN]    data\\b.pak"), std::wstring::npos) << changed;
  EXPECT_NE(changed.find(L"[Quick] 1 file unchanged since its last full read, 1 read\r\n"), std::wstring::npos);
  // Start stays a full read without a [Quick] line.
  EXPECT_EQ(Run(kStart).find(L"[Quick]"), std::wstring::npos);
}

TEST_F(QuickCheckTest, QuickStartMakesStartQuick) {
  folder.Write("Orvex_config_u.txt", "[default]\r\nQuickStart=1\r\n");
  StartWindow();
  (void)Run(kStart);
  const std::wstring second = Run(kStart);
  EXPECT_NE(second.find(L"[Quick] 2 files unchanged since their last full read, 0 read\r\n"), std::wstring::npos)
      << second;
}

}  // namespace
}  // namespace orvex::gui_test
