// The taskbar button through the shell's ITaskbarList3.
#include "app/frame/taskbar_progress.h"

#include <shobjidl.h>

namespace orvex::app {
namespace {

// Mirrors progress on the window's taskbar button and leaves out repeated updates.
// MakeSystemTaskbarButton wraps the shell's list object, or returns null when it cannot be had.
// Show records the wanted state and value, then sends only what differs from what the button last
// got. Without a button it stops at the record, which Attach replays, so progress set before a
// button is attached is not lost.
TBPFLAG AsFlag(TaskbarState state) {
  switch (state) {
    case TaskbarState::kNone: return TBPF_NOPROGRESS;
    case TaskbarState::kNormal: return TBPF_NORMAL;
    case TaskbarState::kPaused: return TBPF_PAUSED;
    case TaskbarState::kError: return TBPF_ERROR;
  }
  return TBPF_NOPROGRESS;
}

// Takes over the caller's reference to the list and, if comStarted is set, its COM start. Copying
// is barred because a second destructor would give both back twice.
class SystemTaskbarButton final : public TaskbarButton {
 public:
  SystemTaskbarButton(HWND window, ITaskbarList3* list, bool comStarted)
      : window_(window), list_(list), comStarted_(comStarted) {}
  ~SystemTaskbarButton() override {
    // The release comes first because CoUninitialize may unload the library that the list's code
    // lives in.
    list_->Release();
    if (comStarted_) CoUninitialize();
  }
  SystemTaskbarButton(const SystemTaskbarButton&) = delete;
  SystemTaskbarButton& operator=(const SystemTaskbarButton&) = delete;

  // Failures are not told: the button is a courtesy beside the bars.
  void SetState(TaskbarState state) override { (void)list_->SetProgressState(window_, AsFlag(state)); }
  void SetValue(std::int32_t permille) override {
    (void)list_->SetProgressValue(window_, static_cast<ULONGLONG>(permille), 1000);
  }

 private:
  HWND window_;
  ITaskbarList3* list_;
  bool comStarted_;
};

}  // namespace

std::unique_ptr<TaskbarButton> MakeSystemTaskbarButton(HWND window) {
  // The window's thread is a single-threaded apartment, as the shell's dialogs need.
  const bool comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  ITaskbarList3* list = nullptr;
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                              reinterpret_cast<void**>(&list))) ||
      FAILED(list->HrInit())) {
    // The list exists here when HrInit was the call that failed, so it has to be released.
    if (list != nullptr) list->Release();
    // CoInitializeEx also succeeds when COM already runs on this thread, and that success needs
    // its own matching CoUninitialize.
    if (comStarted) CoUninitialize();
    return nullptr;
  }
  return std::make_unique<SystemTaskbarButton>(window, list, comStarted);
}

UINT TaskbarButtonCreatedMessage() {
  // Windows gives the same number to every program that registers this name, which is how the
  // shell's message can be recognised.
  static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
  return message;
}

void TaskbarProgress::Attach(std::unique_ptr<TaskbarButton> button) {
  button_ = std::move(button);
  // A new button has been sent nothing yet. None and -1 stand for that, so the Show below sends
  // the recorded progress again.
  shownState_ = TaskbarState::kNone;
  shownPermille_ = -1;
  Show(state_, permille_);
}

void TaskbarProgress::Show(TaskbarState state, std::int32_t permille) {
  state_ = state;
  permille_ = permille;
  if (!button_) return;
  if (state != shownState_) {
    button_->SetState(state);
    shownState_ = state;
    // Forgetting the value makes the next run send its first one even if it equals the last one
    // shown.
    if (state == TaskbarState::kNone) shownPermille_ = -1;
  }
  if (state != TaskbarState::kNone && permille != shownPermille_) {
    button_->SetValue(permille);
    shownPermille_ = permille;
  }
}

}  // namespace orvex::app
