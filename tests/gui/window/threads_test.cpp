// The window's runs on several hashing threads: the log still gets every file
// in list order, and Cancel and closing stop every thread without losing what
// was shown. HashThreads forces the count, so the tests do not depend on the
// machine's processors or drive.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "app/runs/worker_guard.h"
#include "support/dialogs.h"
#include "support/large_file.h"
#include "support/test_strings.h"
#include "support/window_text.h"
#include "text/utf.h"
#include "verify/file_hash.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

using orvex::test::kAbcDigest;

class ThreadedRunTest : public WindowTest {
 protected:
  void SetUp() override { folder.Write("Orvex_config_u.txt", "[default]\r\nHashThreads=3\r\n"); }

  // A file no hashing thread holds open: an open that shares nothing fails
  // while any other handle to the file is open.
  bool NobodyReads(const std::string& name) const {
    const std::u16string path = folder.Join(name);
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
  }

  bool WaitForBytesOf(const std::wstring& labelStart) {
    return PumpUntil([&] { return WindowText(mainWindow->progressLabel).starts_with(labelStart); });
  }
};

TEST_F(ThreadedRunTest, ManyFilesOfMixedSizesReachTheLogInListOrder) {
  // Sizes vary so that the threads finish out of order: every tenth file is
  // 3 MiB, the others up to 200 KB; every seventh is broken, every eleventh missing.
  constexpr int kFiles = 240;
  std::vector<std::pair<std::string, std::string>> entries;
  std::vector<std::wstring> lines;
  int broken = 0, missing = 0;
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "d/" + std::to_string(i) + ".bin";
    const std::wstring shown = L"d\\" + std::to_wstring(i) + L".bin";
    if (i % 11 == 5) {
      entries.emplace_back(name, kAbcDigest);
      lines.push_back(L"[NOT FOUND] " + shown + L"\r\n");
      ++missing;
      continue;
    }
    const std::size_t size = i % 10 == 0 ? 3u << 20 : static_cast<std::size_t>((i * 7919) % 200000);
    std::string bytes(size, '\0');
    for (std::size_t b = 0; b < size; ++b) bytes[b] = static_cast<char>((b * 31 + static_cast<std::size_t>(i)) & 0xFF);
    const std::u16string path = folder.Write(name, bytes);
    std::string digest = text::Utf16ToUtf8(verify::ComputeFileSha256(path, 0, nullptr));
    if (i % 7 == 3) {
      digest[0] = digest[0] == '0' ? '1' : '0';
      lines.push_back(L"[BROKEN]    " + shown + L"\r\n");
      ++broken;
    } else {
      lines.push_back(L"match : " + shown + L"\r\n");
    }
    entries.emplace_back(name, digest);
  }
  WriteList("Orvex_filelist.qpk", entries);
  StartWindow();
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});
  Command(201);
  ASSERT_TRUE(WaitForRunEnd());
  ASSERT_TRUE(watcher.WaitFor(1)) << "the warning box";

  const std::wstring memo = MemoText();
  std::size_t at = 0;
  for (int i = 0; i < kFiles; ++i) {
    const std::size_t found = memo.find(lines[static_cast<std::size_t>(i)], at);
    ASSERT_NE(found, std::wstring::npos) << "file " << i << " is missing or out of order:\n" << Narrow(memo);
    at = found + lines[static_cast<std::size_t>(i)].size();
  }
  const int ok = kFiles - broken - missing;
  EXPECT_EQ(mainWindow->summary.okCount, ok);
  EXPECT_EQ(mainWindow->summary.brokenCount, broken);
  EXPECT_EQ(mainWindow->summary.notFoundCount, missing);
  const std::wstring summary = L"[Result] OK: " + std::to_wstring(ok) + L"  /  Broken: " + std::to_wstring(broken) +
                               L"  /  Not Found: " + std::to_wstring(missing) + L"  /  Total: " +
                               std::to_wstring(kFiles) + L"\r\n";
  EXPECT_NE(memo.find(summary), std::wstring::npos) << Narrow(memo);
  EXPECT_NE(memo.find(std::to_wstring(broken + missing) + L" files broken!\r\n"), std::wstring::npos);
  EXPECT_EQ(mainWindow->resultRecords.size(), static_cast<std::size_t>(kFiles) + 12 + 5 + 2 + 2);
  EXPECT_EQ(Title(), L"File Integrity Check - ERROR");
  EXPECT_EQ(WindowText(mainWindow->progressLabel), L"");
}

