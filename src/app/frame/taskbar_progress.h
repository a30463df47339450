// The run's progress on the window's taskbar button: the same thousandths as
// the upper bar while a run goes, paused while a cancel is honoured, the
// error state when a run ends with failures, nothing once it ends well.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

namespace orvex::app {

enum class TaskbarState { kNone, kNormal, kPaused, kError };

// Where the state goes: the system's taskbar button, or a test's recorder.
class TaskbarButton {
 public:
  virtual ~TaskbarButton() = default;
  virtual void SetState(TaskbarState state) = 0;
  // `permille` of 1000.
  virtual void SetValue(std::int32_t permille) = 0;
};

// The system's button of `window`; null when the system has no taskbar
// list (the shell is not running, say).
[[nodiscard]] std::unique_ptr<TaskbarButton> MakeSystemTaskbarButton(HWND window);

// The message the shell sends each time the window's button is made (also
// after the shell restarts): only then does the button take calls.
[[nodiscard]] UINT TaskbarButtonCreatedMessage();

// What the button should show, handed on only when it changes.
class TaskbarProgress {
 public:
  // A button made (anew): it is shown the current state at once.
  void Attach(std::unique_ptr<TaskbarButton> button);
  void Show(TaskbarState state, std::int32_t permille);
  void Show(TaskbarState state) { Show(state, permille_); }
  void ShowValue(std::int32_t permille) { Show(state_, permille); }
  [[nodiscard]] TaskbarState State() const noexcept { return state_; }
  [[nodiscard]] bool HasButton() const noexcept { return button_ != nullptr; }

 private:
  std::unique_ptr<TaskbarButton> button_;
  TaskbarState state_ = TaskbarState::kNone;
  std::int32_t permille_ = 0;
  // What the button was last told; a value is told only outside kNone.
  TaskbarState shownState_ = TaskbarState::kNone;
  std::int32_t shownPermille_ = -1;
};

}  // namespace orvex::app
