// The Tools menu in the window: the hashed list maker over real files (the
// watch and Compare with previous have files of their own).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/dialogs.h"
#include "support/large_file.h"
#include "support/test_strings.h"
#include "support/window_text.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

// Published SHA-256 values.
using orvex::test::kAbcDigest;
using orvex::test::kEmptyDigest;

using orvex::test::Wide;

// The output's lines (after its mark), sorted: the listing's order is the file system's.
std::vector<std::string> SortedLines(std::string text) {
  // Does not stop the helper: when the mark is missing the failure is recorded and the text is
  // still split from offset 3.
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  std::vector<std::string> lines;
  std::size_t start = 3;
  // The condition sets end before the body reads it, and end + 2 steps over the CR LF. With the
  // mark and "ab\r\n" the text has 7 bytes: end is 5, the line is "ab" and start becomes 7, the
  // size. Text after the last CR LF is not collected and leaves start short of the size.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
  std::sort(lines.begin(), lines.end());
  return lines;
}

class ToolsTest : public WindowTest {
 protected:
  // For folders that can be listed; callers assert the result, so a maker run that never ends
  // stops the test before its output is read.
  bool MakeList() {
    Command(230);
    return WaitForRunEnd();
  }
};

TEST_F(ToolsTest, MakerListsTheFoldersOwnFilesIntoTheProgramFolder) {
  folder.Write("Orvex.dat", "[Window]\r\nX=10\r\n");
  folder.Write("a.txt", "abc");
  folder.Write("empty.bin", "");
  // Same content as a.txt, so both lines carry one digest and their names alone decide which sorts
  // first.
  const std::u16string hidden = folder.Write("hidden.dat", "abc");
  SetFileAttributesW(reinterpret_cast<const wchar_t*>(hidden.c_str()), FILE_ATTRIBUTE_HIDDEN);
  folder.Write("sub/inner.txt", "abc");
  // The old list is one of the folder's own files, which brings the count to 5: Orvex.dat, a.txt,
  // empty.bin, hidden.dat and this one.
  folder.Write("Orvex_filelist.qpk", "old list");
  StartWindow();
  ASSERT_TRUE(MakeList());

  const std::wstring memo = MemoText();
  const std::wstring head = L"Make mode: ハッシュリスト生成\r\n[Target] " + Wide(folder.Text()) +
                            L"\r\n[Files]  5 files\r\n\r\n";
  EXPECT_EQ(memo.substr(0, head.size()), head);
  // Each name is looked up on its own because the order of the log follows the listing. The list
  // file shows as a match too, although its line carries no digest.
  for (const wchar_t* name : {L"a.txt", L"empty.bin", L"hidden.dat", L"Orvex.dat", L"Orvex_filelist.qpk"}) {
    EXPECT_NE(memo.find(L"match : " + std::wstring(name) + L"\r\n"), std::wstring::npos) << Narrow(name);
  }
  EXPECT_EQ(memo.find(L"inner.txt"), std::wstring::npos) << "subfolders are not entered";
  EXPECT_EQ(Title(), L"File Integrity Check - Make mode");
  EXPECT_EQ(StatusText(0), L"Make mode...");
  EXPECT_EQ(MenuState(0, 201) & MF_GRAYED, 0u) << "Start enabled again";

  // The list being written is open without sharing, so its own line has no digest.
  const std::vector<std::string> expected = {
      " *Orvex_filelist.qpk",
      std::string(kAbcDigest) + " *a.txt",
      std::string(kAbcDigest) + " *hidden.dat",
      std::string(kEmptyDigest) + " *empty.bin",
  };
  // Sorting is by byte, so the line starting with a space comes first, then the "ba78..." digests,
  // then "e3b0...".
  std::vector<std::string> lines = SortedLines(folder.Read("Orvex_filelist.qpk"));
  ASSERT_EQ(lines.size(), 5u);
  // Done after the count of 5, so that the line must exist; its digest is none of the constants
  // above.
  std::erase_if(lines, [](const std::string& line) { return line.ends_with(" *Orvex.dat"); });
  EXPECT_EQ(lines, expected);

  // Start works again; the made list has no "path=digest" lines, so the run finds no entry.
  const SeenDialog box = CaptureBox([&] { Command(201); });
  // 27 is the length of the sentence; the path follows it in the box.
  EXPECT_EQ(box.text.substr(0, 27), L"Verify list file not found.");
}

