// Copy and Save: the memo's text as it shows, to the clipboard or to a UTF-8
// file with a byte order mark chosen in the real save dialog; the log's own
// selection by mouse and keys, and its copy.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <utility>

#include "support/dialogs.h"
#include "support/window_text.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

// An empty string comes back both when the clipboard cannot be opened and when it holds no Unicode
// text, so tests that expect no change plant a known text first.
std::wstring ClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  // The handle stays the clipboard's property: it is locked just long enough to copy the
  // characters out, is not freed here, and must not be used after CloseClipboard.
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

// A failed ASSERT leaves only this helper, not the test that called it, so the caller still runs
// on after the failure is recorded.
void SetClipboardText(const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The terminating null is counted because readers of CF_UNICODETEXT stop there: "before" takes 7
  // units, 14 bytes.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  // SetClipboardData requires movable memory for this format, hence the lock around the copy.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(GlobalLock(block), text.c_str(), bytes);
  GlobalUnlock(block);
  // Once this succeeds the system owns the block, so it must be neither freed nor written to
  // afterwards.
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

// The expected bytes of a saved file: the three-byte mark, then the memo's text with its CRLF line
// ends unchanged.
std::string Utf8File(const std::wstring& memo) { return "\xEF\xBB\xBF" + Narrow(memo); }

TEST_F(WindowTest, CopyPutsTheMemoTextOnTheClipboard) {
  StartWindow();
  mainWindow->AddInfoLine(u"日本語の行");
  Command(211);
  EXPECT_EQ(ClipboardText(), L"File Integrity Check Tool.\r\nSelect Start from the menu.\r\n日本語の行\r\n");
}

// The planted text tells a clipboard left alone from one that was emptied: both would otherwise
// read as an empty string.
TEST_F(WindowTest, CopyAndSaveOfAnEmptyMemoDoNothing) {
  StartWindow();
  SetClipboardText(L"before");
  mainWindow->ResetResultLog();
  Command(211);
  EXPECT_EQ(ClipboardText(), L"before");
  // The watcher has to exist before the command, which may not return while a dialog is open.
  // Should one appear against expectation, Cancel closes it and the test fails instead of hanging.
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDCANCEL)});
  Command(212);
  EXPECT_FALSE(watcher.WaitFor(1, std::chrono::milliseconds(500))) << "no save dialog";
}

TEST_F(WindowTest, SaveSuggestsATimeStampedNameAndWritesUtf8WithMark) {
  StartWindow();
  mainWindow->AddInfoLine(u"ファイル整合性 ✓");
  // Both types hold UTF-16 units on Windows, so copying unit by unit into a wstring loses nothing.
  const std::u16string target = folder.Join("saved.txt");
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::SaveAs(std::wstring(target.begin(), target.end()))});
  Command(212);
  ASSERT_TRUE(watcher.WaitFor(1));
  const SeenDialog dialog = watcher.Seen().front();
  // The name checked is the one the dialog offered, not the typed "saved.txt". The whole name must
  // match: eight digits beginning with 20, an underscore, six digits, then the extension.
  EXPECT_TRUE(std::regex_match(Narrow(dialog.fileName), std::regex(R"(Orvex_20\d{6}_\d{6}\.txt)")))
      << Narrow(dialog.fileName);
  EXPECT_EQ(folder.Read("saved.txt"), Utf8File(MemoText()));
  // Offset 3 skips the mark, and 28 is the 26 characters of the line plus CRLF. The literal guards
  // against the memo itself being wrong, which the comparison above would not notice.
  EXPECT_EQ(folder.Read("saved.txt").substr(3, 28), "File Integrity Check Tool.\r\n");
}

