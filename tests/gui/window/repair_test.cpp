// Tools > Repair broken files in the window: the source chosen in the real
// dialogs, the repair's lines in the log, the verdict of the files as they
// are afterwards, cancel and closing during a large copy, and pack sources.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/runs/pack_password.h"
#include "app/runs/repair_dialogs.h"
#include "app/runs/shutdown_block.h"
#include "pack/pack_format.h"
#include "pack/pack_writer.h"
#include "support/dialogs.h"
#include "support/file_holder.h"
#include "support/large_file.h"
#include "support/test_strings.h"
#include "support/window_text.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

// Published SHA-256 value.
using orvex::test::kAbcDigest;
constexpr UINT kRepairCommand = 244;
constexpr int kToolsMenu = 3;
// The button captions serve twice: they tell the watcher which button to click and are compared
// with the buttons the question shows, so a reworded dialog has to be changed here too.
constexpr wchar_t kChooseFolder[] = L"Choose a folder...";
constexpr wchar_t kChoosePack[] = L"Choose a pack file...";
constexpr wchar_t kSourceQuestion[] = L"Where are the good copies of the broken and missing files?";

// Copies code unit by code unit, which loses nothing because wchar_t is 16 bits wide on Windows;
// surrogate pairs stay as they are.
std::wstring W(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

using orvex::test::Bytes;

// Every file and folder below `root`, as relative paths with "/".
std::set<std::string> Tree(const std::filesystem::path& root) {
  std::set<std::string> names;
  // The iterator gives no fixed order; the set sorts the names, so tests can compare a whole tree
  // with a literal. Folders are entries as well, and a root that does not exist throws.
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    names.insert(item.path().lexically_relative(root).generic_string());
  }
  return names;
}

// What the window registers with the system at a logoff or shutdown, as
// calls: Wine keeps no reason, so the calls are recorded in its place.
struct ShutdownCall {
  std::wstring call;  // "create <reason>" or "destroy"
  // Kept so that a comparison also proves that the create and the destroy were made for the same
  // window.
  HWND window = nullptr;
  bool operator==(const ShutdownCall&) const = default;
};

// Puts its own pair of functions in place of the system's shutdown calls for as long as it lives,
// and lists each call in order. The destructor sets the hook to null rather than to an earlier
// value, so two recorders must not overlap.
class ShutdownCallRecorder {
 public:
  ShutdownCallRecorder() {
    // The list is static and outlives the recorder, so the calls of an earlier test would
    // otherwise still be in it.
    calls.clear();
    app::shutdownBlockCallsForTests = &kCalls;
  }
  ~ShutdownCallRecorder() { app::shutdownBlockCallsForTests = nullptr; }
  ShutdownCallRecorder(const ShutdownCallRecorder&) = delete;
  ShutdownCallRecorder& operator=(const ShutdownCallRecorder&) = delete;

  // Static because the two callbacks are plain function pointers and get no object to write to. It
  // also lets tests read the list through a const recorder.
  static inline std::vector<ShutdownCall> calls;

 private:
  // Reports success, as the system would, and joins the reason to the call's name so that a single
  // string comparison covers both.
  static BOOL WINAPI Create(HWND window, LPCWSTR reason) {
    calls.push_back({L"create " + std::wstring(reason), window});
    return TRUE;
  }
  static BOOL WINAPI Destroy(HWND window) {
    calls.push_back({L"destroy", window});
    return TRUE;
  }
  // Has static storage because the program is handed its address and reads it after the
  // constructor has returned.
  static constexpr app::ShutdownBlockCalls kCalls {Create, Destroy};
};

// The text as Create records it: the "create " prefix followed by the reason the window passes.
constexpr wchar_t kCreateReason[] = L"create A repair is putting files back.";

class RepairTest : public WindowTest {
 protected:
  // One good, one broken and one missing file in a folder that is missing too.
  void LayOutDamagedFiles() {
    // The list gives all three files the digest of "abc". So a.pak matches, b.pak with its other
    // content is broken, and c.pak is missing because neither it nor data/sub is written.
    folder.Write("data/a.pak", "abc");
    folder.Write("data/b.pak", "not abc");
    WriteList("Orvex_filelist.qpk",
              {{"data/a.pak", kAbcDigest}, {"data/b.pak", kAbcDigest}, {"data/sub/c.pak", kAbcDigest}});
  }