TEST_F(ToolsTest, MakerWithOkFilesHiddenShowsOnlyItsHeader) {
  folder.Write("Orvex.dat", "[App]\r\nShowOkFiles=0\r\n");
  StartWindow();
  ASSERT_TRUE(MakeList());
  // The one file is Orvex.dat: the list being made is not counted when no older one was there.
  EXPECT_EQ(MemoText(), L"Make mode: ハッシュリスト生成\r\n[Target] " + Wide(folder.Text()) +
                            L"\r\n[Files]  1 files\r\n\r\n");
}

TEST_F(ToolsTest, MakerHashesTheListsFolderAndWritesBesideTheProgram) {
  folder.Write("games/x/a.bin", "abc");
  // Must be in place before StartWindow, since a list path given at the start begins a run by
  // itself and its error box needs an answer.
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});  // the list does not exist
  StartWindow(folder.Join("games\\x\\list.qpk"));
  ASSERT_TRUE(watcher.WaitFor(1));
  Pump();
  ASSERT_TRUE(MakeList());
  EXPECT_NE(MemoText().find(L"[Target] " + Wide(folder.Join("games\\x"))), std::wstring::npos);
  EXPECT_EQ(SortedLines(folder.Read("Orvex_filelist.qpk")), (std::vector<std::string> {std::string(kAbcDigest) + " *a.bin"}));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "games" / "x" / "Orvex_filelist.qpk"));
}

TEST_F(ToolsTest, UnlistableFolderOnlySaysSo) {
  const std::u16string missing = folder.Join("nowhere\\list.qpk");
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});
  StartWindow(missing);
  ASSERT_TRUE(watcher.WaitFor(1));
  Pump();
  // Removes the missing list's report, so that the comparison of the whole log sees the maker's
  // message alone.
  mainWindow->ResetResultLog();
  Command(230);
  EXPECT_EQ(MemoText(), L"フォルダが見つかりません: " + Wide(folder.Join("nowhere")) + L"\r\n");
  EXPECT_FALSE(mainWindow->isRunning);
  EXPECT_EQ(Title(), L"File Integrity Check");
}

TEST_F(ToolsTest, UnreadableFileIsAFailureWithAnEmptyDigest) {
  folder.Write("data/locked.bin", "abc");
  const std::u16string locked = folder.Join("data/locked.bin");
  // Share mode 0 makes every other open of the file fail until the handle is closed, so it stays
  // open over the whole maker run.
  HANDLE holder = CreateFileW(reinterpret_cast<const wchar_t*>(locked.c_str()), GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});
  StartWindow(folder.Join("data/list.qpk"));
  ASSERT_TRUE(watcher.WaitFor(1));
  Pump();
  ASSERT_TRUE(MakeList());
  CloseHandle(holder);
  EXPECT_NE(MemoText().find(L"[BROKEN]    locked.bin\r\n"), std::wstring::npos);
  EXPECT_EQ(SortedLines(folder.Read("Orvex_filelist.qpk")), (std::vector<std::string> {" *locked.bin"}));
}

TEST_F(ToolsTest, CancelInTheFirstPassLeavesTheOldListAlone) {
  folder.MakeFolder("data");
  // 512 MiB, so that hashing is still going on when the cancel comes right after the start.
  ASSERT_TRUE(WriteLargeFile(folder.Join("data/big.bin"), 512LL << 20));
  folder.Write("data/small.bin", "abc");
  folder.Write("Orvex_filelist.qpk", "old list");
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});
  StartWindow(folder.Join("data/list.qpk"));
  ASSERT_TRUE(watcher.WaitFor(1));
  Pump();
  Command(230);
  Command(202);
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(folder.Read("Orvex_filelist.qpk"), "old list");
  EXPECT_EQ(MenuState(0, 202) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
}

}  // namespace
}  // namespace orvex::gui_test