TEST_F(ThreadedRunTest, CancelFinishesTheFileUnderWayAndShowsNoFileAfterIt) {
  // The small files behind the large one are hashed ahead while it is read;
  // none of them may reach the log once Cancel is chosen.
  folder.Write("a.bin", "abc");
  ASSERT_TRUE(WriteLargeFile(folder.Join("big.bin"), 1LL << 30));
  std::vector<std::pair<std::string, std::string>> entries = {{"a.bin", kAbcDigest}, {"big.bin", kAbcDigest}};
  for (int i = 0; i < 50; ++i) {
    folder.Write("s" + std::to_string(i) + ".bin", "abc");
    entries.emplace_back("s" + std::to_string(i) + ".bin", kAbcDigest);
  }
  WriteList("Orvex_filelist.qpk", entries);
  StartWindow();
  Command(201);
  ASSERT_TRUE(WaitForBytesOf(L"2/52 : big.bin : ")) << "the large file's bytes are shown";
  Command(202);
  ASSERT_TRUE(WaitForRunEnd());
  const std::wstring memo = MemoText();
  EXPECT_NE(memo.find(L"match : a.bin\r\n[BROKEN]    big.bin\r\n"), std::wstring::npos) << Narrow(memo);
  EXPECT_EQ(memo.find(L"s0.bin"), std::wstring::npos) << "no file after the cancel";
  const std::wstring ending = L"\r\nProcess canceled.\r\n";
  EXPECT_EQ(memo.substr(memo.size() - ending.size()), ending);
  EXPECT_EQ(mainWindow->summary.okCount + mainWindow->summary.brokenCount + mainWindow->summary.notFoundCount, 2);
  EXPECT_EQ(Title(), L"File Integrity Check - Canceled");
  EXPECT_TRUE(NobodyReads("big.bin"));
}

TEST_F(ThreadedRunTest, ClosingStopsEveryHashingThread) {
  // Three large files read at once, each far longer than the close waits.
  std::vector<std::pair<std::string, std::string>> entries;
  for (const char* name : {"big1.bin", "big2.bin", "big3.bin"}) {
    ASSERT_TRUE(WriteLargeFile(folder.Join(name), 8LL << 30));
    entries.emplace_back(name, kAbcDigest);
  }
  WriteList("Orvex_filelist.qpk", entries);
  StartWindow();
  // A run that ends before the close (it never should) fails the test
  // rather than leaving its box unanswered.
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});
  Command(201);
  ASSERT_TRUE(WaitForBytesOf(L"1/3 : big1.bin : "));
  // As many files are read at once as the run has threads: two at least.
  ASSERT_TRUE(PumpUntil([&] { return !NobodyReads("big1.bin") && !NobodyReads("big2.bin"); }))
      << "several files are being read";
  EXPECT_EQ(SendMessageW(mainWindow->window, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(watcher.Seen().empty()) << "the run ended before the close";
  EXPECT_FALSE(IsWindow(mainWindow->window));
  for (const char* name : {"big1.bin", "big2.bin", "big3.bin"}) {
    EXPECT_TRUE(NobodyReads(name)) << name << " is still read after the close";
  }
}

// Thousands of small files: the worker runs far ahead of the window, so the
// events wait in the channel's queue, which fills, holds the worker back and
// is emptied in passes. Every 13th file is broken.
class ManySmallFilesTest : public ThreadedRunTest {
 protected:
  static constexpr int kFiles = 2000;

  void SetUp() override {
    ThreadedRunTest::SetUp();
    std::vector<std::pair<std::string, std::string>> entries;
    std::string broken = kAbcDigest;
    broken[0] = 'c';
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "f" + std::to_string(i) + ".bin";
      folder.Write(name, "abc");
      entries.emplace_back(name, i % 13 == 6 ? broken : kAbcDigest);
    }
    WriteList("Orvex_filelist.qpk", entries);
    reached = -1;
    release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  void TearDown() override {
    app::workerFileHookForTests = nullptr;
    SetEvent(release);
    CloseHandle(release);
    ThreadedRunTest::TearDown();
  }

  // The log's lines of files 0 to `count` - 1, one after the other.
  static std::wstring FileLines(int count) {
    const std::wstring digest(kAbcDigest, kAbcDigest + 64);
    const std::wstring brokenDetail = L"  Detected a broken file.\r\n  Expected: c" + digest.substr(1) +
                                      L"\r\n  Actual:   " + digest + L"\r\n";
    std::wstring lines;
    for (int i = 0; i < count; ++i) {
      const bool broken = i % 13 == 6;
      lines += (broken ? L"[BROKEN]    f" : L"match : f") + std::to_wstring(i) + L".bin\r\n";
      if (broken) lines += brokenDetail;
    }
    return lines;
  }

  // Set by the worker before each file: the highest index begun.
  static inline std::atomic<int> reached {-1};
  // The worker waits before file kGateIndex until this is set.
  static inline HANDLE release = nullptr;
  static constexpr int kGateIndex = 1200;
};

TEST_F(ManySmallFilesTest, EveryFileReachesTheLogOnceAndInListOrder) {
  StartWindow();
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});
  Command(201);
  ASSERT_TRUE(WaitForRunEnd());
  ASSERT_TRUE(watcher.WaitFor(1)) << "the warning box";

  const std::wstring memo = MemoText();
  const std::wstring lines = FileLines(kFiles);
  const std::size_t at = memo.find(lines);
  ASSERT_NE(at, std::wstring::npos) << "a file is missing, doubled or out of order";
  EXPECT_EQ(memo.find(L".bin\r\n", at + lines.size()), std::wstring::npos) << "no file line after the last";
  const int broken = (kFiles + 6) / 13;
  EXPECT_EQ(mainWindow->summary.okCount, kFiles - broken);
  EXPECT_EQ(mainWindow->summary.brokenCount, broken);
  EXPECT_NE(memo.find(L"[Result] OK: " + std::to_wstring(kFiles - broken) + L"  /  Broken: " + std::to_wstring(broken) +
                      L"  /  Not Found: 0  /  Total: " + std::to_wstring(kFiles) + L"\r\n"),
            std::wstring::npos);
  EXPECT_EQ(mainWindow->resultRecords.size(), static_cast<std::size_t>(kFiles) + 12 + 5 + 2 + 2);
  EXPECT_EQ(Title(), L"File Integrity Check - ERROR");
  EXPECT_EQ(WindowText(mainWindow->progressLabel), L"");
}

