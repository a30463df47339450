// The log view's layout, painting and scrolling: only the lines in sight are
// measured and drawn; the horizontal extent grows with the longest line seen.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "app/log/log_view.h"

namespace orvex::app {

// Everything measured depends on the font, so a change of font measures the whole text again.
// Until the first WM_SETFONT there is no measuring context, and LineWidth estimates from
// charWidth_.
void LogView::OnSetFont(HFONT font, bool redraw) {
  font_ = font;
  if (measure_ == nullptr) measure_ = CreateCompatibleDC(nullptr);
  if (measure_ == nullptr) return;
  // OnPaint falls back to the same stock font, so measured widths agree with the painted text.
  SelectObject(measure_, font_ != nullptr ? static_cast<HGDIOBJ>(font_) : GetStockObject(SYSTEM_FONT));
  TEXTMETRICW metrics {};
  if (GetTextMetricsW(measure_, &metrics)) {
    // At least 1, because the row arithmetic divides by the line height.
    lineHeight_ = std::max<int>(1, metrics.tmHeight);
    charWidth_ = std::max<int>(1, metrics.tmAveCharWidth);
  }
  widest_ = 0;
  // Left at its old value, this would make MeasureNewLines skip every line that is no longer than
  // the longest one before.
  longestColumns_ = 0;
  MeasureNewLines(0);
  UpdateScrollBars();
  if (focused_) OnFocus(true);  // a caret of the new line height
  if (redraw) InvalidateRect(window_, nullptr, FALSE);
}

// The width of the line's first `columns` characters, which must not exceed its length. Without a
// measuring context it is an estimate: 10 columns at 8 pixels give 80.
int LogView::LineWidth(std::u16string_view line, std::size_t columns) const {
  SIZE size {};
  if (columns == 0 || measure_ == nullptr) return static_cast<int>(columns) * charWidth_;
  GetTextExtentPoint32W(measure_, reinterpret_cast<const wchar_t*>(line.data()), static_cast<int>(columns), &size);
  return size.cx;
}

void LogView::MeasureNewLines(std::size_t first) {
  for (std::size_t line = first; line < text_.LineCount(); ++line) {
    const std::size_t columns = text_.LineLength(line);
    // Only a line longer than all before it is measured: of lengths 10, 5 and 12, the first and
    // the third. A shorter line with wider characters is caught by PaintLine through WidenTo.
    if (columns <= longestColumns_) continue;
    longestColumns_ = columns;
    widest_ = std::max(widest_, LineWidth(text_.Line(line), columns));
  }
}

// This runs in the middle of a paint. The bars only take their new values here; drawing them waits
// for DrawStaleBars at the paint's end.
void LogView::WidenTo(int width) {
  if (width <= widest_) return;
  widest_ = width;
  UpdateScrollBars();
}

int LogView::TextWidth() const { return widest_ + 2 * kMargin; }

std::size_t LogView::VisibleLines() const {
  // Whole rows only: 100 pixels at 16 a line give 6, and the part of a seventh is not counted. The
  // minimum of 1 keeps page steps moving in a very low window.
  return static_cast<std::size_t>(std::max(1, clientHeight_ / lineHeight_));
}

std::size_t LogView::LastTopLine() const {
  const std::size_t lines = text_.LineCount(), visible = VisibleLines();
  // The last line then sits in the bottom whole row: 100 lines with 6 visible give 94. The
  // comparison keeps the unsigned difference from wrapping when all lines fit.
  return lines > visible ? lines - visible : 0;
}

std::size_t LogView::ColumnAtX(std::size_t line, int x) const {
  const std::u16string text = text_.Line(line);
  if (text.empty() || x <= 0 || measure_ == nullptr) return 0;
  std::vector<int> ends(text.size());
  SIZE size {};
  // Each entry of `ends` receives the distance from the line's start to the end of that character;
  // with INT_MAX as the extent no character is left out.
  GetTextExtentExPointW(measure_, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()),
                        INT_MAX, nullptr, ends.data(), &size);
  // The nearer edge of the character under x.
  int previous = 0;
  for (std::size_t column = 0; column < ends.size(); ++column) {
    // The halfway point of each character decides. With ends at 8 and 20, the second character's
    // middle is 14: x = 13 gives column 1, x = 15 gives column 2, the line's end.
    if (x < (previous + ends[column]) / 2) return column;
    previous = ends[column];
  }
  return text.size();
}

