// Results the window never gets wrong: the list maker replaces the old list
// only with a complete one and says when it cannot, a worker that fails ends
// its run as failed without taking the window with it, and closing never
// waits on a worker that is talking to the window.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include "app/frame/window_messages.h"
#include "app/log/result_records.h"
#include "app/runs/worker_guard.h"
#include "support/dialogs.h"
#include "support/large_file.h"
#include "support/test_strings.h"
#include "support/window_text.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

using orvex::test::kAbcDigest;

using orvex::test::Wide;

// Workers throw std::bad_alloc before their second file.
class FailingWorkerTest : public WindowTest {
 protected:
  void SetUp() override {
    app::workerFileHookForTests = [](std::int32_t index) {
      if (index == 1) throw std::bad_alloc();
    };
  }
  void TearDown() override {
    app::workerFileHookForTests = nullptr;
    WindowTest::TearDown();
  }
};

TEST_F(FailingWorkerTest, AVerifyRunEndsAsFailedAndTheWindowGoesOn) {
  folder.Write("a.bin", "abc");
  folder.Write("b.bin", "abc");
  WriteList("Orvex_filelist.qpk", {{"a.bin", kAbcDigest}, {"b.bin", kAbcDigest}});
  StartWindow();
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});
  Command(201);
  ASSERT_TRUE(WaitForRunEnd());
  ASSERT_TRUE(watcher.WaitFor(1));
  EXPECT_EQ(watcher.Seen().front().text, L"[Error] The run stopped: Not enough memory.");
  EXPECT_TRUE(watcher.Seen().front().hasErrorIcon);

  const std::wstring memo = MemoText();
  EXPECT_NE(memo.find(L"match : a.bin\r\n"), std::wstring::npos) << "what was shown stays";
  EXPECT_EQ(memo.find(L"b.bin"), std::wstring::npos);
  EXPECT_EQ(memo.find(L"[Result]"), std::wstring::npos) << "no verdict for a run that did not finish";
  EXPECT_NE(memo.find(L"[Error] The run stopped: Not enough memory.\r\n"), std::wstring::npos) << Narrow(memo);
  EXPECT_EQ(Title(), L"File Integrity Check - ERROR");
  EXPECT_EQ(StatusText(0), L"Error");
  EXPECT_EQ(static_cast<COLORREF>(SendMessageW(mainWindow->totalProgressBar, PBM_GETBARCOLOR, 0, 0)), app::kBarRed);
  EXPECT_FALSE(mainWindow->isRunning);
  EXPECT_EQ(MenuState(0, 201) & MF_GRAYED, 0u) << "Start enabled again";

  app::workerFileHookForTests = nullptr;
  Command(201);
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_NE(MemoText().find(L"[Result] OK: 2  /  Broken: 0  /  Not Found: 0  /  Total: 2"), std::wstring::npos)
      << "the next run works";
}

TEST_F(FailingWorkerTest, TheListMakerWritesNothingAndSaysSo) {
  folder.Write("a.bin", "abc");
  folder.Write("Orvex_filelist.qpk", "old list");
  StartWindow();
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});
  Command(230);
  ASSERT_TRUE(WaitForRunEnd());
  ASSERT_TRUE(watcher.WaitFor(1));
  const std::wstring path = Wide(folder.Join("Orvex_filelist.qpk"));
  EXPECT_EQ(watcher.Seen().front().text, L"The hashed list could not be written.\r\n\r\n" + path + L"\r\n\r\nNot enough memory.");
  EXPECT_NE(MemoText().find(L"[Error] The hashed list was not written: " + path + L"\r\n"), std::wstring::npos);
  EXPECT_EQ(folder.Read("Orvex_filelist.qpk"), "old list");
}

class ListMakerTest : public WindowTest {
 protected:
  // Starts the window on a list in data\, so that the maker hashes that folder.
  void StartOnDataFolder() {
    DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});  // the list does not exist
    StartWindow(folder.Join("data\\list.qpk"));
    ASSERT_TRUE(watcher.WaitFor(1));
    Pump();
  }
};