  // Only names the path; the folder exists once a test writes a file or makes a folder below it.
  std::u16string GoodFolder() const { return folder.Join("good"); }

  // The repair chosen from the menu with `answers` for its dialogs, run to its
  // end; a further box (the warning) is answered too. Every dialog seen comes back.
  std::vector<SeenDialog> Repair(std::vector<DialogAnswer> answers) {
    // Counted before the extra answer is added, so the wait below asks only for the dialogs the
    // test expects. With two answers given, asked is 2 and a warning box would be the third
    // dialog.
    const std::size_t asked = answers.size();
    answers.push_back(DialogAnswer::Press(IDOK));
    // The watcher has to be in place before the command, which brings up the dialogs it answers.
    DialogWatcher watcher(GetCurrentProcessId(), std::move(answers));
    Command(kRepairCommand);
    EXPECT_TRUE(watcher.WaitFor(asked)) << "the dialogs were answered";
    EXPECT_TRUE(WaitForRunEnd());
    // The result is ignored on purpose: a run that ends well shows no further box and the wait
    // simply runs out. When a box does come, this gives it time to be recorded before Seen is
    // read.
    watcher.WaitFor(asked + 1, std::chrono::seconds(1));
    return watcher.Seen();
  }

  std::vector<SeenDialog> RepairFromGoodFolder() {
    return Repair({DialogAnswer::Click(kChooseFolder), DialogAnswer::PickFolder(W(GoodFolder()))});
  }

  // A COLORREF is laid out as 0x00BBGGRR. So 0x50C800 is red 0, green 0xC8, blue 0x50, a green,
  // and 0x5050FF is red 0xFF with green and blue 0x50, a red.
  void ExpectBars(int position, COLORREF colour) {
    for (HWND bar : {mainWindow->fileProgressBar, mainWindow->totalProgressBar}) {
      EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), position);
      EXPECT_EQ(static_cast<COLORREF>(SendMessageW(bar, PBM_GETBARCOLOR, 0, 0)), colour);
    }
  }

  // Both commands must be enabled whenever no run is going on; tests call this before a run and
  // after its end to see that the graying was undone.
  void ExpectIdleMenus() {
    EXPECT_EQ(MenuState(kToolsMenu, kRepairCommand) & MF_GRAYED, 0u) << "Repair enabled";
    EXPECT_EQ(MenuState(0, 201) & MF_GRAYED, 0u) << "Start enabled";
  }

  void ExpectEnding(const std::wstring& ending) {
    const std::wstring memo = MemoText();
    // Guards the subtraction below: with a memo shorter than the ending the unsigned difference
    // would wrap around and substr would throw. The assertion leaves only this helper, not the
    // test that called it.
    ASSERT_GE(memo.size(), ending.size()) << Narrow(memo);
    EXPECT_EQ(memo.substr(memo.size() - ending.size()), ending) << Narrow(memo);
  }

  // A large source file whose copy is still under way when the test acts,
  // and a small one after it.
  void LayOutLargeCopy() {
    folder.MakeFolder("good");
    // 1 GiB, so that the copy takes long enough for a test to cancel it, close the window or end
    // the session in the middle.
    ASSERT_TRUE(WriteLargeFile(folder.Join("good/big.bin"), 1LL << 30));
    folder.Write("good/a.bin", "abc");
    // Neither target exists beside the list, so both files count as missing and need a copy. The
    // large file could not match the digest of "abc", but the tests stop its copy before that
    // matters.
    WriteList("Orvex_filelist.qpk", {{"big.bin", kAbcDigest}, {"a.bin", kAbcDigest}});
  }

  // Starts the repair of LayOutLargeCopy and pumps until the copy is under way.
  void StartLargeCopy(DialogWatcher& watcher) {
    // The caller's watcher must already hold the two answers, for the question and for the folder
    // picker, and must live until this returns.
    Command(kRepairCommand);
    ASSERT_TRUE(watcher.WaitFor(2));
    // The status text alone could be there before anything is copied; a file bar above zero shows
    // that data has moved. The wait pumps messages so that the window can go on updating both.
    ASSERT_TRUE(PumpUntil([&] {
      return StatusText(0) == L"Repairing... big.bin" &&
             SendMessageW(mainWindow->fileProgressBar, PBM_GETPOS, 0, 0) > 0;
    })) << "the copy of the large file under way";
  }
};