std::size_t LogView::OffsetAtPoint(POINT point) const {
  // Integer division rounds toward zero, so rows above the view are rounded down by hand: at
  // height 16, y = -1 gives row -1, not 0. A drag above the top edge therefore reaches the line
  // before and scrolls.
  const long long row = point.y >= 0 ? point.y / lineHeight_ : (point.y - lineHeight_ + 1) / lineHeight_;
  // Points above or below the text go to the first or last line. The clamp needs a line count of
  // at least 1.
  const long long line = std::clamp<long long>(static_cast<long long>(topLine_) + row, 0,
                                               static_cast<long long>(text_.LineCount()) - 1);
  const auto index = static_cast<std::size_t>(line);
  return text_.CaretPosition(text_.LineStart(index) + ColumnAtX(index, point.x - kMargin + scrollX_));
}

POINT LogView::PointOfOffset(std::size_t offset) const {
  const std::size_t line = text_.LineOf(offset);
  // An offset beyond the line's own characters, as in its line break, is placed at the line's end.
  const std::size_t column = std::min(offset - text_.LineStart(line), text_.LineLength(line));
  const long long row = static_cast<long long>(line) - static_cast<long long>(topLine_);
  // The row may lie far out of sight, and its pixel position is held within int: 200 million rows
  // of 16 pixels would overflow it.
  return {kMargin - scrollX_ + LineWidth(text_.Line(line), column),
          static_cast<LONG>(std::clamp<long long>(row * lineHeight_, INT_MIN / 2, INT_MAX / 2))};
}

void LogView::OnPaint() {
  PAINTSTRUCT paint {};
  HDC context = BeginPaint(window_, &paint);
  if (context == nullptr) {
    DrawStaleBars();
    return;
  }
  // The parent gives the colours, as it does for an edit control.
  const bool readOnly = (GetWindowLongW(window_, GWL_STYLE) & ES_READONLY) != 0;
  // The parent sets the text and background colours in the context, which PaintLine then draws
  // with, and returns the brush for the area below the text. The brush stays the parent's and is
  // not deleted here.
  auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(window_), readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                     reinterpret_cast<WPARAM>(context),
                                                     reinterpret_cast<LPARAM>(window_)));
  if (brush == nullptr) brush = GetSysColorBrush(COLOR_WINDOW);
  HGDIOBJ oldFont = SelectObject(context, font_ != nullptr ? static_cast<HGDIOBJ>(font_) : GetStockObject(SYSTEM_FONT));
  const auto firstRow = static_cast<std::size_t>(std::max(0L, paint.rcPaint.top) / lineHeight_);
  // Rounded up so that a partly uncovered row is painted whole: at height 16, a paint area from 20
  // to 50 covers rows 1 to 3, with endRow 4.
  const auto endRow = static_cast<std::size_t>((std::max(0L, paint.rcPaint.bottom) + lineHeight_ - 1) / lineHeight_);
  const std::size_t endLine = std::min(text_.LineCount(), topLine_ + endRow);
  for (std::size_t line = topLine_ + firstRow; line < endLine; ++line) {
    const int top = static_cast<int>(line - topLine_) * lineHeight_;
    PaintLine(context, line, {paint.rcPaint.left, top, paint.rcPaint.right, top + lineHeight_});
  }
  // WM_ERASEBKGND clears nothing, so the space under the last line has to be filled here. The max
  // keeps the unsigned difference from wrapping if endLine lies before topLine_.
  const int below = static_cast<int>(std::max(endLine, topLine_) - topLine_) * lineHeight_;
  if (below < paint.rcPaint.bottom) {
    const RECT rest {paint.rcPaint.left, std::max<LONG>(below, paint.rcPaint.top), paint.rcPaint.right,
                     paint.rcPaint.bottom};
    FillRect(context, &rest, brush);
  }
  SelectObject(context, oldFont);
  EndPaint(window_, &paint);
  DrawStaleBars();
}

