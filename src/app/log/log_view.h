// The result log's control: a read-only text view that lays out and paints
// only the lines in sight, so that appending costs what the new text costs
// however long the log has grown. It answers the messages a multi-line edit
// control answers for reading, selecting and scrolling (WM_GETTEXT, EM_GETSEL,
// EM_LINEINDEX, ...), and keeps the edit class's name, so that assistive
// technology and automation that look for the log as an edit control find it
// and read it as before.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/log/log_text.h"

namespace orvex::app {

// A view as a child of `parent`, with WS_CHILD, WS_VISIBLE and `style`
// (WS_VSCROLL and WS_HSCROLL give it its scroll bars).
[[nodiscard]] HWND CreateLogView(HWND parent, int id, DWORD style, DWORD extendedStyle, HINSTANCE instance);

// Appends to the view's text, within its text limit. Without a selection the
// caret moves to the new end and the view follows it; a selection the user
// made stays, and so does the view, as it does while the user drags a
// selection or holds a scroll box.
void AppendToLogView(HWND view, std::u16string_view text);

class LogView {
 public:
  LogView(HWND window, WNDPROC baseProc) : window_(window), baseProc_(baseProc) {}
  ~LogView();
  LogView(const LogView&) = delete;
  LogView& operator=(const LogView&) = delete;

  static LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Proc(UINT message, WPARAM wParam, LPARAM lParam);

  void Append(std::u16string_view text);

 private:
  // Text, selection and the edit messages (log_view.cpp).
  LRESULT OnEditMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnGetText(WPARAM size, LPARAM buffer) const;
  void OnSetText(const wchar_t* text);
  void OnReplaceSelection(const wchar_t* text);
  LRESULT OnGetLine(WPARAM line, LPARAM buffer) const;
  void SetSelection(LogSelection selection);
  void CopySelection() const;
  // Tells assistive technology that the text changed, as an edit control
  // does: at once, or, when the last word is younger than the interval, once
  // it has passed (a run appends many times a second).
  void NotifyValueChange();
  void OnValueChangeTimer();
  void TellValueChange();

  // Layout, painting and scrolling (log_view_paint.cpp).
  void OnSetFont(HFONT font, bool redraw);
  void OnPaint();
  void PaintLine(HDC context, std::size_t line, const RECT& row);
  void OnSize();
  void OnScroll(int bar, WORD request);
  void OnWheel(int delta);
  // The first line shown, kept within the text; repaints and moves the bars.
  void ScrollTo(std::size_t topLine, int scrollX);
  void ScrollCaretIntoView();
  void UpdateScrollBars();
  void SetBar(int bar, int maximum, int page, int position);
  void DrawStaleBars();
  void UpdateCaret();
  // Repaints the rows of lines from `first` on that are in sight.
  void InvalidateLinesFrom(std::size_t first);
  // Widens the horizontal extent for the lines from `first` on that are
  // longer than any before: lines no longer are measured when painted.
  void MeasureNewLines(std::size_t first);
  void WidenTo(int width);
  [[nodiscard]] int LineWidth(std::u16string_view line, std::size_t columns) const;
  [[nodiscard]] std::size_t ColumnAtX(std::size_t line, int x) const;
  [[nodiscard]] std::size_t OffsetAtPoint(POINT point) const;
  [[nodiscard]] POINT PointOfOffset(std::size_t offset) const;
  [[nodiscard]] std::size_t VisibleLines() const;
  [[nodiscard]] std::size_t LastTopLine() const;
  [[nodiscard]] int TextWidth() const;

  // Mouse and keyboard (log_view_input.cpp).
  void OnMouseDown(POINT point, bool extend);
  void OnMouseMove(POINT point);
  void OnDoubleClick(POINT point);
  void OnKeyDown(WPARAM key);
  // Where a movement key takes the caret; none for other keys.
  [[nodiscard]] std::optional<std::size_t> KeyTarget(WPARAM key, bool extend, bool control);
  // The offset `lines` lines above (negative) or below the caret, nearest its x.
  [[nodiscard]] std::size_t OffsetLinesAway(long long lines) const;
  void MoveCaret(std::size_t caret, bool extend);
  void OnFocus(bool focused);
  void OnContextMenu(POINT screenPoint);

  static constexpr int kMargin = 2;  // pixels between the client edge and the text, either side

  HWND window_;
  WNDPROC baseProc_;  // the edit class's own procedure: it frees its own state
  LogText text_;
  LogSelection selection_;
  std::size_t limit_ = 0x7FFFFFFE;
  HFONT font_ = nullptr;
  HDC measure_ = nullptr;  // a memory context holding font_, for measuring off paint
  int lineHeight_ = 16;
  int charWidth_ = 8;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  struct Thumb {
    int top = -1;
    int bottom = -1;
    DWORD state = 0;
    friend bool operator==(const Thumb&, const Thumb&) = default;
  };
  struct Bar {
    int maximum = -1;
    int page = -1;
    int position = -1;
    Thumb drawn;         // where the thumb is, or is to be drawn with the next paint
    bool stale = false;  // the bar is to be drawn with the next paint
  };
  Bar bars_[2];  // SB_HORZ and SB_VERT as last set: unchanged bars are not set again
  std::size_t topLine_ = 0;
  int scrollX_ = 0;
  int widest_ = 0;                 // the widest line measured, in pixels
  std::size_t longestColumns_ = 0;  // the longest line measured on append, in characters
  int wheelRest_ = 0;
  bool focused_ = false;
  bool dragging_ = false;   // a mouse selection is under way
  bool thumbHeld_ = false;  // the user holds a scroll box: appends do not move the view
  std::uint64_t valueToldAt_ = 0;  // tick of the last value-change event
  bool valueChangePending_ = false;  // its timer runs
};

}  // namespace orvex::app