TEST_F(RepairTest, MenuItemFollowsTheRunningState) {
  StartWindow();
  EXPECT_EQ(MenuItemText(Popup(kToolsMenu), kRepairCommand), L"Repair broken files...");
  ExpectIdleMenus();
}

TEST_F(RepairTest, FolderSourcePutsBrokenAndMissingFilesBackAndEndsGreen) {
  LayOutDamagedFiles();
  folder.Write("good/data/b.pak", "abc");
  folder.Write("good/data/sub/c.pak", "abc");
  StartWindow();
  const std::vector<SeenDialog> seen = RepairFromGoodFolder();
  // The helper also waited for a third dialog, so a count of two shows that a run ending well
  // brings up no warning.
  ASSERT_EQ(seen.size(), 2u) << "the question and the folder picker, no warning box";
  EXPECT_EQ(seen[0].caption, L"Orvex");
  EXPECT_EQ(seen[0].text, kSourceQuestion);

  const std::wstring memo = MemoText();
  // Position 0 rather than "found": the log must begin with these lines, which means that the
  // start-up text is gone and the source is named before the run starts.
  EXPECT_EQ(memo.find(L"Repair mode: broken and missing files put back from a source.\r\n[Source] " + W(GoodFolder()) +
                      L"\r\n\r\n[Start]  "),
            0u)
      << Narrow(memo);
  EXPECT_NE(memo.find(L"[Total]  3 files\r\n"), std::wstring::npos);
  EXPECT_NE(memo.find(L"\r\n\r\n[REPAIRED]  data\\b.pak\r\n[REPAIRED]  data\\sub\\c.pak\r\n\r\n"
                      L"[Repair] 2 repaired, 0 not repaired\r\n\r\nVerify done.\r\n[End]    "),
            std::wstring::npos)
      << Narrow(memo);
  EXPECT_EQ(memo.find(L"a.pak"), std::wstring::npos) << "a good file needs no line";
  // The totals count the files as they are after the repair: the one good file plus the two put
  // back give OK: 3.
  ExpectEnding(L"[Result] OK: 3  /  Broken: 0  /  Not Found: 0  /  Total: 3\r\n\r\n"
               L"No error. There were no problems.\r\n");
  EXPECT_EQ(Title(), L"File Integrity Check - OK");
  EXPECT_EQ(StatusText(0), L"OK");
  ExpectBars(1000, 0x50C800);
  ExpectIdleMenus();

  EXPECT_EQ(folder.Read("data/b.pak"), "abc");
  EXPECT_EQ(folder.Read("data/sub/c.pak"), "abc");
  EXPECT_EQ(Tree(folder.Path() / "data"), (std::set<std::string> {"a.pak", "b.pak", "sub", "sub/c.pak"}))
      << "nothing left behind";
}

TEST_F(RepairTest, UnusableCopiesAreToldAndTheRunWarns) {
  LayOutDamagedFiles();
  // The two ways a source can fail: b.pak has a copy with the wrong content, while for c.pak there
  // is only the folder and no file.
  folder.Write("good/data/b.pak", "a wrong copy");
  folder.MakeFolder("good/data/sub");
  StartWindow();
  const std::vector<SeenDialog> seen = RepairFromGoodFolder();
  ASSERT_EQ(seen.size(), 3u) << "the warning box";
  // Nothing was put back, so the totals are those of the damaged layout: a.pak is OK, b.pak broken
  // and c.pak not found.
  EXPECT_EQ(seen[2].text, L"Broken file exists!!! This application does not run properly.\r\n\r\n"
                          L"[Result] OK: 1  /  Broken: 1  /  Not Found: 1  /  Total: 3");
  EXPECT_TRUE(seen[2].hasWarningIcon);

  const std::wstring memo = MemoText();
  EXPECT_NE(memo.find(L"[NOT REPAIRED] data\\b.pak\r\n  the source differs from the list\r\n"
                      L"[NOT REPAIRED] data\\sub\\c.pak\r\n  no source file\r\n\r\n"
                      L"[Repair] 0 repaired, 2 not repaired\r\n"),
            std::wstring::npos)
      << Narrow(memo);
  // The closing line adds broken and missing files together, 1 + 1, hence "2 files broken!"
  // although the totals show only one as broken.
  ExpectEnding(L"[Result] OK: 1  /  Broken: 1  /  Not Found: 1  /  Total: 3\r\n\r\n2 files broken!\r\n"
               L"Broken file exists!!! This application does not run properly.\r\n");
  EXPECT_EQ(Title(), L"File Integrity Check - ERROR");
  ExpectBars(1000, 0x5050FF);
  EXPECT_EQ(folder.Read("data/b.pak"), "not abc") << "left as it was";
  // The missing data/sub is not created either: a target folder must not appear when no usable
  // copy exists for the file in it.
  EXPECT_EQ(Tree(folder.Path() / "data"), (std::set<std::string> {"a.pak", "b.pak"})) << "no folder made";

  // The View filter shows the entries still failing.
  Command(232);
  // Only b.pak is listed. The entry for c.pak also failed, but it counts as not found and so does
  // not belong to the broken filter.
  EXPECT_EQ(MemoText(), L"[NOT REPAIRED] data\\b.pak\r\n  the source differs from the list\r\n");
}

