// The log view's mouse and keyboard: selecting with clicks, drags and the
// movement keys as an edit control does, Select All and Copy, the focus with
// its caret, and the context menu.
#include <windows.h>

#include <algorithm>

#include "app/log/log_view.h"

namespace orvex::app {
namespace {

constexpr UINT kCopyItem = 1;
constexpr UINT kSelectAllItem = 2;

bool KeyHeld(int key) { return GetKeyState(key) < 0; }

}  // namespace

void LogView::OnMouseDown(POINT point, bool extend) {
  SetFocus(window_);
  MoveCaret(OffsetAtPoint(point), extend);
  dragging_ = true;
  SetCapture(window_);
}

void LogView::OnMouseMove(POINT point) {
  // A drag past an edge scrolls, since the caret is kept in sight.
  if (dragging_) MoveCaret(OffsetAtPoint(point), true);
}

void LogView::OnDoubleClick(POINT point) {
  const LogText::Range word = text_.WordAround(OffsetAtPoint(point));
  SetSelection({word.start, word.end});
}

void LogView::MoveCaret(std::size_t caret, bool extend) {
  SetSelection({extend ? selection_.anchor : caret, caret});
  ScrollCaretIntoView();
}

std::size_t LogView::OffsetLinesAway(long long lines) const {
  const std::size_t line = text_.LineOf(selection_.caret);
  const long long target = std::clamp<long long>(static_cast<long long>(line) + lines, 0,
                                                 static_cast<long long>(text_.LineCount()) - 1);
  const std::size_t column = selection_.caret - text_.LineStart(line);
  const int x = LineWidth(text_.Line(line), column);
  const auto index = static_cast<std::size_t>(target);
  return text_.CaretPosition(text_.LineStart(index) + ColumnAtX(index, x));
}

std::optional<std::size_t> LogView::KeyTarget(WPARAM key, bool extend, bool control) {
  const std::size_t caret = selection_.caret;
  const std::size_t line = text_.LineOf(caret);
  const auto page = static_cast<long long>(VisibleLines());
  // Without Shift, Left and Right first drop a selection at its edge.
  const bool collapse = !extend && !selection_.Empty();
  switch (key) {
    case VK_LEFT:
      if (collapse) return selection_.Start();
      return control ? text_.PreviousWordStart(caret) : text_.PreviousPosition(caret);
    case VK_RIGHT:
      if (collapse) return selection_.End();
      return control ? text_.NextWordStart(caret) : text_.NextPosition(caret);
    case VK_UP: return OffsetLinesAway(-1);
    case VK_DOWN: return OffsetLinesAway(1);
    case VK_PRIOR:
      ScrollTo(topLine_ > static_cast<std::size_t>(page) ? topLine_ - static_cast<std::size_t>(page) : 0, scrollX_);
      return OffsetLinesAway(-page);
    case VK_NEXT:
      ScrollTo(topLine_ + static_cast<std::size_t>(page), scrollX_);
      return OffsetLinesAway(page);
    case VK_HOME: return control ? 0 : text_.LineStart(line);
    case VK_END: return control ? text_.Length() : text_.LineStart(line) + text_.LineLength(line);
    default: return std::nullopt;
  }
}

void LogView::OnKeyDown(WPARAM key) {
  const bool extend = KeyHeld(VK_SHIFT);
  const bool control = KeyHeld(VK_CONTROL);
  if (control && key == 'A') {
    SetSelection({0, text_.Length()});
    return;
  }
  if (control && (key == 'C' || key == VK_INSERT)) {
    CopySelection();
    return;
  }
  if (key == VK_TAB && !control) {
    // On to the window's next control that takes the keyboard (back with Shift).
    if (HWND next = GetNextDlgTabItem(GetParent(window_), window_, extend)) SetFocus(next);
    return;
  }
  if (const std::optional<std::size_t> target = KeyTarget(key, extend, control)) MoveCaret(*target, extend);
}

void LogView::OnFocus(bool focused) {
  focused_ = focused;
  if (focused) {
    CreateCaret(window_, nullptr, 1, lineHeight_);
    UpdateCaret();
    ShowCaret(window_);
  } else {
    DestroyCaret();
  }
  // A selection shows only while the view has the focus.
  if (!selection_.Empty()) InvalidateRect(window_, nullptr, FALSE);
}

// The menu an edit control offers on its text, less what a read-only log
// cannot do. From the keyboard (-1, -1) it opens at the caret.
void LogView::OnContextMenu(POINT screenPoint) {
  if (screenPoint.x == -1 && screenPoint.y == -1) {
    screenPoint = PointOfOffset(selection_.caret);
    ClientToScreen(window_, &screenPoint);
  }
  SetFocus(window_);
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  AppendMenuW(menu, MF_STRING | (selection_.Empty() ? MF_GRAYED : 0u), kCopyItem, L"&Copy\tCtrl+C");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | (text_.Length() == 0 ? MF_GRAYED : 0u), kSelectAllItem, L"Select &All\tCtrl+A");
  const auto chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                       screenPoint.x, screenPoint.y, 0, window_, nullptr));
  DestroyMenu(menu);
  if (chosen == kCopyItem) CopySelection();
  if (chosen == kSelectAllItem) SetSelection({0, text_.Length()});
}

}  // namespace orvex::app