TEST_F(WindowTest, SaveAfterAFilterWritesOnlyWhatIsShown) {
  StartWindow();
  mainWindow->ResetResultLog();
  mainWindow->AddInfoLine(u"header");
  // Pushed straight into the records, this result is not yet in the memo; the filter command has
  // to rebuild the text from the records to show it.
  mainWindow->resultRecords.push_back({.text = u"[BROKEN]    b.bin\r\n  second line", .isBroken = true});
  Command(232);
  const std::u16string target = folder.Join("broken.txt");
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::SaveAs(std::wstring(target.begin(), target.end()))});
  Command(212);
  ASSERT_TRUE(watcher.WaitFor(1));
  // The info line is filtered out, while the two-line record stays whole and gains one closing
  // CRLF. The bracket also ends the last hex escape; a hex digit there would be read as part of
  // it.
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
  // An empty folder also rules out a temporary or partly written file left behind.
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(WindowTest, SavingOverAFileAsksFirstThenReplacesIt) {
  StartWindow();
  const std::u16string target = folder.Write("old.txt", "old content");
  // Answers are listed in the order the dialogs appear: first the file name, then Yes to the
  // overwrite question.
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::SaveAs(std::wstring(target.begin(), target.end())),
                                                DialogAnswer::Press(IDYES)});
  Command(212);
  ASSERT_TRUE(watcher.WaitFor(2)) << "the overwrite question";
  EXPECT_EQ(folder.Read("old.txt"), Utf8File(MemoText()));
}

// The held handle lets others read the file but not write or delete it, so the save fails only
// after the user has agreed to overwrite. That makes three dialogs: name, question, error box.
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
  // Released before the checks, so that the handle no longer stands in the way of removing the
  // folder.
  CloseHandle(holder);
  const SeenDialog error = watcher.Seen().back();
  EXPECT_EQ(error.text, L"ファイルへの保存に失敗しました。");
  EXPECT_EQ(error.caption, L"Orvex");
  EXPECT_EQ(folder.Read("locked.txt"), "keep me");
}

// The log's own selection and copy, as a user makes them: three lines,
// offsets 0 "first line", 12 "second 日本語", 24 "third", 31 the empty last line.
class LogSelectionTest : public WindowTest {
 protected:
  void SetUp() override {
    StartWindow();
    mainWindow->ResetResultLog();
    // Each line takes its length plus CRLF: 10 + 2 puts the second at 12, another 10 + 2 the third
    // at 24, and 5 + 2 the end at 31.
    for (const char16_t* line : {u"first line", u"second 日本語", u"third"}) mainWindow->AppendLog(line);
    memo = mainWindow->resultMemo;
  }

  // A key as the view gets it with Shift and Ctrl held or not; the thread's
  // key state is what the view reads them from.
  void PressKey(UINT key, bool shift, bool control) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE before[2] = {keys[VK_SHIFT], keys[VK_CONTROL]};
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_CONTROL] = control ? 0x80 : 0;
    SetKeyboardState(keys);
    // Sent, not posted, so the view handles the key before the old state is put back. No WM_CHAR
    // follows, so Ctrl+A and Ctrl+C must work from the key-down message alone.
    SendMessageW(memo, WM_KEYDOWN, key, 0);
    keys[VK_SHIFT] = before[0];
    keys[VK_CONTROL] = before[1];
    SetKeyboardState(keys);
  }

  // The reply packs x in the low word and y in the high word, just as mouse messages expect, so it
  // is passed on unchanged.
  LPARAM PointOf(int offset) const { return SendMessageW(memo, EM_POSFROMCHAR, static_cast<WPARAM>(offset), 0); }

  // The pair is ordered by position, start before end, and does not tell which end holds the
  // caret.
  std::pair<DWORD, DWORD> Selection() const {
    DWORD start = 0, end = 0;
    SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }

  HWND memo = nullptr;
};

