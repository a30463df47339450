// The log view's creation, its message dispatch, and the edit control's
// messages for its text and selection.
#include "app/log/log_view.h"

#include <commctrl.h>
#include <imm.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/log/clipboard.h"

namespace orvex::app {
namespace {

// What EM_SETLIMITTEXT with 0 sets, and a new edit control's limit.
constexpr std::size_t kLargestLimit = 0x7FFFFFFE;

// Value-change events at most four times a second: a screen reader reads the
// new text, not every line of a run as it comes.
constexpr std::uint64_t kValueChangeIntervalMs = 250;
constexpr UINT_PTR kValueChangeTimer = 1;

// The halves are read as signed: with the mouse captured a point can lie left of or above the
// client area, and without the cast to short -1 would arrive as 65535. The keyboard's context menu
// also comes as (-1, -1), which OnContextMenu tests for.
POINT PointOf(LPARAM lParam) {
  return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// A null pointer counts as empty text; anything else must end in a null character, since the
// length is found by scanning for it. The result only borrows the caller's buffer.
std::u16string_view TextOf(LPARAM lParam) {
  const auto* text = reinterpret_cast<const char16_t*>(lParam);
  return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

LogView* ViewOf(HWND window) { return reinterpret_cast<LogView*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

}  // namespace

// A window of the edit class whose procedure is replaced at once by the
// view's: the class's name is what tools look for, and the edit control's
// own procedure only sees the window's end, to free what it made.
HWND CreateLogView(HWND parent, int id, DWORD style, DWORD extendedStyle, HINSTANCE instance) {
  // Messages sent during creation go to the edit class's own procedure. The window starts with no
  // size, which matches the zero clientWidth_ and clientHeight_ until a WM_SIZE reaches OnSize.
  HWND window = CreateWindowExW(extendedStyle, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (window == nullptr) return nullptr;
  auto view = std::make_unique<LogView>(window, reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)));
  // The pointer goes in before the procedure is replaced, because StaticProc finds the view
  // through it. From here the window owns the view, and StaticProc deletes it at WM_NCDESTROY.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view.release()));
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LogView::StaticProc));
  // Nothing is typed into the log: no input method window opens over it.
  ImmAssociateContext(window, nullptr);
  return window;
}

void AppendToLogView(HWND view, std::u16string_view text) {
  // Once the view is deleted its window's pointer is zero, so text for it is dropped.
  if (LogView* self = ViewOf(view)) self->Append(text);
}

// Only the memory context is freed: font_ belongs to whoever sent WM_SETFONT.
LogView::~LogView() {
  if (measure_ != nullptr) DeleteDC(measure_);
}

LRESULT CALLBACK LogView::StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LogView* view = ViewOf(hwnd);
  if (view == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  // Both end messages go to the edit class's procedure so that it can free its state. Its address
  // is copied out first because the view is gone by the time of the call, and the pointer is
  // zeroed so that a later message finds no view and goes to DefWindowProcW.
  if (message == WM_DESTROY || message == WM_NCDESTROY) {
    const WNDPROC base = view->baseProc_;
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      delete view;
    }
    return CallWindowProcW(base, hwnd, message, wParam, lParam);
  }
  // No exception may cross into the system's code: a text too large for
  // memory leaves the view as it was.
  try {
    return view->Proc(message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

LRESULT LogView::Proc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;  // every pixel is painted by WM_PAINT
    case WM_SIZE: OnSize(); return 0;
    case WM_SETFONT: OnSetFont(reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_TIMER:
      if (wParam == kValueChangeTimer) OnValueChangeTimer();
      return 0;
    case WM_VSCROLL: OnScroll(SB_VERT, LOWORD(wParam)); return 0;
    case WM_HSCROLL: OnScroll(SB_HORZ, LOWORD(wParam)); return 0;
    case WM_MOUSEWHEEL: OnWheel(GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    case WM_LBUTTONDOWN: OnMouseDown(PointOf(lParam), (wParam & MK_SHIFT) != 0); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(PointOf(lParam)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(PointOf(lParam)); return 0;
    case WM_LBUTTONUP:
      if (dragging_) {
        dragging_ = false;
        ReleaseCapture();
      }
      return 0;
    // Losing the capture to another window ends the drag too; otherwise plain mouse moves would go
    // on extending the selection and Append would not follow the text.
    case WM_CAPTURECHANGED: dragging_ = false; return 0;
    case WM_KEYDOWN: OnKeyDown(wParam); return 0;
    case WM_CHAR: return 0;  // read-only: typed characters change nothing
    case WM_SETFOCUS: OnFocus(true); return 0;
    case WM_KILLFOCUS: OnFocus(false); return 0;
    case WM_CONTEXTMENU: OnContextMenu(PointOf(lParam)); return 0;
    // The arrow keys come here instead of moving the focus in a dialog. DLGC_HASSETSEL tells the
    // dialog manager that EM_SETSEL works here.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    default: return OnEditMessage(message, wParam, lParam);
  }
}

LRESULT LogView::OnEditMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Several edit messages pass -1 for "the current one". Taking the low 32 bits as signed reads
  // both 0xFFFFFFFF and a 64-bit -1 as -1.
  const auto signedWParam = static_cast<long long>(static_cast<int>(wParam));
  switch (message) {
    case WM_GETTEXT: return OnGetText(wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(text_.Length());
    case WM_SETTEXT: OnSetText(reinterpret_cast<const wchar_t*>(lParam)); return TRUE;
    case WM_COPY: CopySelection(); return 0;
    case EM_GETSEL: {
      const std::size_t start = selection_.Start(), end = selection_.End();
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
      // The pointers receive full offsets, but the result has 16 bits for each: 5 and 12 give
      // 0x000C0005, while a selection that reaches 70000 gives -1.
      return start > 0xFFFF || end > 0xFFFF ? -1 : static_cast<LRESULT>(MAKELONG(start, end));
    }
    case EM_SETSEL:
      SetSelection(SelectionFor(text_, signedWParam, static_cast<int>(lParam), selection_));
      return 0;
    // The undo flag in wParam is ignored, as no undo is kept.
    case EM_REPLACESEL: OnReplaceSelection(reinterpret_cast<const wchar_t*>(lParam)); return 0;
    case EM_GETLINECOUNT: return static_cast<LRESULT>(text_.LineCount());
    case EM_LINEINDEX: {
      const std::size_t line = signedWParam < 0 ? text_.LineOf(selection_.caret) : wParam;
      return line < text_.LineCount() ? static_cast<LRESULT>(text_.LineStart(line)) : -1;
    }
    case EM_LINEFROMCHAR: {
      // For -1 this is the line where the selection starts, not the caret's line as in
      // EM_LINEINDEX. Offsets past the end count as the end.
      const std::size_t offset = signedWParam < 0 ? selection_.Start() : std::min<std::size_t>(wParam, text_.Length());
      return static_cast<LRESULT>(text_.LineOf(offset));
    }
    case EM_LINELENGTH: {
      const std::size_t offset = signedWParam < 0 ? selection_.caret : std::min<std::size_t>(wParam, text_.Length());
      return static_cast<LRESULT>(text_.LineLength(text_.LineOf(offset)));
    }
    case EM_GETLINE: return OnGetLine(wParam, lParam);
    case EM_GETFIRSTVISIBLELINE: return static_cast<LRESULT>(topLine_);
    case EM_LINESCROLL: {
      const long long top = static_cast<long long>(topLine_) + static_cast<int>(lParam);
      // A negative sum is raised to 0 before the cast; as an unsigned number it would be huge and
      // ScrollTo would jump to the last page. Sideways the message counts characters, turned into
      // pixels by the average width.
      ScrollTo(static_cast<std::size_t>(std::max(top, 0LL)), scrollX_ + static_cast<int>(signedWParam) * charWidth_);
      return TRUE;
    }
    case EM_SCROLLCARET: ScrollCaretIntoView(); return TRUE;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(limit_);
    // Text already held is not cut. The limit takes effect in Append and OnReplaceSelection;
    // OnSetText does not apply it.
    case EM_SETLIMITTEXT: limit_ = wParam == 0 ? kLargestLimit : static_cast<std::size_t>(wParam); return 0;
    case EM_SETREADONLY: {
      const LONG style = GetWindowLongW(window_, GWL_STYLE);
      // The style only decides which colour message OnPaint sends to the parent. Typing is ignored
      // and EM_REPLACESEL is carried out either way.
      SetWindowLongW(window_, GWL_STYLE, wParam != 0 ? style | ES_READONLY : style & ~ES_READONLY);
      InvalidateRect(window_, nullptr, FALSE);  // the colours are asked for anew
      return TRUE;
    }
    case EM_POSFROMCHAR: {
      // An offset equal to the length is accepted: it is the caret's place after the last
      // character.
      if (wParam > text_.Length()) return -1;
      const POINT point = PointOfOffset(wParam);
      return MAKELONG(static_cast<short>(point.x), static_cast<short>(point.y));
    }
    case EM_CHARFROMPOS: {
      const std::size_t offset = OffsetAtPoint(PointOf(lParam));
      // Each half keeps only its low 16 bits, so offset 70000 comes back as 4464.
      return MAKELONG(static_cast<WORD>(offset), static_cast<WORD>(text_.LineOf(offset)));
    }
    case EM_GETMARGINS: return MAKELONG(kMargin, kMargin);
    case EM_GETRECT:
      if (lParam != 0) GetClientRect(window_, reinterpret_cast<RECT*>(lParam));
      return 0;
    default: return DefWindowProcW(window_, message, wParam, lParam);
  }
}

LRESULT LogView::OnGetText(WPARAM size, LPARAM buffer) const {
  if (buffer == 0 || size == 0) return 0;
  auto* out = reinterpret_cast<char16_t*>(buffer);
  // The size includes the terminator: a buffer of 10 takes at most 9 characters, and the count
  // returned leaves the terminator out.
  const std::size_t count = text_.CopyTo(out, size - 1);
  out[count] = u'\0';
  return static_cast<LRESULT>(count);
}

// EM_GETLINE: the buffer's first word holds its size in characters; the line
// goes in without a terminator.
LRESULT LogView::OnGetLine(WPARAM line, LPARAM buffer) const {
  if (buffer == 0 || line >= text_.LineCount()) return 0;
  auto* out = reinterpret_cast<char16_t*>(buffer);
  WORD size = 0;
  // The size has to be read before the copy, which overwrites it. With a size of 80, a line of 200
  // characters is cut to 80.
  std::memcpy(&size, out, sizeof size);
  const std::u16string text = text_.Line(line);
  const std::size_t count = std::min<std::size_t>(text.size(), size);
  std::memcpy(out, text.data(), count * sizeof(char16_t));
  return static_cast<LRESULT>(count);
}

void LogView::OnSetText(const wchar_t* text) {
  text_.Assign(TextOf(reinterpret_cast<LPARAM>(text)));
  // Selection, scroll position and extents all refer to the old text, so they are reset before the
  // calls below read them.
  selection_ = {};
  topLine_ = 0;
  scrollX_ = 0;
  widest_ = 0;
  longestColumns_ = 0;
  MeasureNewLines(0);
  UpdateScrollBars();
  UpdateCaret();
  InvalidateRect(window_, nullptr, FALSE);
  NotifyValueChange();
}

void LogView::OnReplaceSelection(const wchar_t* text) {
  const std::size_t start = selection_.Start();
  const std::size_t removed = selection_.End() - start;
  const std::size_t before = text_.Length();
  const std::size_t first = text_.Replace(start, start + removed, TextOf(reinterpret_cast<LPARAM>(text)), limit_);
  // The limit may cut the new text, so the number of characters put in is worked out from the
  // lengths. With 100 characters, 10 removed at 20 and 30 put in, the length is 120 and the caret
  // 20 + (120 + 10 - 100) = 50. Adding before subtracting keeps the unsigned sum from passing
  // below zero.
  const std::size_t caret = start + (text_.Length() + removed - before);
  selection_ = {caret, caret};
  if (removed > 0) {
    // The widest line may be gone: measured again from the top.
    widest_ = 0;
    longestColumns_ = 0;
    MeasureNewLines(0);
  } else {
    MeasureNewLines(first);
  }
  InvalidateLinesFrom(first);
  UpdateScrollBars();
  ScrollCaretIntoView();
  UpdateCaret();
  NotifyValueChange();
}

void LogView::Append(std::u16string_view text) {
  // Decided before the selection is replaced below, so it reflects what the user had when the text
  // came.
  const bool follow = selection_.Empty() && !dragging_ && !thumbHeld_;
  const std::size_t first = text_.Append(text, limit_);
  selection_ = SelectionAfterAppend(selection_, text_.Length());
  // Measuring precedes the scrolling and the bars, since both take their sideways range from
  // widest_.
  MeasureNewLines(first);
  InvalidateLinesFrom(first);
  UpdateScrollBars();
  if (follow) ScrollCaretIntoView();
  UpdateCaret();
  NotifyValueChange();
}

void LogView::SetSelection(LogSelection selection) {
  if (selection == selection_) return;
  // A highlight is painted only with the focus, so a bare caret move repaints nothing. Either
  // selection being non-empty is enough, as a dropped one must be erased.
  const bool shown = focused_ && !(selection.Empty() && selection_.Empty());
  selection_ = selection;
  if (shown) InvalidateRect(window_, nullptr, FALSE);
  UpdateCaret();
  NotifyWinEvent(EVENT_OBJECT_TEXTSELECTIONCHANGED, window_, OBJID_CLIENT, CHILDID_SELF);
}

void LogView::NotifyValueChange() {
  if (valueChangePending_) return;
  const std::uint64_t since = GetTickCount64() - valueToldAt_;
  // With the last event at 1000 ms, a change at 1100 sets a timer for the remaining 150 ms, and
  // changes until then are covered by it. Zero means that no event has been sent yet. If the timer
  // cannot be set, the event goes out at once and is not lost.
  if (valueToldAt_ != 0 && since < kValueChangeIntervalMs &&
      SetTimer(window_, kValueChangeTimer, static_cast<UINT>(kValueChangeIntervalMs - since), nullptr) != 0) {
    valueChangePending_ = true;
    return;
  }
  TellValueChange();
}

void LogView::OnValueChangeTimer() {
  // A window timer repeats until it is killed; the next change inside an interval sets a new one.
  KillTimer(window_, kValueChangeTimer);
  valueChangePending_ = false;
  TellValueChange();
}

void LogView::TellValueChange() {
  valueToldAt_ = GetTickCount64();
  NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window_, OBJID_CLIENT, CHILDID_SELF);
}

void LogView::CopySelection() const {
  // Copying without a selection leaves the clipboard's contents alone.
  if (selection_.Empty()) return;
  PutTextOnClipboard(window_, text_.Characters(selection_.Start(), selection_.End()));
}

}  // namespace orvex::app