// The row in the context's colours, then the selected part over it in the
// system's highlight colours while the view has the focus, as an edit shows it.
void LogView::PaintLine(HDC context, std::size_t line, const RECT& row) {
  const std::u16string text = text_.Line(line);
  const auto* characters = reinterpret_cast<const wchar_t*>(text.data());
  const int x = kMargin - scrollX_;
  // ETO_OPAQUE fills the whole row, including the part right of the text, so old pixels need no
  // separate erasing.
  ExtTextOutW(context, x, row.top, ETO_OPAQUE | ETO_CLIPPED, &row, characters, static_cast<UINT>(text.size()),
              nullptr);
  WidenTo(LineWidth(text, text.size()));
  if (!focused_) return;
  const LogText::Range columns = SelectedColumns(text_, line, selection_);
  if (columns.start == columns.end) return;
  const int left = x + LineWidth(text, columns.start);
  const RECT part {std::max<LONG>(left, row.left), row.top,
                   std::min<LONG>(x + LineWidth(text, columns.end), row.right), row.bottom};
  const COLORREF back = SetBkColor(context, GetSysColor(COLOR_HIGHLIGHT));
  const COLORREF fore = SetTextColor(context, GetSysColor(COLOR_HIGHLIGHTTEXT));
  // Only the selected characters are drawn again, starting at their own x and clipped to their
  // part of the row.
  ExtTextOutW(context, left, row.top, ETO_OPAQUE | ETO_CLIPPED, &part, characters + columns.start,
              static_cast<UINT>(columns.end - columns.start), nullptr);
  // The rows painted next rely on the parent's colours still being set.
  SetBkColor(context, back);
  SetTextColor(context, fore);
}

void LogView::OnSize() {
  RECT client {};
  GetClientRect(window_, &client);
  clientWidth_ = client.right - client.left;
  clientHeight_ = client.bottom - client.top;
  // A taller window lowers the last top line: with 100 lines and growth from 6 visible to 10, a
  // top of 94 becomes 90, leaving no gap below the text.
  topLine_ = std::min(topLine_, LastTopLine());
  scrollX_ = std::clamp(scrollX_, 0, std::max(0, TextWidth() - clientWidth_));
  UpdateScrollBars();
  UpdateCaret();
  InvalidateRect(window_, nullptr, FALSE);
}

// Callers may ask for positions past either end of the range; both are limited here. The new
// position is stored before the bars and the caret are updated, as both read it.
void LogView::ScrollTo(std::size_t topLine, int scrollX) {
  topLine = std::min(topLine, LastTopLine());
  scrollX = std::clamp(scrollX, 0, std::max(0, TextWidth() - clientWidth_));
  if (topLine == topLine_ && scrollX == scrollX_) return;
  topLine_ = topLine;
  scrollX_ = scrollX;
  InvalidateRect(window_, nullptr, FALSE);
  UpdateScrollBars();
  UpdateCaret();
}

void LogView::ScrollCaretIntoView() {
  const std::size_t line = text_.LineOf(selection_.caret);
  std::size_t top = topLine_;
  if (line < top) top = line;
  if (line >= top + VisibleLines()) top = line + 1 - VisibleLines();
  // Adding scrollX_ back gives an x that does not depend on the current scroll position.
  const int caretX = PointOfOffset(selection_.caret).x + scrollX_;
  int scrollX = scrollX_;
  // A caret out of sight sideways is brought a third of the width in.
  if (caretX < scrollX + kMargin) scrollX = caretX - clientWidth_ / 3;
  // In a width of 300, a caret at 500 scrolls to 300 and appears at 200, a third from the right
  // edge. A negative result from the line above is raised to 0 by ScrollTo.
  if (caretX > scrollX + clientWidth_ - kMargin) scrollX = caretX - clientWidth_ * 2 / 3;
  ScrollTo(top, scrollX);
}

void LogView::InvalidateLinesFrom(std::size_t first) {
  // The extra 1 stands for the partly visible row at the bottom. Returning here also keeps the row
  // difference below small enough for int.
  if (first >= topLine_ + VisibleLines() + 1) return;
  const int top = first > topLine_ ? static_cast<int>(first - topLine_) * lineHeight_ : 0;
  const RECT rows {0, top, clientWidth_, clientHeight_};
  InvalidateRect(window_, &rows, FALSE);
}

// Wine draws a scroll bar slowly (some 10 to 40 ms a time here), and a growing
// log changes its range with every batch of lines: the bar takes its new
// values without drawing, and is drawn with the next paint, only when its
// thumb has moved or resized, so at most once a paint.
void LogView::SetBar(int bar, int maximum, int page, int position) {
  Bar& last = bars_[bar == SB_VERT ? 1 : 0];
  if (last.maximum == maximum && last.page == page && last.position == position) return;
  last.maximum = maximum;
  last.page = page;
  last.position = position;
  SCROLLINFO info {};
  info.cbSize = sizeof info;
  // SIF_DISABLENOSCROLL greys a bar that is not needed instead of hiding it, so the client area
  // keeps its size as the text grows.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMax = maximum;
  info.nPage = static_cast<UINT>(std::max(page, 0));
  info.nPos = position;
  SetScrollInfo(window_, bar, &info, FALSE);
  SCROLLBARINFO shown {};
  shown.cbSize = sizeof shown;
  if (!GetScrollBarInfo(window_, bar == SB_VERT ? OBJID_VSCROLL : OBJID_HSCROLL, &shown)) return;
  const Thumb thumb {shown.xyThumbTop, shown.xyThumbBottom, shown.rgstate[0]};
  if (thumb == last.drawn) return;
  last.drawn = thumb;
  last.stale = true;
  // RDW_INTERNALPAINT brings a WM_PAINT even when no part of the client area is invalid; without
  // it the stale bar could wait until something else is repainted.
  RedrawWindow(window_, nullptr, nullptr, RDW_INTERNALPAINT);
}

