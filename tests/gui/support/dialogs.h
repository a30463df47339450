// Finds the standard dialogs (message boxes, the file and folder dialogs) that a process
// shows, reads them and answers them from a second thread, the way a user
// would: the test thread stays free to run the program's modal loop.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvex::gui_test {

// What to do with the next dialog that appears.
struct DialogAnswer {
  enum class Kind { kPress, kType, kPickFolder, kClick };
  Kind kind = Kind::kPress;
  int button = IDOK;      // kPress: the button id pressed; kType: pressed after typing
  std::wstring text;      // kType: typed into the control `control`; kPickFolder: the folder's path;
                          // kClick: the button's text
  int control = 0;
  static DialogAnswer Press(int button) { return {Kind::kPress, button, {}, 0}; }
  // The save or open dialog: the path typed into its file name box, then OK.
  static DialogAnswer SaveAs(std::wstring path) { return Type(kFileNameBoxId, std::move(path)); }
  static DialogAnswer OpenFile(std::wstring path) { return Type(kFileNameBoxId, std::move(path)); }
  static DialogAnswer Type(int control, std::wstring text) { return {Kind::kType, IDOK, std::move(text), control}; }
  // The folder picker: the folder's path typed into its name box, then OK.
  static DialogAnswer PickFolder(std::wstring path) { return {Kind::kPickFolder, IDOK, std::move(path), 0}; }
  // A task dialog: the button with this text clicked, found by its text
  // alone (a task dialog's buttons have no fixed ids of their own).
  static DialogAnswer Click(std::wstring buttonText) { return {Kind::kClick, 0, std::move(buttonText), 0}; }

  static constexpr int kFileNameBoxId = 0x47C;  // the file name box of the save and open dialogs
};

// One dialog as it was found.
struct SeenDialog {
  std::wstring caption;
  std::wstring text;      // a message box's message; a task dialog's texts, one line each
  std::wstring fileName;  // a file dialog's file name box, before it was changed
  bool hasErrorIcon = false;
  bool hasInformationIcon = false;
  bool hasWarningIcon = false;
  bool hasMaskedEdit = false;  // an edit box that shows no typed character
  std::vector<std::wstring> buttons;  // the visible buttons' texts, in creation order
};

// Answers the dialogs of `processId` in order, one answer each, until the
// answers run out or the watcher is destroyed.
class DialogWatcher {
 public:
  DialogWatcher(DWORD processId, std::vector<DialogAnswer> answers);
  ~DialogWatcher();
  DialogWatcher(const DialogWatcher&) = delete;
  DialogWatcher& operator=(const DialogWatcher&) = delete;

  // Every dialog answered so far.
  [[nodiscard]] std::vector<SeenDialog> Seen() const;
  // Waits until `count` dialogs have been answered; false on time-out.
  bool WaitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

 private:
  void Run();

  DWORD processId_;
  std::vector<DialogAnswer> answers_;
  mutable std::mutex mutex_;
  std::vector<SeenDialog> seen_;
  std::atomic<bool> stop_ {false};
  std::thread thread_;
};

// A message box of this process shown by `show` on this thread, answered
// with OK; what it showed comes back.
template <typename Show>
SeenDialog CaptureBox(Show&& show) {
  DialogWatcher watcher(GetCurrentProcessId(), {DialogAnswer::Press(IDOK)});
  show();
  watcher.WaitFor(1);
  const std::vector<SeenDialog> seen = watcher.Seen();
  return seen.empty() ? SeenDialog {} : seen.front();
}

}  // namespace orvex::gui_test
