// The run's progress on the taskbar button, read through a recorder attached
// where the shell's button goes: Wine's taskbar cannot be read back. Once
// against the shell's own object too, which must not disturb the run.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "app/frame/taskbar_progress.h"
#include "support/dialogs.h"
#include "support/large_file.h"
#include "support/test_strings.h"
#include "window/window_fixture.h"

namespace orvex::gui_test {
namespace {

using app::TaskbarState;

using orvex::test::kAbcDigest;

struct Call {
  bool isState = false;
  TaskbarState state = TaskbarState::kNone;
  std::int32_t permille = 0;
};

class Recorder final : public app::TaskbarButton {
 public:
  explicit Recorder(std::shared_ptr<std::vector<Call>> calls) : calls_(std::move(calls)) {}
  void SetState(TaskbarState state) override { calls_->push_back({true, state, 0}); }
  void SetValue(std::int32_t permille) override { calls_->push_back({false, TaskbarState::kNone, permille}); }

 private:
  std::shared_ptr<std::vector<Call>> calls_;
};

class TaskbarTest : public WindowTest {
 protected:
  void StartRecording() {
    calls->clear();
    mainWindow->taskbar.Attach(std::make_unique<Recorder>(calls));
  }

  // Runs the hashed list to its end, answering the warning box if one shows.
  void RunToEnd() {
    DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});
    Command(201);
    ASSERT_TRUE(WaitForRunEnd());
    (void)watcher.WaitFor(1, std::chrono::milliseconds(500));
  }

  [[nodiscard]] std::vector<TaskbarState> States() const {
    std::vector<TaskbarState> states;
    for (const Call& call : *calls) {
      if (call.isState) states.push_back(call.state);
    }
    return states;
  }

  [[nodiscard]] std::vector<std::int32_t> Values() const {
    std::vector<std::int32_t> values;
    for (const Call& call : *calls) {
      if (!call.isState) values.push_back(call.permille);
    }
    return values;
  }

  std::shared_ptr<std::vector<Call>> calls = std::make_shared<std::vector<Call>>();
};

TEST_F(TaskbarTest, RunThatEndsWellStartsAtZeroThenClears) {
  folder.Write("a.bin", "abc");
  folder.Write("b.bin", "abc");
  WriteList("Orvex_filelist.qpk", {{"a.bin", kAbcDigest}, {"b.bin", kAbcDigest}});
  StartWindow();
  StartRecording();
  EXPECT_TRUE(calls->empty()) << "nothing shown before a run";
  RunToEnd();
  ASSERT_GE(calls->size(), 3u);
  EXPECT_TRUE(calls->front().isState && calls->front().state == TaskbarState::kNormal);
  EXPECT_FALSE((*calls)[1].isState);
  EXPECT_EQ((*calls)[1].permille, 0) << "a run starts at 0";
  EXPECT_EQ(States(), (std::vector<TaskbarState> {TaskbarState::kNormal, TaskbarState::kNone}));
  EXPECT_TRUE(calls->back().isState) << "the run's end clears the button";
}

TEST_F(TaskbarTest, RunWithFailuresEndsInTheErrorStateUntilTheWindowCloses) {
  folder.Write("a.bin", "abc");
  folder.Write("b.bin", "not abc");
  WriteList("Orvex_filelist.qpk", {{"a.bin", kAbcDigest}, {"b.bin", kAbcDigest}, {"c.bin", kAbcDigest}});
  StartWindow();
  StartRecording();
  RunToEnd();
  EXPECT_EQ(mainWindow->taskbar.State(), TaskbarState::kError);
  EXPECT_EQ(States().back(), TaskbarState::kError);
  EXPECT_EQ(Values().back(), 1000) << "a full red bar, as the window's bars";

  // A button made anew (the shell restarted) is shown the state at once.
  auto again = std::make_shared<std::vector<Call>>();
  mainWindow->taskbar.Attach(std::make_unique<Recorder>(again));
  ASSERT_EQ(again->size(), 2u);
  EXPECT_EQ((*again)[0].state, TaskbarState::kError);
  EXPECT_EQ((*again)[1].permille, 1000);

  SendMessageW(mainWindow->window, WM_CLOSE, 0, 0);
  ASSERT_FALSE(again->empty());
  EXPECT_TRUE(again->back().isState);
  EXPECT_EQ(again->back().state, TaskbarState::kNone) << "closing clears the button";
}

TEST_F(TaskbarTest, CancelPausesTheButtonUntilTheRunEnds) {
  ASSERT_TRUE(WriteLargeFile(folder.Join("big.bin"), 1LL << 30));
  folder.Write("a.bin", "abc");
  WriteList("Orvex_filelist.qpk", {{"big.bin", kAbcDigest}, {"a.bin", kAbcDigest}});
  StartWindow();
  StartRecording();
  Command(201);
  ASSERT_TRUE(PumpUntil([&] { return SendMessageW(mainWindow->fileProgressBar, PBM_GETPOS, 0, 0) > 0; }));
  ASSERT_TRUE(PumpUntil([&] { return !Values().empty() && Values().back() > 0; }))
      << "the button follows the upper bar";
  EXPECT_EQ(Values().back(), SendMessageW(mainWindow->fileProgressBar, PBM_GETPOS, 0, 0));
  Command(202);
  EXPECT_EQ(mainWindow->taskbar.State(), TaskbarState::kPaused);
  EXPECT_EQ(States().back(), TaskbarState::kPaused);
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(States(), (std::vector<TaskbarState> {TaskbarState::kNormal, TaskbarState::kPaused, TaskbarState::kNone}))
      << "a cancelled run counts for nothing: cleared, not an error";
}

// The shell's own button: Wine's taskbar takes the calls (or has no list),
// and the run goes on as it would without it.
TEST_F(TaskbarTest, TheShellsButtonDoesNotDisturbARun) {
  folder.Write("a.bin", "abc");
  folder.Write("b.bin", "not abc");
  WriteList("Orvex_filelist.qpk", {{"a.bin", kAbcDigest}, {"b.bin", kAbcDigest}});
  StartWindow();
  // Wine's shell does not send TaskbarButtonCreated; the test sends it as Windows would.
  SendMessageW(mainWindow->window, app::TaskbarButtonCreatedMessage(), 0, 0);
  std::printf("the shell's taskbar list under Wine: %s\n", mainWindow->taskbar.HasButton() ? "made" : "none");
  RunToEnd();
  EXPECT_NE(MemoText().find(L"[BROKEN]    b.bin"), std::wstring::npos);
  EXPECT_EQ(mainWindow->taskbar.State(), TaskbarState::kError);
  EXPECT_EQ(SendMessageW(mainWindow->window, WM_CLOSE, 0, 0), 0);
}

}  // namespace
}  // namespace orvex::gui_test
