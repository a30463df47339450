// Copy and Save: the memo's text as it shows, to the clipboard or to a UTF-8
// file with a byte order mark chosen in the real save dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>

#include "support/dialogs.h"
#include "support/window_text.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

std::wstring ClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void SetClipboardText(const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(GlobalLock(block), text.c_str(), bytes);
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

std::string Utf8File(const std::wstring& memo) { return "\xEF\xBB\xBF" + Narrow(memo); }

TEST_F(WindowTest, CopyPutsTheMemoTextOnTheClipboard) {
  StartWindow();
  mainWindow->AddInfoLine(u"日本語の行");
  Command(211);
  EXPECT_EQ(ClipboardText(), L"File Integrity Check Tool.\r\nSelect Start from the menu.\r\n日本語の行\r\n");
}

TEST_F(WindowTest, CopyAndSaveOfAnEmptyMemoDoNothing) {
  StartWindow();
  SetClipboardText(L"before");
  mainWindow->ResetResultLog();
  Command(211);
  EXPECT_EQ(ClipboardText(), L"before");
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDCANCEL)});
  Command(212);
  EXPECT_FALSE(watcher.WaitFor(1, std::chrono::milliseconds(500))) << "no save dialog";
}

TEST_F(WindowTest, SaveSuggestsATimeStampedNameAndWritesUtf8WithMark) {
  StartWindow();
  mainWindow->AddInfoLine(u"ファイル整合性 ✓");
  const std::u16string target = folder.Join("saved.txt");
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::SaveAs(std::wstring(target.begin(), target.end()))});
  Command(212);
  ASSERT_TRUE(watcher.WaitFor(1));
  const SeenDialog dialog = watcher.Seen().front();
  EXPECT_TRUE(std::regex_match(Narrow(dialog.fileName), std::regex(R"(Orvex_20\d{6}_\d{6}\.txt)")))
      << Narrow(dialog.fileName);
  EXPECT_EQ(folder.Read("saved.txt"), Utf8File(MemoText()));
  EXPECT_EQ(folder.Read("saved.txt").substr(3, 28), "File Integrity Check Tool.\r\n");
}

TEST_F(WindowTest, SaveAfterAFilterWritesOnlyWhatIsShown) {
  StartWindow();
  mainWindow->ResetResultLog();
  mainWindow->AddInfoLine(u"header");
  mainWindow->resultRecords.push_back({.text = u"[BROKEN]    b.bin\r\n  second line", .isBroken = true});
  Command(232);
  const std::u16string target = folder.Join("broken.txt");
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::SaveAs(std::wstring(target.begin(), target.end()))});
  Command(212);
  ASSERT_TRUE(watcher.WaitFor(1));
  EXPECT_EQ(folder.Read("broken.txt"), "\xEF\xBB\xBF[BROKEN]    b.bin\r\n  second line\r\n");
}

TEST_F(WindowTest, SaveWithoutAnExtensionAddsTxt) {
  StartWindow();
  const std::u16string target = folder.Join("plain");
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::SaveAs(std::wstring(target.begin(), target.end()))});
  Command(212);
  ASSERT_TRUE(watcher.WaitFor(1));
  EXPECT_EQ(folder.Read("plain.txt"), Utf8File(MemoText()));
}

TEST_F(WindowTest, CancelledSaveWritesNothing) {
  StartWindow();
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDCANCEL)});
  Command(212);
  ASSERT_TRUE(watcher.WaitFor(1));
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(WindowTest, SavingOverAFileAsksFirstThenReplacesIt) {
  StartWindow();
  const std::u16string target = folder.Write("old.txt", "old content");
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::SaveAs(std::wstring(target.begin(), target.end())),
                                                DialogAnswer::Press(IDYES)});
  Command(212);
  ASSERT_TRUE(watcher.WaitFor(2)) << "the overwrite question";
  EXPECT_EQ(folder.Read("old.txt"), Utf8File(MemoText()));
}

TEST_F(WindowTest, FailedSaveShowsTheErrorBoxAndKeepsTheOldFile) {
  StartWindow();
  const std::u16string target = folder.Write("locked.txt", "keep me");
  // Held open without sharing: the replace cannot happen.
  HANDLE holder = CreateFileW(reinterpret_cast<const wchar_t*>(target.c_str()), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::SaveAs(std::wstring(target.begin(), target.end())),
                                                DialogAnswer::Press(IDYES), DialogAnswer::Press(IDOK)});
  Command(212);
  ASSERT_TRUE(watcher.WaitFor(3));
  CloseHandle(holder);
  const SeenDialog error = watcher.Seen().back();
  EXPECT_EQ(error.text, L"ファイルへの保存に失敗しました。");
  EXPECT_EQ(error.caption, L"Orvex");
  EXPECT_EQ(folder.Read("locked.txt"), "keep me");
}

}  // namespace
}  // namespace orvex::gui_test