TEST_F(ListMakerTest, AListThatCannotBeReplacedIsToldAndKept) {
  folder.Write("data/a.bin", "abc");
  const std::u16string list = folder.Write("Orvex_filelist.qpk", "old list");
  ASSERT_TRUE(SetFileAttributesW(reinterpret_cast<const wchar_t*>(list.c_str()), FILE_ATTRIBUTE_READONLY));
  StartOnDataFolder();
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});
  Command(230);
  ASSERT_TRUE(WaitForRunEnd());
  ASSERT_TRUE(watcher.WaitFor(1)) << "an error box";
  const SeenDialog box = watcher.Seen().front();
  const std::wstring prefix = L"The hashed list could not be written.\r\n\r\n" + Wide(list) + L"\r\n\r\n";
  EXPECT_EQ(box.text.substr(0, prefix.size()), prefix);
  EXPECT_GT(box.text.size(), prefix.size()) << "the reason follows";
  EXPECT_TRUE(box.hasErrorIcon);
  EXPECT_NE(MemoText().find(L"match : a.bin\r\n[Error] The hashed list was not written: " + Wide(list) + L"\r\n"),
            std::wstring::npos)
      << Narrow(MemoText());
  EXPECT_EQ(StatusText(0), L"Error");
  SetFileAttributesW(reinterpret_cast<const wchar_t*>(list.c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(folder.Read("Orvex_filelist.qpk"), "old list");
}

TEST_F(ListMakerTest, ClosingWhileALargeFileHashesKeepsTheOldList) {
  folder.Write("data/a.bin", "abc");
  ASSERT_TRUE(WriteLargeFile(folder.Join("data/big.bin"), 1LL << 30));
  folder.Write("Orvex_filelist.qpk", "old list");
  StartOnDataFolder();
  Command(230);
  ASSERT_TRUE(PumpUntil([&] { return MemoText().find(L"match : a.bin") != std::wstring::npos; }));
  SendMessageW(mainWindow->window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(mainWindow->window));
  EXPECT_EQ(folder.Read("Orvex_filelist.qpk"), "old list");
}

// A worker whose done message had to be sent (its post refused) reaches a
// window that is closing and waiting for it: the window handles the send
// while it waits, so the close ends at once instead of after its time-out.
TEST_F(WindowTest, ClosingNeverWaitsOnAWorkerSendingItsEnd) {
  StartWindow();
  static std::atomic<HWND> target {nullptr};
  static std::atomic<const bool*> closing {nullptr};
  target = mainWindow->window;
  closing = &mainWindow->isClosing;
  HANDLE worker = CreateThread(
      nullptr, 0,
      [](void*) -> DWORD {
        while (!*closing.load()) Sleep(1);
        SendMessageW(target.load(), app::WM_VERIFY_DONE, 0, 0);
        return 0;
      },
      nullptr, 0, nullptr);
  ASSERT_NE(worker, nullptr);
  mainWindow->workerThread.reset(worker);
  mainWindow->isRunning = true;
  const ULONGLONG before = GetTickCount64();
  SendMessageW(mainWindow->window, WM_CLOSE, 0, 0);
  EXPECT_LT(GetTickCount64() - before, 2500u) << "the close waited for its time-out";
  EXPECT_FALSE(IsWindow(mainWindow->window));
}

// A filter's redraw past the log's limit ends with the warning instead of the
// control cutting the end off unseen.
TEST_F(WindowTest, AFilterRedrawOverTheLimitEndsWithTheWarning) {
  StartWindow();
  const std::u16string big(0x100000, u'x');
  for (int i = 0; i < 40; ++i) mainWindow->resultRecords.push_back({.text = big, .isOk = true});
  mainWindow->resultRecords.push_back({.text = u"[Result] OK: 40", .isInfo = true});
  Command(234);
  const std::wstring memo = MemoText();
  const std::wstring warning(app::kLogLimitWarning.begin(), app::kLogLimitWarning.end());
  ASSERT_GE(memo.size(), warning.size());
  EXPECT_EQ(memo.substr(memo.size() - warning.size()), warning);
  EXPECT_TRUE(mainWindow->logLimitWarned);
}

}  // namespace
}  // namespace orvex::gui_test
