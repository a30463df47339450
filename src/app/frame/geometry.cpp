// Window placement, control layout and face-name arithmetic.
#include "app/frame/geometry.h"

#include <algorithm>
#include <cstdint>

namespace orvex::app {
namespace {

// value × numerator / denominator, the halves rounded away from zero, clamped to 32 bits.
std::int32_t MulDivRounded(std::int32_t value, std::uint32_t numerator, std::uint32_t denominator) noexcept {
  // ScaleFromDpi passes the DPI as the denominator; a DPI of 0 gives the value back unscaled.
  if (denominator == 0) return value;
  // A signed 32-bit value times an unsigned 32-bit one fits in 64 signed bits, so the product
  // cannot overflow.
  const std::int64_t product = std::int64_t {value} * numerator;
  const std::int64_t half = denominator / 2;
  // Division truncates towards zero, so a negative product is rounded as a positive one and
  // negated again: 3 at 144 DPI gives (432 + 48) / 96 = 5, and -3 gives -5.
  const std::int64_t scaled = product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, INT32_MIN, INT32_MAX));
}

}  // namespace

std::int32_t ScaleToDpi(std::int32_t value, std::uint32_t dpi) noexcept {
  return MulDivRounded(value, dpi, kBaseDpi);
}

std::int32_t ScaleFromDpi(std::int32_t value, std::uint32_t dpi) noexcept {
  return MulDivRounded(value, kBaseDpi, dpi);
}

Box PlaceWindow(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, const Rect& workArea,
                std::uint32_t dpi) noexcept {
  // The minimum is applied before the scaling because both are 96-DPI figures: a stored width of
  // 400 at 144 DPI is raised to 500 and comes out as 750.
  Box box {x, y, ScaleToDpi(std::max(width, kMinWindowWidth), dpi), ScaleToDpi(std::max(height, kMinWindowHeight), dpi)};
  if (x == -1 || y == -1) {
    // One coordinate of -1 is enough to centre both axes. A box 750 wide in a work area from 0 to
    // 1920 lands at 585.
    box.x = workArea.left + (workArea.right - workArea.left - box.width) / 2;
    box.y = workArea.top + (workArea.bottom - workArea.top - box.height) / 2;
  } else {
    // In 64 bits: Orvex.dat may hold any 32-bit position and size.
    if (std::int64_t {box.x} + box.width > workArea.right) box.x = workArea.right - box.width;
    if (std::int64_t {box.y} + box.height > workArea.bottom) box.y = workArea.bottom - box.height;
  }
  // Needed after centring too, where a box wider than the area gets a negative offset.
  box.x = std::max(box.x, workArea.left);
  box.y = std::max(box.y, workArea.top);
  return box;
}

ControlLayout LayoutFor(std::int32_t width, std::int32_t height, std::int32_t statusHeight,
                        std::int32_t lineHeight, std::uint32_t dpi) noexcept {
  const auto at = [dpi](std::int32_t value) { return ScaleToDpi(value, dpi); };
  const std::int32_t base = height - statusHeight;
  ControlLayout layout;
  // For a client height of 400, a status bar of 22 and a line of 18 at 96 DPI, base is 378: the
  // total bar starts at 362, the file bar at 346, the label at 327, and the memo is 325 high.
  layout.totalBar = {at(2), base - at(16), width - at(4), at(14)};
  layout.fileBar = {at(2), base - at(32), width - at(4), at(14)};
  layout.label = {at(2), base - at(32) - lineHeight - at(1), width - at(4), lineHeight};
  layout.memo = {0, 0, width, base - at(32) - lineHeight - at(3)};
  layout.statusPartEdge = width - at(200);
  return layout;
}

std::u16string_view FaceNameFor(std::u16string_view fontName) noexcept {
  if (fontName.size() <= kMaxFaceNameLength) return fontName;
  std::size_t length = kMaxFaceNameLength;
  const char16_t last = fontName[length - 1];
  // A high surrogate in the 31st place has its partner beyond the cut, so it is dropped as well
  // and 30 characters remain.
  if (last >= 0xD800 && last <= 0xDBFF) --length;
  return fontName.substr(0, length);
}

}  // namespace orvex::app
