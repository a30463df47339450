// The arithmetic of the main window: where it opens, how its controls stack
// up, and the memo font's face name. Pure functions, so both builds test them.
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

// The smallest outer size of the window, also its minimum tracking size.
inline constexpr std::int32_t kMinWindowWidth = 500;
inline constexpr std::int32_t kMinWindowHeight = 300;

// The stored placement brought to the window's first position and size: the
// size raised to the minimum; x or y of -1 centres the window in the work
// area; otherwise the window is pulled into the work area, right and bottom
// edges first, so a window larger than the area sits at its left or top edge.
[[nodiscard]] Box PlaceWindow(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                              const Rect& workArea) noexcept;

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

[[nodiscard]] ControlLayout LayoutFor(std::int32_t width, std::int32_t height, std::int32_t statusHeight,
                                      std::int32_t lineHeight) noexcept;

// A font's face name holds at most 31 characters; a longer name is cut there,
// one character earlier when the cut would split a surrogate pair.
inline constexpr std::size_t kMaxFaceNameLength = 31;
[[nodiscard]] std::u16string_view FaceNameFor(std::u16string_view fontName) noexcept;

}  // namespace orvex::app