// The game holds a file open: it cannot be put back, and the reason says who
// holds it. Wine's Restart Manager names no process, so there the reason is
// "in use by another program"; Windows names the holder.
TEST_F(RepairTest, FileHeldOpenIsNotRepairedAndTheReasonSaysInUse) {
  LayOutDamagedFiles();
  folder.Write("good/data/b.pak", "abc");
  folder.Write("good/data/sub/c.pak", "abc");
  StartWindow();
  // Declared outside the block because the checks need it after the holder is gone, while its text
  // needs the process id of the running holder.
  std::wstring named;
  {
    // The block keeps the file held for the whole repair, from before the command until the run
    // has ended.
    test::HeldFile game(folder.Join("data/b.pak"));
    ASSERT_TRUE(game.Held()) << "file_holder.exe did not start (ORVEX_FILE_HOLDER)";
    named = L"in use by file_holder.exe (process " + std::to_wstring(game.ProcessId()) + L"): close it and try again";
    RepairFromGoodFolder();
  }
  const std::wstring memo = MemoText();
  // Either wording passes, since the system decides whether the holder can be named. The
  // surrounding text is the same in both, so the refusal to write is still checked exactly.
  const bool toldInUse =
      memo.find(L"[NOT REPAIRED] data\\b.pak\r\n  cannot write: " + named + L"\r\n") != std::wstring::npos ||
      memo.find(L"[NOT REPAIRED] data\\b.pak\r\n  cannot write: in use by another program\r\n") != std::wstring::npos;
  EXPECT_TRUE(toldInUse) << Narrow(memo);
  EXPECT_NE(memo.find(L"[REPAIRED]  data\\sub\\c.pak\r\n"), std::wstring::npos) << "the other file is put back";
  EXPECT_EQ(folder.Read("data/b.pak"), "not abc") << "left as it was";
}

TEST_F(RepairTest, CancelInAnyDialogDoesNothing) {
  LayOutDamagedFiles();
  folder.Write("good/data/b.pak", "abc");
  struct Case {
    const char* name;
    std::vector<DialogAnswer> answers;
  };
  // Each case ends in a cancel, one dialog deep for the question and two deep for the pickers, so
  // that every way out before a source is chosen is covered.
  const Case cases[] = {
      {"the question", {DialogAnswer::Click(L"Cancel")}},
      {"the folder picker", {DialogAnswer::Click(kChooseFolder), DialogAnswer::Press(IDCANCEL)}},
      {"the Open dialog", {DialogAnswer::Click(kChoosePack), DialogAnswer::Press(IDCANCEL)}},
  };
  StartWindow();
  const std::wstring before = MemoText();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The Repair helper is not used here: it waits for the end of a run, and the point of this
    // test is that none starts.
    DialogWatcher watcher(GetCurrentProcessId(), c.answers);
    Command(kRepairCommand);
    EXPECT_TRUE(watcher.WaitFor(c.answers.size()));
    EXPECT_FALSE(mainWindow->isRunning);
    // The memo still holds what it held before the command, so not even the repair's heading was
    // written.
    EXPECT_EQ(MemoText(), before);
    EXPECT_EQ(Title(), L"File Integrity Check");
    EXPECT_EQ(folder.Read("data/b.pak"), "not abc");
  }
}