TEST_F(LogSelectionTest, MouseSelectsByDragShiftClickAndDoubleClick) {
  // All offsets below rest on this exact text, so the test stops here if it differs.
  ASSERT_EQ(MemoText(), L"first line\r\nsecond 日本語\r\nthird\r\n");
  SetClipboardText(L"before");
  SendMessageW(memo, WM_LBUTTONDOWN, MK_LBUTTON, PointOf(12));
  // Offset 26 is two characters into "third", which begins at 24; the copy therefore ends in "th".
  SendMessageW(memo, WM_MOUSEMOVE, MK_LBUTTON, PointOf(26));
  SendMessageW(memo, WM_LBUTTONUP, 0, PointOf(26));
  EXPECT_EQ(Selection(), std::make_pair(12ul, 26ul)) << "drag from line 2 into line 3";
  EXPECT_EQ(GetFocus(), memo);
  SendMessageW(memo, WM_COPY, 0, 0);
  EXPECT_EQ(ClipboardText(), L"second 日本語\r\nth");

  // The anchor is still 12 from the drag, so the caret jumps from 26 back to 3 and the selection
  // turns round to 3..12.
  SendMessageW(memo, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, PointOf(3));
  SendMessageW(memo, WM_LBUTTONUP, 0, PointOf(3));
  EXPECT_EQ(Selection(), std::make_pair(3ul, 12ul)) << "shift+click moves the caret, the anchor stays";
  SendMessageW(memo, WM_COPY, 0, 0);
  EXPECT_EQ(ClipboardText(), L"st line\r\n");

  // Offset 20 lies inside the word that fills 19..22; the space at 18 bounds it on the left and
  // the line end on the right.
  SendMessageW(memo, WM_LBUTTONDBLCLK, MK_LBUTTON, PointOf(20));
  EXPECT_EQ(Selection(), std::make_pair(19ul, 22ul)) << "the word under the double click";
  SendMessageW(memo, WM_COPY, 0, 0);
  EXPECT_EQ(ClipboardText(), L"日本語");
}

TEST_F(LogSelectionTest, KeysMoveTheCaretAndShiftExtendsTheSelection) {
  struct Case {
    const char* name;
    DWORD anchor, caret;  // before the key
    UINT key;
    bool shift, control;
    std::pair<DWORD, DWORD> selection;
  };
  // CRLF counts as one step, so Right goes from 10 to 12. Up and Down from a line start keep
  // column 0, and a page covers the whole short log, reaching 0 or 31.
  const Case cases[] = {
      {"shift+end", 0, 0, VK_END, true, false, {0, 10}},
      {"shift+home", 16, 16, VK_HOME, true, false, {12, 16}},
      {"shift+down from a line start", 0, 0, VK_DOWN, true, false, {0, 12}},
      {"shift+up from a line start", 24, 24, VK_UP, true, false, {12, 24}},
      {"shift+right over a line end", 10, 10, VK_RIGHT, true, false, {10, 12}},
      {"shift+left over a line end", 12, 12, VK_LEFT, true, false, {10, 12}},
      {"shift+ctrl+right to the next word", 12, 12, VK_RIGHT, true, true, {12, 19}},
      {"shift+ctrl+end", 5, 5, VK_END, true, true, {5, 31}},
      {"shift+ctrl+home", 20, 20, VK_HOME, true, true, {0, 20}},
      {"shift+page down to the last line", 12, 12, VK_NEXT, true, false, {12, 31}},
      {"shift+page up to the first line", 31, 31, VK_PRIOR, true, false, {0, 31}},
      {"shift extends a selection", 0, 12, VK_DOWN, true, false, {0, 24}},
      {"right without shift drops a selection at its end", 3, 8, VK_RIGHT, false, false, {8, 8}},
      {"left without shift drops a selection at its start", 3, 8, VK_LEFT, false, false, {3, 3}},
      {"ctrl+end moves the caret alone", 3, 8, VK_END, false, true, {31, 31}},
      {"ctrl+A selects all", 5, 5, 'A', false, true, {0, 31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first value is the anchor and the second the caret. Setting both anew for each row keeps
    // the cases independent of each other.
    SendMessageW(memo, EM_SETSEL, c.anchor, static_cast<LPARAM>(c.caret));
    PressKey(c.key, c.shift, c.control);
    EXPECT_EQ(Selection(), c.selection);
  }
}

TEST_F(LogSelectionTest, CtrlAThenCtrlCPutsTheWholeLogOnTheClipboard) {
  SetClipboardText(L"before");
  // With no selection yet, this copy must leave "before" in place, which shows that the later text
  // comes from selecting all first.
  PressKey('C', false, true);
  EXPECT_EQ(ClipboardText(), L"before") << "nothing selected: the clipboard stays";
  PressKey('A', false, true);
  PressKey('C', false, true);
  EXPECT_EQ(ClipboardText(), MemoText());
  EXPECT_EQ(ClipboardText(), L"first line\r\nsecond 日本語\r\nthird\r\n");
}

}  // namespace
}  // namespace orvex::gui_test
