// Window placement, control layout and face-name arithmetic.
#include "app/geometry.h"

#include <algorithm>

namespace orvex::app {

// Each function works from its arguments alone and keeps no state; FaceNameFor returns a view into
// the caller's name, so that name must outlive the result.
Box PlaceWindow(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                const Rect& workArea) noexcept {
  Box box {x, y, std::max(width, kMinWindowWidth), std::max(height, kMinWindowHeight)};
  if (x == -1 || y == -1) {
    // A work area from 0 to 1920 and a width of 500 give x = 710.
    box.x = workArea.left + (workArea.right - workArea.left - box.width) / 2;
    box.y = workArea.top + (workArea.bottom - workArea.top - box.height) / 2;
  } else {
    // In 64 bits: Orvex.dat may hold any 32-bit position and size.
    if (std::int64_t {box.x} + box.width > workArea.right) box.x = workArea.right - box.width;
    if (std::int64_t {box.y} + box.height > workArea.bottom) box.y = workArea.bottom - box.height;
  }
  // This goes last: a 1000 wide window in an 800 wide area has x = -200 by now and is raised to 0.
  box.x = std::max(box.x, workArea.left);
  box.y = std::max(box.y, workArea.top);
  return box;
}

ControlLayout LayoutFor(std::int32_t width, std::int32_t height, std::int32_t statusHeight,
                        std::int32_t lineHeight) noexcept {
  const std::int32_t base = height - statusHeight;
  ControlLayout layout;
  layout.totalBar = {2, base - 16, width - 4, 14};
  layout.fileBar = {2, base - 32, width - 4, 14};
  // With height 400, status bar 20 and line height 18, base is 380: the label spans 329 to 347 and
  // fileBar starts at 348.
  layout.label = {2, base - 32 - lineHeight - 1, width - 4, lineHeight};
  layout.memo = {0, 0, width, base - 32 - lineHeight - 3};
  layout.statusPartEdge = width - 200;
  return layout;
}

std::u16string_view FaceNameFor(std::u16string_view fontName) noexcept {
  if (fontName.size() <= kMaxFaceNameLength) return fontName;
  std::size_t length = kMaxFaceNameLength;
  const char16_t last = fontName[length - 1];
  // A high surrogate in last place has lost its partner to the cut.
  if (last >= 0xD800 && last <= 0xDBFF) --length;
  return fontName.substr(0, length);
}

}  // namespace orvex::app