TEST_F(RepairTest, SourceQuestionHasACommandButtonForEachKindOfSource) {
  LayOutDamagedFiles();
  struct Case {
    const wchar_t* button;
    const wchar_t* nextCaption;  // the dialog that follows; none after Cancel
  };
  const Case cases[] = {
      {kChooseFolder, L"Choose the folder with the good copies"},
      {kChoosePack, L"Choose the pack with the good copies"},
      {L"Cancel", nullptr},
  };
  StartWindow();
  const std::wstring before = MemoText();
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.button));
    // The number of answers is also the number of dialogs expected: two for a folder or a pack,
    // one for Cancel. The wait below therefore fails if the follow-up dialog does not come.
    std::vector<DialogAnswer> answers = {DialogAnswer::Click(c.button)};
    if (c.nextCaption != nullptr) answers.push_back(DialogAnswer::Press(IDCANCEL));
    DialogWatcher watcher(GetCurrentProcessId(), answers);
    Command(kRepairCommand);
    // Must be an assertion that ends the test, because seen[0] and seen[1] are read below without
    // a further check of the size.
    ASSERT_TRUE(watcher.WaitFor(answers.size()));
    const std::vector<SeenDialog> seen = watcher.Seen();
    EXPECT_EQ(seen[0].caption, L"Orvex");
    EXPECT_EQ(seen[0].text, kSourceQuestion);
    for (const wchar_t* button : {kChooseFolder, kChoosePack, L"Cancel"}) {
      EXPECT_NE(std::find(seen[0].buttons.begin(), seen[0].buttons.end(), button), seen[0].buttons.end())
          << Narrow(button);
    }
    EXPECT_EQ(std::count(seen[0].buttons.begin(), seen[0].buttons.end(), L"Yes"), 0) << "no Yes/No question";
    if (c.nextCaption != nullptr) {
      EXPECT_EQ(seen[1].caption, c.nextCaption);
    }
    EXPECT_FALSE(mainWindow->isRunning);
    EXPECT_EQ(MemoText(), before) << "nothing runs without a source";
  }
}

TEST_F(RepairTest, CancelStopsTheCopyAndLeavesTheTargetAsItWas) {
  LayOutLargeCopy();
  StartWindow();
  DialogWatcher watcher(GetCurrentProcessId(),
                        {DialogAnswer::Click(kChooseFolder), DialogAnswer::PickFolder(W(GoodFolder()))});
  StartLargeCopy(watcher);
  EXPECT_EQ(Title(), L"File Integrity Check - Repairing...");
  EXPECT_NE(MenuState(kToolsMenu, kRepairCommand) & MF_GRAYED, 0u) << "Repair grayed while running";
  EXPECT_NE(MenuState(0, 201) & MF_GRAYED, 0u) << "Start grayed while running";
  // Taken while the copy is under way; if one of the next two commands began a new run, the
  // records would be reset or added to.
  const std::size_t recordsBefore = mainWindow->resultRecords.size();
  Command(201);
  Command(kRepairCommand);
  EXPECT_EQ(mainWindow->resultRecords.size(), recordsBefore) << "Start and Repair while running do nothing";
  // Cancel is sent only after the two ignored commands, so the run it stops is still the first
  // one.
  Command(202);
  ASSERT_TRUE(WaitForRunEnd());

  const std::wstring memo = MemoText();
  // One file not repaired, not two: a.bin was never started, so it is neither counted nor listed.
  EXPECT_NE(memo.find(L"[NOT REPAIRED] big.bin\r\n  cancelled\r\n\r\n[Repair] 0 repaired, 1 not repaired\r\n"),
            std::wstring::npos)
      << Narrow(memo);
  EXPECT_EQ(memo.find(L"a.bin"), std::wstring::npos) << "no file starts after the cancel";
  ExpectEnding(L"\r\nProcess canceled.\r\n");
  EXPECT_EQ(Title(), L"File Integrity Check - Canceled");
  // A cancelled run puts both bars back to zero in the normal green; it does not leave them where
  // the copy stopped or turn them red.
  ExpectBars(0, 0x50C800);
  ExpectIdleMenus();
  // The whole folder is compared, not just the targets, so a temporary file under another name
  // would show up too. Orvex.dat is absent because the window is still open; the tests that end
  // the window expect it.
  EXPECT_EQ(Tree(folder.Path()), (std::set<std::string> {"Orvex_filelist.qpk", "good", "good/a.bin", "good/big.bin"}))
      << "no target and no temporary file";
}

