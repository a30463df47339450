// The arithmetic of the main window: where it opens, how its controls stack
// up, and the memo font's face name. Pure functions, so both builds test them.
// Every pixel figure here is a figure at 96 DPI, scaled by the window's DPI.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::app {

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

struct Box {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;

  friend bool operator==(const Box&, const Box&) = default;
};

// The DPI that the figures are given at: 100 %.
inline constexpr std::uint32_t kBaseDpi = 96;

// A 96-DPI figure at `dpi`, rounded as MulDiv rounds (halves away from zero)
// and kept within 32 bits.
[[nodiscard]] std::int32_t ScaleToDpi(std::int32_t value, std::uint32_t dpi) noexcept;
// A figure at `dpi` as a 96-DPI figure, rounded the same way.
[[nodiscard]] std::int32_t ScaleFromDpi(std::int32_t value, std::uint32_t dpi) noexcept;

// The smallest outer size of the window, also its minimum tracking size.
inline constexpr std::int32_t kMinWindowWidth = 500;
inline constexpr std::int32_t kMinWindowHeight = 300;

// The stored placement brought to the window's first position and size: the
// size raised to the minimum; x or y of -1 centres the window in the work
// area; otherwise the window is pulled into the work area, right and bottom
// edges first, so a window larger than the area sits at its left or top edge.
// The size is a 96-DPI figure and comes out scaled to `dpi`; positions are
// screen pixels.
[[nodiscard]] Box PlaceWindow(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                              const Rect& workArea, std::uint32_t dpi = kBaseDpi) noexcept;

// The controls' places in a client area of width x height, from the bottom
// up: status bar, the two bars, the label, and the memo taking the rest.
struct ControlLayout {
  Box totalBar;
  Box fileBar;
  Box label;
  Box memo;
  std::int32_t statusPartEdge = 0;  // right edge of status part 0; part 1 runs to the edge
};

inline constexpr std::int32_t kDefaultLineHeight = 18;  // the label's height without a font
inline constexpr std::int32_t kLineSpacing = 2;          // the label's height beyond its font's

// `statusHeight` and `lineHeight` are measured at `dpi` already; the bars,
// gaps, margins and the status part's width are scaled to it.
[[nodiscard]] ControlLayout LayoutFor(std::int32_t width, std::int32_t height, std::int32_t statusHeight,
                                      std::int32_t lineHeight, std::uint32_t dpi = kBaseDpi) noexcept;

// A font's face name holds at most 31 characters; a longer name is cut there,
// one character earlier when the cut would split a surrogate pair.
inline constexpr std::size_t kMaxFaceNameLength = 31;
[[nodiscard]] std::u16string_view FaceNameFor(std::u16string_view fontName) noexcept;

}  // namespace orvex::app
