// The status bar, the progress label and the bars, written at once or held
// while a pass over worker messages runs (see MainWindow::HeldDisplay).
#include <windows.h>

#include <commctrl.h>

#include <utility>

#include "app/main_window.h"
#include "platform/clock.h"
#include "platform/win32/wide.h"

namespace orvex::app {
namespace {

using platform::win32::Wide;

// Status, label and bar updates go through HoldOrShow, which writes to the control at once or,
// while holding_ is set, keeps only the latest value in held_. Many updates in one pass thus cost
// one write per control. ScheduleHeld decides when held values come out: at once if the last
// showing is at least 50 ms old, otherwise it sets a timer. ShowHeld does the writing and restarts
// that interval.
constexpr UINT_PTR kHeldDisplayTimer = 1;
constexpr std::uint64_t kDisplayIntervalMs = 50;

void ShowStatus(HWND statusBar, int part, const std::u16string& text) {
  SendMessageW(statusBar, SB_SETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(Wide(text)));
}

void ShowBar(HWND bar, std::int32_t permille) { SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(permille), 0); }

// Holds `value` while holding; otherwise shows it and forgets an older held one.
template <typename Value, typename Show>
void HoldOrShow(bool holding, std::optional<Value>& held, Value value, Show show) {
  if (holding) {
    held = std::move(value);
    return;
  }
  // An older value left here would be written over the newer one by the next ShowHeld.
  held.reset();
  show(value);
}

}  // namespace

void MainWindow::SetStatusText(int part, std::u16string_view text) {
  // The mask keeps the index within the two status parts.
  HoldOrShow(holding_, held_.status[static_cast<std::size_t>(part & 1)], std::u16string(text),
             [&](const std::u16string& value) { ShowStatus(statusBar, part, value); });
}

void MainWindow::SetLabelText(std::u16string_view text) {
  HoldOrShow(holding_, held_.label, std::u16string(text),
             [&](const std::u16string& value) { SetWindowTextW(progressLabel, Wide(value)); });
}

void MainWindow::SetFileProgress(std::int32_t permille) {
  HoldOrShow(holding_, held_.fileBar, permille, [&](std::int32_t value) { ShowFileBar(value); });
}

// The upper bar, and the taskbar button with it.
void MainWindow::ShowFileBar(std::int32_t permille) {
  ShowBar(fileProgressBar, permille);
  taskbar.ShowValue(permille);
}

void MainWindow::SetProgress(std::int32_t filePermille, std::int32_t totalPermille) {
  SetFileProgress(filePermille);
  HoldOrShow(holding_, held_.totalBar, totalPermille, [&](std::int32_t value) { ShowBar(totalProgressBar, value); });
}

void MainWindow::ShowHeld() {
  // A Windows timer repeats until it is killed, so it is ended here whatever led to this call.
  if (heldTimerSet_) {
    KillTimer(window, kHeldDisplayTimer);
    heldTimerSet_ = false;
  }
  lastShown_ = platform::TickMilliseconds();
  // held_ is emptied before the first write, so a value held during the writes lands in a fresh
  // store and waits for the next showing.
  HeldDisplay held = std::exchange(held_, {});
  if (!held.log.empty()) InsertAtMemoEnd(held.log);
  if (held.fileBar) ShowFileBar(*held.fileBar);
  if (held.totalBar) ShowBar(totalProgressBar, *held.totalBar);
  if (held.label) SetWindowTextW(progressLabel, Wide(*held.label));
  for (int part = 0; part < 2; ++part) {
    // A part with no held text keeps what it shows.
    if (const auto& text = held.status[static_cast<std::size_t>(part)]) ShowStatus(statusBar, part, *text);
  }
}

void MainWindow::ScheduleHeld() {
  // With the last showing at 1000 ms, a call at 1030 sets the timer and a call at 1050 shows at
  // once.
  if (platform::TickMilliseconds() - lastShown_ >= kDisplayIntervalMs) {
    ShowHeld();
  } else if (!heldTimerSet_) {
    // A running timer is left alone, as restarting it on each call would keep putting the showing
    // off. If SetTimer fails, the flag stays false and the next call tries again.
    heldTimerSet_ = SetTimer(window, kHeldDisplayTimer, static_cast<UINT>(kDisplayIntervalMs), nullptr) != 0;
  }
}

}  // namespace orvex::app