TEST_F(RepairTest, ClosingDuringALargeCopyEndsItAndLeavesNothingBehind) {
  LayOutLargeCopy();
  StartWindow();
  {
    DialogWatcher watcher(GetCurrentProcessId(),
                          {DialogAnswer::Click(kChooseFolder), DialogAnswer::PickFolder(W(GoodFolder()))});
    StartLargeCopy(watcher);
  }
  // Measured around the sent message, which returns only when the window has dealt with the close,
  // so the time includes stopping the copy.
  const ULONGLONG closeStart = GetTickCount64();
  EXPECT_EQ(SendMessageW(mainWindow->window, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(mainWindow->window));
  EXPECT_LT(GetTickCount64() - closeStart, 5000u) << "the copy stops at once, not after the close's wait";
  // Orvex.dat is new compared with the cancel test: ending the window writes it. Everything else
  // must be what the test laid out.
  EXPECT_EQ(Tree(folder.Path()),
            (std::set<std::string> {"Orvex.dat", "Orvex_filelist.qpk", "good", "good/a.bin", "good/big.bin"}))
      << "no target and no temporary file";
}

// The reason is registered from the repair's start to its end, and for no
// other run.
TEST_F(RepairTest, ARepairHoldsAShutdownReasonWhileItWrites) {
  // In place before the window starts, so that no call can be missed.
  const ShutdownCallRecorder recorder;
  LayOutLargeCopy();
  StartWindow();
  {
    // Both listed files are missing, so the verify run ends with the warning box, which has to be
    // answered. The block ends this watcher before the next one is set up to answer the repair's
    // dialogs.
    DialogWatcher warning(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});
    Command(201);
    ASSERT_TRUE(WaitForRunEnd());
  }
  EXPECT_TRUE(recorder.calls.empty()) << "a verify run writes nothing";

  DialogWatcher watcher(GetCurrentProcessId(),
                        {DialogAnswer::Click(kChooseFolder), DialogAnswer::PickFolder(W(GoodFolder()))});
  StartLargeCopy(watcher);
  const HWND window = mainWindow->window;
  // The full list is compared while the copy runs: the reason was registered once, for this
  // window, and not yet taken back.
  EXPECT_EQ(recorder.calls, (std::vector<ShutdownCall> {{kCreateReason, window}}));
  Command(202);
  ASSERT_TRUE(WaitForRunEnd());
  // The destroy comes last and only once, so the reason does not outlast the repair, even one that
  // was cancelled.
  EXPECT_EQ(recorder.calls, (std::vector<ShutdownCall> {{kCreateReason, window}, {L"destroy", window}}));
}