TEST_F(ManySmallFilesTest, CancelKeepsEveryFileUpToTheOneUnderWay) {
  app::workerFileHookForTests = [](std::int32_t index) {
    reached = index;
    if (index == kGateIndex) WaitForSingleObject(release, 60000);
  };
  StartWindow();
  Command(201);
  ASSERT_TRUE(PumpUntil([] { return reached.load() == kGateIndex; }));
  Command(202);
  SetEvent(release);
  ASSERT_TRUE(WaitForRunEnd());

  const std::wstring memo = MemoText();
  const std::wstring lines = FileLines(kGateIndex + 1);
  EXPECT_NE(memo.find(lines), std::wstring::npos) << "every file up to the one under way, in order";
  EXPECT_EQ(memo.find(L"f" + std::to_wstring(kGateIndex + 1) + L".bin"), std::wstring::npos) << "none after it";
  const std::wstring ending = L"\r\nProcess canceled.\r\n";
  EXPECT_EQ(memo.substr(memo.size() - ending.size()), ending);
  EXPECT_EQ(mainWindow->summary.Total(), kGateIndex + 1);
  EXPECT_EQ(Title(), L"File Integrity Check - Canceled");
}

TEST_F(ManySmallFilesTest, ClosingFreesAWorkerWaitingForRoomInTheQueue) {
  app::workerFileHookForTests = [](std::int32_t index) { reached = index; };
  StartWindow();
  // Started without pumping: nothing is taken from the queue, which fills.
  SendMessageW(mainWindow->window, WM_COMMAND, 201, 0);
  const ULONGLONG deadline = GetTickCount64() + 60000;
  while (reached.load() < 200 && GetTickCount64() < deadline) Sleep(10);
  ASSERT_GE(reached.load(), 200);
  Sleep(300);  // the worker reaches the bound and waits
  EXPECT_LT(reached.load(), kFiles / 2) << "the queue holds the worker back";
  HANDLE worker = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), mainWindow->workerThread.get(), GetCurrentProcess(), &worker, 0,
                              FALSE, DUPLICATE_SAME_ACCESS));
  EXPECT_EQ(SendMessageW(mainWindow->window, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(mainWindow->window));
  EXPECT_EQ(WaitForSingleObject(worker, 0), WAIT_OBJECT_0) << "the worker ended within the close";
  CloseHandle(worker);
}

}  // namespace
}  // namespace orvex::gui_test
