// Progress line text and its fitting to the terminal's width.
#include "cli/progress_text.h"

#include <array>
#include <utility>
#include <vector>

#include "text/utf.h"

namespace orvex::cli {
namespace {

constexpr std::u16string_view kEllipsis = u"\u2026";
constexpr std::string_view kDot = " \u00B7 ";

// Code points a terminal gives two columns (East Asian Wide and Fullwidth).
constexpr std::array<std::pair<char32_t, char32_t>, 12> kWide = {{
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x3FFFD},
}};

// Code points that take no column of their own: combining marks and controls.
constexpr std::array<std::pair<char32_t, char32_t>, 7> kZero = {{
    {0x0000, 0x001F}, {0x007F, 0x009F}, {0x0300, 0x036F}, {0x200B, 0x200F},
    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
}};

template <std::size_t N>
bool InRanges(char32_t c, const std::array<std::pair<char32_t, char32_t>, N>& ranges) {
  for (const auto& [first, last] : ranges) {
    if (c >= first && c <= last) return true;
  }
  return false;
}

std::size_t CodePointWidth(char32_t c) {
  if (InRanges(c, kZero)) return 0;
  return InRanges(c, kWide) ? 2 : 1;
}

// The code point at `at` and the units it takes (a lone surrogate counts as one).
std::pair<char32_t, std::size_t> CodePointAt(std::u16string_view text, std::size_t at) {
  const char16_t unit = text[at];
  if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF) {
    return {0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[at + 1] - 0xDC00), 2};
  }
  return {unit, 1};
}

// The longest end of `text` that fits in `columns`, never splitting a pair.
std::u16string_view TailThatFits(std::u16string_view text, std::size_t columns) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size(); at += CodePointAt(text, at).second) starts.push_back(at);
  std::size_t used = 0;
  std::size_t begin = text.size();
  for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
    const std::size_t width = CodePointWidth(CodePointAt(text, *it).first);
    if (used + width > columns) break;
    used += width;
    begin = *it;
  }
  return text.substr(begin);
}

std::vector<std::u16string_view> SplitNames(std::u16string_view path) {
  std::vector<std::u16string_view> names;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find_first_of(u"\\/", start);
    names.push_back(path.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
    if (end == std::u16string_view::npos) return names;
    start = end + 1;
  }
}

// What the head of the line holds; the parts give way in this order when
// the terminal is narrow: the speed, the time left, the total, the bytes.
enum class HeadParts { kAll, kNoSpeed, kNoTimeLeft, kNoTotal, kCountsOnly };

std::string Head(const ProgressFigures& figures, HeadParts parts) {
  std::string head = "[" + std::to_string(figures.position) + "/" + std::to_string(figures.count) + "]";
  if (parts == HeadParts::kCountsOnly || (figures.bytesDone == 0 && figures.bytesTotal == 0)) return head;
  head += " " + ByteCountText(figures.bytesDone);
  if (parts == HeadParts::kNoTotal) return head;
  if (figures.bytesTotal != 0) head += " of " + ByteCountText(figures.bytesTotal);
  if (figures.bytesPerSecond == 0) return head;
  if (parts == HeadParts::kAll) head += std::string(kDot) + ByteCountText(figures.bytesPerSecond) + "/s";
  if (parts != HeadParts::kNoTimeLeft && figures.bytesTotal > figures.bytesDone) {
    const std::uint64_t left =
        (figures.bytesTotal - figures.bytesDone + figures.bytesPerSecond - 1) / figures.bytesPerSecond;
    head += std::string(kDot) + DurationText(left) + " left";
  }
  return head;
}

}  // namespace

std::size_t DisplayWidth(std::u16string_view text) {
  std::size_t width = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto [c, units] = CodePointAt(text, at);
    width += CodePointWidth(c);
    at += units;
  }
  return width;
}

std::u16string ShortenMiddle(std::u16string_view path, std::size_t columns) {
  if (DisplayWidth(path) <= columns) return std::u16string(path);
  if (columns == 0) return {};
  const std::vector<std::u16string_view> names = SplitNames(path);
  // The first folder and the last names, as many of them as fit.
  if (names.size() > 2) {
    const char16_t separator = path[names.front().size()];
    const std::u16string head = std::u16string(names.front()) + separator + std::u16string(kEllipsis);
    std::u16string best;
    std::u16string tail;
    for (std::size_t i = names.size() - 1; i >= 1; --i) {
      tail = separator + std::u16string(names[i]) + tail;
      if (DisplayWidth(head) + DisplayWidth(tail) > columns) break;
      best = head + tail;
    }
    if (!best.empty()) return best;
  }
  // The end of the file name.
  return std::u16string(kEllipsis) + std::u16string(TailThatFits(names.back(), columns - 1));
}

std::string FitProgressLine(const ProgressFigures& figures, std::size_t columns) {
  if (columns < 2) return {};
  const std::size_t room = columns - 1;
  constexpr std::size_t kGap = 2;
  // The path keeps at least this much (the end of a file name), or all of a
  // shorter one; the head gives way first.
  const std::size_t leastPath = std::min<std::size_t>(12, DisplayWidth(figures.path));
  for (const HeadParts parts :
       {HeadParts::kAll, HeadParts::kNoSpeed, HeadParts::kNoTimeLeft, HeadParts::kNoTotal, HeadParts::kCountsOnly}) {
    const std::string head = Head(figures, parts);
    const std::size_t headWidth = DisplayWidth(text::Utf8ToUtf16(head));
    if (headWidth > room) continue;
    if (figures.path.empty()) return head;
    const std::size_t pathRoom = headWidth + kGap < room ? room - headWidth - kGap : 0;
    if (pathRoom >= leastPath || parts == HeadParts::kCountsOnly) {
      if (pathRoom == 0) return head;
      return head + "  " + text::Utf16ToUtf8(ShortenMiddle(figures.path, pathRoom));
    }
  }
  // Not even the counts fit: as much of them as does.
  return Head(figures, HeadParts::kCountsOnly).substr(0, room);
}

std::string ByteCountText(std::uint64_t bytes) {
  constexpr std::uint64_t kKiB = 1024, kMiB = kKiB * 1024, kGiB = kMiB * 1024;
  if (bytes < kKiB) return std::to_string(bytes) + " B";
  if (bytes < kMiB) return std::to_string(bytes / kKiB) + " KiB";
  if (bytes < kGiB) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes / kGiB) + "." + std::to_string(bytes % kGiB * 10 / kGiB) + " GiB";
}

std::string DurationText(std::uint64_t seconds) {
  const auto two = [](std::uint64_t value) { return (value < 10 ? "0" : "") + std::to_string(value); };
  if (seconds < 3600) return std::to_string(seconds / 60) + ":" + two(seconds % 60);
  return std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

}  // namespace orvex::cli
