// Dialog finding and answering.
#include "support/dialogs.h"

#include <commctrl.h>

#include <algorithm>

#include "support/window_text.h"

namespace orvex::gui_test {
namespace {

constexpr int kMessageTextId = 0xFFFF;   // the message of a message box
// The icon of a message box: 0x14 on Windows, 0x440 under Wine.
constexpr int kIconIds[] = {0x0014, 0x0440};

struct Search {
  DWORD processId;
  const std::vector<HWND>* answered;
  HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !IsWindowVisible(window) || ClassName(window) != L"#32770") return TRUE;
  if (std::find(search->answered->begin(), search->answered->end(), window) != search->answered->end()) return TRUE;
  search->found = window;
  return FALSE;
}

SeenDialog Read(HWND dialog) {
  SeenDialog seen;
  seen.caption = WindowText(dialog);
  HWND message = GetDlgItem(dialog, kMessageTextId);
  if (message != nullptr) seen.text = WindowText(message);
  if (HWND fileName = GetDlgItem(dialog, DialogAnswer::kFileNameBoxId)) seen.fileName = WindowText(fileName);
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) -> BOOL {
        auto* into = reinterpret_cast<SeenDialog*>(data);
        const std::wstring kind = ClassName(child);
        if (kind == L"Edit" && (GetWindowLongW(child, GWL_STYLE) & ES_PASSWORD) != 0) into->hasMaskedEdit = true;
        if (kind == L"Button" && IsWindowVisible(child)) into->buttons.push_back(WindowText(child));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  // A task dialog (under Wine made of ordinary controls) has no message id:
  // its texts are its visible static controls'.
  if (message == nullptr) {
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) -> BOOL {
          auto* into = reinterpret_cast<SeenDialog*>(data);
          const std::wstring text = WindowText(child);
          if (ClassName(child) != L"Static" || !IsWindowVisible(child) || text.empty()) return TRUE;
          into->text += (into->text.empty() ? L"" : L"\n") + text;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
  }
  // The icon is the system's: compare it with the stock icons.
  for (int id : kIconIds) {
    HWND icon = GetDlgItem(dialog, id);
    if (icon == nullptr) continue;
    const auto shown = reinterpret_cast<HICON>(SendMessageW(icon, STM_GETICON, 0, 0));
    seen.hasErrorIcon = shown != nullptr && shown == LoadIconW(nullptr, IDI_HAND);
    seen.hasInformationIcon = shown != nullptr && shown == LoadIconW(nullptr, IDI_ASTERISK);
    seen.hasWarningIcon = shown != nullptr && shown == LoadIconW(nullptr, IDI_EXCLAMATION);
  }
  return seen;
}

// The folder picker's name box: the first visible edit control, inside a
// combo box or not.
HWND FolderNameBox(HWND dialog) {
  struct Found {
    HWND edit = nullptr;
  } found;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) -> BOOL {
        if (ClassName(child) != L"Edit" || !IsWindowVisible(child)) return TRUE;
        reinterpret_cast<Found*>(data)->edit = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.edit;
}

// The id of the button whose text is `text`; 0 when there is none.
int ButtonId(HWND dialog, const std::wstring& text) {
  struct Wanted {
    const std::wstring* text;
    int id = 0;
  } wanted {&text};
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) -> BOOL {
        auto* into = reinterpret_cast<Wanted*>(data);
        if (ClassName(child) != L"Button" || WindowText(child) != *into->text) return TRUE;
        into->id = GetDlgCtrlID(child);
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&wanted));
  return wanted.id;
}

void Answer(HWND dialog, const DialogAnswer& answer) {
  if (answer.kind == DialogAnswer::Kind::kClick) {
    // Under Wine a task dialog's buttons are ordinary windows, found by their
    // text; the press goes the task dialog's own way.
    PostMessageW(dialog, TDM_CLICK_BUTTON, static_cast<WPARAM>(ButtonId(dialog, answer.text)), 0);
    return;
  }
  if (answer.kind == DialogAnswer::Kind::kType) SetDlgItemTextW(dialog, answer.control, answer.text.c_str());
  if (answer.kind == DialogAnswer::Kind::kPickFolder) {
    if (HWND box = FolderNameBox(dialog)) SetWindowTextW(box, answer.text.c_str());
  }
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(answer.button, BN_CLICKED), 0);
}

}  // namespace

DialogWatcher::DialogWatcher(DWORD processId, std::vector<DialogAnswer> answers)
    : processId_(processId), answers_(std::move(answers)), thread_([this] { Run(); }) {}

DialogWatcher::~DialogWatcher() {
  stop_ = true;
  thread_.join();
}

void DialogWatcher::Run() {
  std::vector<HWND> answered;
  std::size_t next = 0;
  while (!stop_ && next < answers_.size()) {
    Search search {processId_, &answered, nullptr};
    EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    // Let the dialog finish initialising before it is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SeenDialog seen = Read(search.found);
    Answer(search.found, answers_[next++]);
    answered.push_back(search.found);
    std::lock_guard lock(mutex_);
    seen_.push_back(std::move(seen));
  }
}

std::vector<SeenDialog> DialogWatcher::Seen() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

bool DialogWatcher::WaitFor(std::size_t count, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard lock(mutex_);
      if (seen_.size() >= count) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace orvex::gui_test