// A logoff or shutdown during a copy: the question is never refused, a
// logoff called off changes nothing, and when it goes ahead the copy
// stops, its temporary file goes, and the window ends before the message
// returns (the process may be ended at any moment afterwards).
TEST_F(RepairTest, ALogoffDuringACopyStopsItAndLeavesNothingBehind) {
  const ShutdownCallRecorder recorder;
  LayOutLargeCopy();
  StartWindow();
  {
    DialogWatcher watcher(GetCurrentProcessId(),
                          {DialogAnswer::Click(kChooseFolder), DialogAnswer::PickFolder(W(GoodFolder()))});
    StartLargeCopy(watcher);
  }
  // Walks the folder again on each call, so the same check serves before and after the session
  // ends. Temporary files are recognised by ".orvex=" in their names.
  const auto temporaries = [this] {
    const std::set<std::string> names = Tree(folder.Path());
    return std::count_if(names.begin(), names.end(),
                         [](const std::string& name) { return name.find(".orvex=") != std::string::npos; });
  };
  EXPECT_GE(temporaries(), 1) << "the copies' temporary files";
  const HWND window = mainWindow->window;
  // TRUE is the answer that lets the session end; returning FALSE would hold it up.
  EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  // A wParam of FALSE means that the session is not ending after all, so the window and the
  // running copy must both survive this message.
  EXPECT_EQ(SendMessageW(window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF), 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(mainWindow->isRunning) << "the logoff called off, the repair goes on";

  // The message is sent, not posted, so the checks that follow see the state at the moment the
  // handler returns, with no messages pumped in between.
  EXPECT_EQ(SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF), 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(temporaries(), 0);
  EXPECT_EQ(Tree(folder.Path()),
            (std::set<std::string> {"Orvex.dat", "Orvex_filelist.qpk", "good", "good/a.bin", "good/big.bin"}))
      << "no target and no temporary file; the placement saved";
  // The earlier question and the logoff called off leave no trace here: the reason was neither
  // registered again nor dropped too early.
  EXPECT_EQ(recorder.calls, (std::vector<ShutdownCall> {{kCreateReason, window}, {L"destroy", window}}));
}

class RepairPackTest : public RepairTest {
 protected:
  // A pack of version 3 holding "data/b.pak" and "data/sub/c.pak"; encrypted
  // when a password is given.
  void WritePack(const std::string& name, const std::u16string& password) {
    pack::PackWriteOptions options;
    // The flag and the password go together: an empty password gives flags 0 and a plain pack.
    options.flags = password.empty() ? 0 : pack::kFlagEncrypted;
    options.password = password;
    pack::PackWriter writer(options);
    writer.Add({.name = u"data/b.pak", .content = Bytes("abc")});
    writer.Add({.name = u"data/sub/c.pak", .content = Bytes("abc")});
    std::vector<std::uint8_t> bytes;
    // A failed assertion leaves only this helper, which is why the tests call it inside
    // ASSERT_NO_FATAL_FAILURE; otherwise they would go on without a pack.
    ASSERT_TRUE(writer.Build(bytes)) << writer.Error();
    // Built from a pair of iterators, so zero bytes in the pack are kept and do not cut the string
    // short.
    folder.Write(name, std::string(bytes.begin(), bytes.end()));
  }

  void ExpectRepaired() {
    EXPECT_NE(MemoText().find(L"[Repair] 2 repaired, 0 not repaired\r\n"), std::wstring::npos) << Narrow(MemoText());
    EXPECT_EQ(Title(), L"File Integrity Check - OK");
    EXPECT_EQ(folder.Read("data/b.pak"), "abc");
    EXPECT_EQ(folder.Read("data/sub/c.pak"), "abc");
  }
};

TEST_F(RepairPackTest, PlainPackNeedsNoPassword) {
  LayOutDamagedFiles();
  ASSERT_NO_FATAL_FAILURE(WritePack("spare.qpk", u""));
  StartWindow();
  const std::vector<SeenDialog> seen =
      Repair({DialogAnswer::Click(kChoosePack), DialogAnswer::OpenFile(W(folder.Join("spare.qpk")))});
  // The question and the Open dialog only; a password box would make it three.
  EXPECT_EQ(seen.size(), 2u);
  ExpectRepaired();
}

TEST_F(RepairPackTest, AnotherEncryptedPackAsksForItsPasswordMasked) {
  LayOutDamagedFiles();
  ASSERT_NO_FATAL_FAILURE(WritePack("spare.qpk", u"s3cret"));
  StartWindow();
  std::vector<SeenDialog> seen =
      Repair({DialogAnswer::Click(kChoosePack), DialogAnswer::OpenFile(W(folder.Join("spare.qpk"))),
              DialogAnswer::Type(app::kPasswordEditId, L"s3cret")});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].caption, L"Pack password");
  EXPECT_TRUE(seen[2].hasMaskedEdit);
  // Checked as the opposite case: the mark for a masked edit must belong to the password box and
  // not be set for every dialog.
  EXPECT_FALSE(seen[1].hasMaskedEdit);
  ExpectRepaired();
}

TEST_F(RepairPackTest, WrongPasswordIsToldAndNothingRuns) {
  LayOutDamagedFiles();
  ASSERT_NO_FATAL_FAILURE(WritePack("spare.qpk", u"s3cret"));
  StartWindow();
  const std::wstring before = MemoText();
  std::vector<SeenDialog> seen =
      Repair({DialogAnswer::Click(kChoosePack), DialogAnswer::OpenFile(W(folder.Join("spare.qpk"))),
              DialogAnswer::Type(app::kPasswordEditId, L"wrong")});
  // Three answers were given for the question, the file and the password; the fourth dialog is the
  // error, closed by the OK that the helper adds.
  ASSERT_EQ(seen.size(), 4u) << "the error box";
  EXPECT_EQ(seen[3].text, L"The source cannot be opened: wrong password, or the pack is damaged\r\n\r\n" +
                              W(folder.Join("spare.qpk")));
  EXPECT_TRUE(seen[3].hasErrorIcon);
  EXPECT_EQ(MemoText(), before);
  EXPECT_EQ(folder.Read("data/b.pak"), "not abc");
}