void LogView::DrawStaleBars() {
  for (const int bar : {SB_HORZ, SB_VERT}) {
    Bar& last = bars_[bar == SB_VERT ? 1 : 0];
    if (!last.stale) continue;
    last.stale = false;
    SCROLLINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SIF_POS;
    info.nPos = last.position;
    // Range and page were already stored by SetBar; setting the same position again with TRUE is
    // what draws the bar.
    SetScrollInfo(window_, bar, &info, TRUE);
  }
}

void LogView::UpdateScrollBars() {
  const LONG style = GetWindowLongW(window_, GWL_STYLE);
  if ((style & WS_VSCROLL) != 0) {
    // A bar stops at maximum - page + 1: for 100 lines and 6 visible, 99 - 6 + 1 = 94, the same as
    // LastTopLine. The horizontal range works out the same way from TextWidth.
    SetBar(SB_VERT, static_cast<int>(std::min<std::size_t>(text_.LineCount() - 1, INT_MAX)),
           static_cast<int>(VisibleLines()), static_cast<int>(topLine_));
  }
  if ((style & WS_HSCROLL) != 0) SetBar(SB_HORZ, TextWidth() - 1, clientWidth_, scrollX_);
}

void LogView::OnScroll(int bar, WORD request) {
  SCROLLINFO info {};
  info.cbSize = sizeof info;
  info.fMask = SIF_TRACKPOS;
  GetScrollInfo(window_, bar, &info);
  // Any other request, including the one that ends the scrolling, clears the flag, so appends can
  // move the view again.
  thumbHeld_ = request == SB_THUMBTRACK;
  const bool vertical = bar == SB_VERT;
  const long long step = vertical ? 1 : charWidth_;
  const long long page = vertical ? static_cast<long long>(VisibleLines()) : clientWidth_;
  const long long now = vertical ? static_cast<long long>(topLine_) : scrollX_;
  long long to = now;
  switch (request) {
    case SB_LINEUP: to = now - step; break;
    case SB_LINEDOWN: to = now + step; break;
    case SB_PAGEUP: to = now - page; break;
    case SB_PAGEDOWN: to = now + page; break;
    case SB_TOP: to = 0; break;
    case SB_BOTTOM: to = LLONG_MAX / 2; break;
    case SB_THUMBTRACK:
    // nTrackPos has the full 32-bit position, while the message itself carries only 16 bits, too
    // few for more than 65535 lines.
    case SB_THUMBPOSITION: to = info.nTrackPos; break;
    default: return;
  }
  to = std::clamp<long long>(to, 0, INT_MAX);
  if (vertical) {
    ScrollTo(static_cast<std::size_t>(to), scrollX_);
  } else {
    ScrollTo(topLine_, static_cast<int>(to));
  }
}

void LogView::OnWheel(int delta) {
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  const long long step = lines == WHEEL_PAGESCROLL ? static_cast<long long>(VisibleLines()) : lines;
  // Fine wheels send parts of a notch, which are saved up: three deltas of 50 make 150, one notch
  // of 120 with 30 kept. A positive delta scrolls up, hence the subtraction below.
  wheelRest_ += delta;
  const int notches = wheelRest_ / WHEEL_DELTA;
  wheelRest_ %= WHEEL_DELTA;
  const long long top = static_cast<long long>(topLine_) - notches * step;
  ScrollTo(static_cast<std::size_t>(std::max(top, 0LL)), scrollX_);
}

void LogView::UpdateCaret() {
  // The caret is shared by the thread's windows; without the focus, SetCaretPos could move another
  // control's caret.
  if (!focused_) return;
  const POINT point = PointOfOffset(selection_.caret);
  SetCaretPos(point.x, point.y);
}

}  // namespace orvex::app
