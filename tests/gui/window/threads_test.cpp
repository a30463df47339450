// The window's runs on several hashing threads: the log still gets every file
// in list order, and Cancel and closing stop every thread without losing what
// was shown. HashThreads forces the count, so the tests do not depend on the
// machine's processors or drive.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/dialogs.h"
#include "support/large_file.h"
#include "support/window_text.h"
#include "text/utf.h"
#include "verify/file_hash.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

constexpr const char* kAbcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

class ThreadedRunTest : public WindowTest {
 protected:
  void SetUp() override { folder.Write("Orvex_config_u.txt", "[default]\r\nHashThreads=3\r\n"); }

  // A file no hashing thread holds open: the program reads with others
  // allowed to read only, so opening for writing fails while one does.
  bool NobodyReads(const std::string& name) const {
    const std::u16string path = folder.Join(name);
    HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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
  Command(201);
  ASSERT_TRUE(WaitForBytesOf(L"1/3 : big1.bin : "));
  ASSERT_TRUE(PumpUntil([&] { return !NobodyReads("big3.bin"); })) << "all three files are being read";
  EXPECT_EQ(SendMessageW(mainWindow->window, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(mainWindow->window));
  for (const char* name : {"big1.bin", "big2.bin", "big3.bin"}) {
    EXPECT_TRUE(NobodyReads(name)) << name << " is still read after the close";
  }
}

}  // namespace
}  // namespace orvex::gui_test