TEST_F(RepairPackTest, TheProgramsOwnPackUsesThePasswordInOrvexDat) {
  LayOutDamagedFiles();
  // The pack is named after the FolderName in Orvex.dat and encrypted with the Password there.
  // Both have to agree with the settings written below, or the password box would come up.
  ASSERT_NO_FATAL_FAILURE(WritePack("Spare.qpk", u"own pass"));
  folder.Write("Orvex.dat", "[Pack]\r\nFolderName=Spare\r\nPassword=own pass\r\n");
  StartWindow();
  const std::vector<SeenDialog> seen =
      Repair({DialogAnswer::Click(kChoosePack), DialogAnswer::OpenFile(W(folder.Join("Spare.qpk")))});
  EXPECT_EQ(seen.size(), 2u) << "no password box";
  ExpectRepaired();
}

// Opening a version 3 pack (its key derivation and whole-file check) runs on
// the worker: the command returns at once, the window tells what it does, and
// Cancel drops the pack once it is open, with nothing run or written.
TEST_F(RepairPackTest, ThePackOpensOnTheWorkerAndCancelDropsIt) {
  LayOutDamagedFiles();
  ASSERT_NO_FATAL_FAILURE(WritePack("spare.qpk", u"s3cret"));
  StartWindow();
  const std::wstring before = MemoText();
  DialogWatcher watcher(GetCurrentProcessId(),
                        {DialogAnswer::Click(kChoosePack), DialogAnswer::OpenFile(W(folder.Join("spare.qpk"))),
                         DialogAnswer::Type(app::kPasswordEditId, L"s3cret")});
  Command(kRepairCommand);
  ASSERT_TRUE(watcher.WaitFor(3));
  // The window counts as running from the moment the pack is being opened, before any file is
  // repaired, so the menus are already locked and Cancel works.
  EXPECT_TRUE(mainWindow->isRunning);
  EXPECT_EQ(StatusText(0), L"Opening the pack...");
  EXPECT_EQ(Title(), L"File Integrity Check - Opening the pack...");
  EXPECT_NE(MenuState(kToolsMenu, kRepairCommand) & MF_GRAYED, 0u) << "Repair grayed while the pack opens";
  Command(202);
  ASSERT_TRUE(WaitForRunEnd());
  // Unlike a repair cancelled during a copy, this one leaves no lines in the log, because the run
  // itself never began.
  EXPECT_EQ(MemoText(), before);
  EXPECT_EQ(Title(), L"File Integrity Check - Canceled");
  EXPECT_EQ(folder.Read("data/b.pak"), "not abc");
  ExpectIdleMenus();
}

// The typed password lives only until the pack is open: the copy handed on
// holds zeros afterwards, whether the pack opened or not.
TEST_F(RepairPackTest, TheTypedPasswordIsWipedOnceUsed) {
  // Long enough to be stored on the heap, while "wrong" fits inside the string object, so the wipe
  // is checked for both kinds of storage.
  const std::u16string right = u"a password too long for the string's own buffer";
  ASSERT_NO_FATAL_FAILURE(WritePack("spare.qpk", right));
  for (const std::u16string& typed : {right, std::u16string(u"wrong")}) {
    // A copy, because the call overwrites its argument and the typed text is still needed for the
    // two comparisons.
    std::u16string password = typed;
    pack::PackArchive archive;
    EXPECT_EQ(app::OpenPackAndWipePassword(archive, folder.Join("spare.qpk"), password), typed == right);
    // The length stays and each character becomes zero: "wrong" must end as five zeros, not as an
    // empty string, since clearing alone would leave the characters in memory.
    EXPECT_EQ(password, std::u16string(typed.size(), u'\0')) << Narrow(W(typed));
  }
}

}  // namespace
}  // namespace orvex::gui_test
